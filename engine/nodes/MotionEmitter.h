#pragma once

#include "nodes/BaseEmitter.h"

namespace qen {

// The base of the emitter kinds that give each particle its motion, colour
// and scale from random ranges. A kind only says where around the emission
// point a particle is born (its birth shape) and which attributes describe
// that shape. Every range holds a first and a second value, and a value is
// drawn between them, in a fixed order per particle, from the engine's
// random generator. Emission never allocates: it writes into the node's
// pre-sized particle array.
class MotionEmitter : public BaseEmitter {
public:
    explicit MotionEmitter(const SContentKey& key);

    // Appends the particles due after `elapsedMs`; false when no particle
    // array is bound.
    bool emit(u32 elapsedMs) override;

    // The base attributes, the shape's, then the motion's.
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // Units per second, and degrees (whole, rounded) the velocity is turned by.
    core::vector2df VelocityXRange;
    core::vector2df VelocityYRange;
    core::vector2df VelocityRotationAngleRange;
    // Units per second squared.
    core::vector2df AccelerationXRange;
    core::vector2df AccelerationYRange;
    // Degrees, and degrees per second.
    core::vector2df AngleRange;
    core::vector2df AngVelocityRange;
    // Colour at birth and at the end of life.
    core::color ColorStart{0xFFFFFFFFu};
    core::color ColorEnd{0xFFFFFFFFu};
    // Kept and saved; no particle depends on it.
    f32 ColorVariation = 0.f;
    // Scale at birth (first value, give or take ScaleVariation) and at the
    // end of life (second value).
    core::vector2df ScaleRange{1.f, 1.f};
    f32 ScaleVariation = 0.f;
    // Milliseconds in which a new particle grows from nothing to its birth
    // scale.
    core::vector2df StartScaleTimeRange;

protected:
    // The motion values and the base values of another emitter; nothing for
    // null. The remainder is not copied.
    void copyMotionValuesFrom(const MotionEmitter* other);

    // The offset of a new particle from the emission point.
    virtual void drawBirthOffset(CRandomGenerator& random, f32& dx, f32& dy) const = 0;
    virtual void writeShapeProperties(CProperties& out) const = 0;
    virtual void readShapeProperties(const CProperties& in, const core::stringc& owner) = 0;

private:
    void initParticle(CRandomGenerator& random, SParticle& particle) const;
};

} // namespace qen

// The property rows of the motion ranges, in the order the emitter kinds
// list them after their shape's rows. The accelerations keep their short
// table names; files store them as AccelerationXRange and AccelerationYRange.
#define QEN_MOTION_EMITTER_ROWS                                                                                        \
    QEN_PROPERTY_FIELD("VelocityXRange", VelocityXRange), QEN_PROPERTY_FIELD("VelocityYRange", VelocityYRange),        \
        QEN_PROPERTY_FIELD("VelocityRotationAngleRange", VelocityRotationAngleRange),                                  \
        QEN_PROPERTY_FIELD("AccelXRange", AccelerationXRange), QEN_PROPERTY_FIELD("AccelYRange", AccelerationYRange),  \
        QEN_PROPERTY_FIELD("AngleRange", AngleRange), QEN_PROPERTY_FIELD("AngVelocityRange", AngVelocityRange),        \
        QEN_PROPERTY_FIELD("ColorStart", ColorStart), QEN_PROPERTY_FIELD("ColorEnd", ColorEnd),                        \
        QEN_PROPERTY_FIELD("ColorVariation", ColorVariation), QEN_PROPERTY_FIELD("ScaleRange", ScaleRange),            \
        QEN_PROPERTY_FIELD("ScaleVariation", ScaleVariation),                                                          \
        QEN_PROPERTY_FIELD("StartScaleTimeRange", StartScaleTimeRange)
