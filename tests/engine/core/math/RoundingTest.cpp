/*
 * Runs core::saturatingTruncate over a table of doubles around zero and the s32 limits, plus
 * infinities and NaN.
 */
#include "core/math/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qen;

namespace {

TEST(SaturatingTruncate, TruncatesTowardZeroAndSaturatesAtTheLimits) {
    struct Case {
        f64 value;
        s32 expected;
    };
    const f64 infinity = std::numeric_limits<f64>::infinity();
    // The lowest s32 is written as -2147483647 - 1 because 2147483648 alone doesn't fit a 32-bit
    // int. NaN has no nearest limit and gives 0.
    const Case cases[] = {
        {2.7, 2},
        {-2.7, -2},
        {-0.5, 0},
        {2147483646.9, 2147483646},
        {2147483647.0, 2147483647},
        {2147483648.0, 2147483647},
        {1e300, 2147483647},
        {infinity, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-2147483649.5, -2147483647 - 1},
        {-infinity, -2147483647 - 1},
        {std::numeric_limits<f64>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::saturatingTruncate(c.value), c.expected) << c.value;
}

} // namespace
