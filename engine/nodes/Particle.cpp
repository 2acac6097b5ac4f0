#include "nodes/Particle.h"

#include "core/math/CRandomGenerator.h"

#include <cmath>

namespace qen {

namespace {

using degrees::kQuarterTurn;
constexpr u32 kDegreesPerTurn = degrees::kPerTurn;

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

u32 wrapHugeTruncated(f32 angle) {
    // Floats this large are whole numbers already; fmod of an infinity or
    // NaN is NaN.
    const f32 remainder = std::fmod(angle, static_cast<f32>(kDegreesPerTurn));
    return std::isnan(remainder) ? 0 : wrap(static_cast<s32>(remainder));
}

const f32* const sineTable = kSineTable.values;

} // namespace degrees

f32 drawFromRange(CRandomGenerator& random, const core::vector2df& range) {
    return random.randomFloat(range.x, range.y);
}

} // namespace qen
