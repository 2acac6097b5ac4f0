#pragma once

#include "nodes/MotionEmitter.h"

namespace qen {

// An emitter whose particles are born in a rectangular ring centred on the
// emission point: XRange and YRange hold half-extents, the first values of
// the inner rectangle, the second values of the outer one. Each particle
// picks one of the ring's four bands at random, so the corners, which
// belong to two bands, get particles from both. Created by the emitter
// factory under "RectangleEmitter".
class RectangleEmitter : public MotionEmitter {
    QEN_REFLECTIVE_CLASS(RectangleEmitter,
                         BaseEmitter,
                         2,
                         L"RectangleEmitter",
                         QEN_PROPERTY_FIELD("XRange", XRange),
                         QEN_PROPERTY_FIELD("YRange", YRange),
                         QEN_MOTION_EMITTER_ROWS)

public:
    explicit RectangleEmitter(const SContentKey& key = SContentKey());

    IContent* clone() override;
    // Every value of the other emitter but its remainder; nothing for null.
    void copyValuesFrom(const RectangleEmitter* other);

    // Inner and outer half-width, inner and outer half-height.
    core::vector2df XRange;
    core::vector2df YRange;

protected:
    void drawBirthOffset(CRandomGenerator& random, f32& dx, f32& dy) const override;
    void writeShapeProperties(CProperties& out) const override;
    void readShapeProperties(const CProperties& in, const core::stringc& owner) override;
};

} // namespace qen
