/*
 * Places each new particle on a circle around the emission point. The radius comes from a range
 * that is copied, saved and loaded beside the motion values of the base emitter.
 */
#include "nodes/PointEmitter.h"

#include "core/math/CRandomGenerator.h"
#include "nodes/NodeProperties.h"

namespace qen {

namespace {

const core::vector2df kZeroRange(0.f, 0.f);

} // namespace

PointEmitter::PointEmitter(const SContentKey& key) : MotionEmitter(key) {}

IContent* PointEmitter::clone() {
    auto* copy = new PointEmitter(getContentKey());
    copy->copyValuesFrom(this);
    return copy;
}

void PointEmitter::copyValuesFrom(const PointEmitter* other) {
    if (!other || other == this)
        return;
    copyMotionValuesFrom(other);
    RadiusRange = other->RadiusRange;
}

void PointEmitter::drawBirthOffset(CRandomGenerator& random, f32& dx, f32& dy) const {
    const f32 radius = drawFromRange(random, RadiusRange);
    // A radius of zero, below zero or NaN puts the birth on the emission point itself, and no
    // direction is drawn from the generator. With radius 10 and k = 90 the offset is about (0,
    // 10).
    if (!(radius > 0.f)) {
        dx = dy = 0.f;
        return;
    }
    const u32 k = random.nextMWC() % degrees::kPerTurn;
    dx = degrees::cosine(k) * radius;
    dy = degrees::sine(k) * radius;
}

void PointEmitter::writeShapeProperties(CProperties& out) const {
    writeRange(out, "RadiusRange", RadiusRange, kZeroRange);
}

void PointEmitter::readShapeProperties(const CProperties& in, const core::stringc& owner) {
    readRandomRange(in, "RadiusRange", RadiusRange, owner);
}

} // namespace qen
