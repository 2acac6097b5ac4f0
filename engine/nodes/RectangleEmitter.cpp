/*
 * Draws birth offsets for particles in a rectangular ring and copies, saves and loads the two
 * extents that shape it. A draw first picks one of four overlapping bands, then a point inside
 * that band, so no draw has to be rejected and repeated.
 */
#include "nodes/RectangleEmitter.h"

#include "core/math/CRandomGenerator.h"
#include "nodes/NodeProperties.h"

namespace qen {

namespace {

const core::vector2df kZeroRange(0.f, 0.f);
constexpr u32 kRingBands = 4;

} // namespace

RectangleEmitter::RectangleEmitter(const SContentKey& key) : MotionEmitter(key) {}

IContent* RectangleEmitter::clone() {
    auto* copy = new RectangleEmitter(getContentKey());
    copy->copyValuesFrom(this);
    return copy;
}

void RectangleEmitter::copyValuesFrom(const RectangleEmitter* other) {
    // Null and self are turned away before anything is read or written.
    if (!other || other == this)
        return;
    copyMotionValuesFrom(other);
    XRange = other->XRange;
    YRange = other->YRange;
}

void RectangleEmitter::drawBirthOffset(CRandomGenerator& random, f32& dx, f32& dy) const {
    // Each vector is a pair of extents for one axis, not a point: its x is the inner value and its
    // y the outer one.
    const f32 innerX = XRange.x, outerX = XRange.y;
    const f32 innerY = YRange.x, outerY = YRange.y;
    // The bands below, right, above and left of the inner rectangle; x is
    // drawn before y.
    switch (random.nextMWC() % kRingBands) {
    // With XRange (10, 30) and YRange (5, 20), this band spans x from -30 to 30 and y from 5 to
    // 20. The next band spans x from 10 to 30 and y from -20 to 20, so they share one corner.
    case 0:
        dx = random.randomFloat(-outerX, outerX);
        dy = random.randomFloat(innerY, outerY);
        break;
    case 1:
        dx = random.randomFloat(innerX, outerX);
        dy = random.randomFloat(-outerY, outerY);
        break;
    case 2:
        dx = random.randomFloat(-outerX, outerX);
        dy = random.randomFloat(-innerY, -outerY);
        break;
    default:
        dx = random.randomFloat(-innerX, -outerX);
        dy = random.randomFloat(-outerY, outerY);
        break;
    }
}

void RectangleEmitter::writeShapeProperties(CProperties& out) const {
    writeRange(out, "XRange", XRange, kZeroRange);
    writeRange(out, "YRange", YRange, kZeroRange);
}

void RectangleEmitter::readShapeProperties(const CProperties& in, const core::stringc&) {
    // Inner and outer extents, not the bounds of one draw: kept as they are.
    readPresent(in, "XRange", XRange);
    readPresent(in, "YRange", YRange);
}

} // namespace qen
