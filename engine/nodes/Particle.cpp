#include "nodes/Particle.h"

#include "core/math/CRandomGenerator.h"

#include <cmath>

namespace qen {

namespace {

constexpr u32 kDegreesPerTurn = 360;
constexpr u32 kQuarterTurn = 90;
// Beyond this a float no longer fits an s32 when truncated.
constexpr f32 kLargestTruncatedAngle = 2147483520.f;

struct SSineTable {
    SSineTable() {
        const double radiansPerDegree = std::acos(-1.0) / 180.0;
        for (u32 k = 0; k < kDegreesPerTurn; ++k)
            values[k] = static_cast<f32>(std::sin(k * radiansPerDegree));
        for (u32 k = 0; k < kQuarterTurn; ++k)
            values[kDegreesPerTurn + k] = values[k];
    }
    f32 values[kDegreesPerTurn + kQuarterTurn];
};

// Filled before main; nothing reads it during static initialisation.
const SSineTable kSineTable;

} // namespace

namespace degrees {

u32 wrap(s32 angle) {
    s32 k = angle % static_cast<s32>(kDegreesPerTurn);
    if (k < 0)
        k += kDegreesPerTurn;
    return static_cast<u32>(k);
}

u32 wrapTruncated(f32 angle) {
    if (std::fabs(angle) < kLargestTruncatedAngle)
        return wrap(static_cast<s32>(angle));
    if (std::isnan(angle))
        return 0;
    // Floats this large (or infinite) are whole numbers already.
    const f32 remainder = std::fmod(angle, static_cast<f32>(kDegreesPerTurn));
    return std::isnan(remainder) ? 0 : wrap(static_cast<s32>(remainder));
}

const f32* const sineTable = kSineTable.values;

} // namespace degrees

f32 drawFromRange(CRandomGenerator& random, const core::vector2df& range) {
    return random.randomFloat(range.x, range.y);
}

} // namespace qen
