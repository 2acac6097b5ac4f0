#pragma once

#include "nodes/MotionEmitter.h"

namespace qen {

// An emitter whose particles are born on a circle around the emission
// point, at a radius drawn from RadiusRange and a whole-degree direction.
// Created by the emitter factory under "PointEmitter".
class PointEmitter : public MotionEmitter {
    QEN_REFLECTIVE_CLASS(PointEmitter,
                         BaseEmitter,
                         1,
                         L"PointEmitter",
                         QEN_PROPERTY_FIELD("RadiusRange", RadiusRange),
                         QEN_MOTION_EMITTER_ROWS)

public:
    explicit PointEmitter(const SContentKey& key = SContentKey());

    IContent* clone() override;
    // Every value of the other emitter but its remainder; nothing for null.
    void copyValuesFrom(const PointEmitter* other);

    // Distance of the birth point from the emission point.
    core::vector2df RadiusRange;

protected:
    void drawBirthOffset(CRandomGenerator& random, f32& dx, f32& dy) const override;
    void writeShapeProperties(CProperties& out) const override;
    void readShapeProperties(const CProperties& in, const core::stringc& owner) override;
};

} // namespace qen
