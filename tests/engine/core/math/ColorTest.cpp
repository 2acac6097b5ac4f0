/*
 * Pins the exact packed words that the 32-bit colour class gives for channel access,
 * single-channel writes and blending, then the unclamped blend of its float counterpart. The
 * setter and blend tests loop over rows of inputs and expected results, and each failure message
 * names its row. No state passes between tests, so a row can be added or removed on its own.
 */
#include "core/math/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using qen::f32;
using qen::u32;
using qen::core::color;
using qen::core::colorf;

namespace {

TEST(Color, ChannelsSitInArgbOrder) {
    const color c(0x80FF4010u);
    EXPECT_EQ(c.getAlpha(), 0x80u);
    EXPECT_EQ(c.getRed(), 0xFFu);
    EXPECT_EQ(c.getGreen(), 0x40u);
    EXPECT_EQ(c.getBlue(), 0x10u);
    EXPECT_EQ(color(0x80, 0xFF, 0x40, 0x10), c);
}

struct SetterCase {
    const char* name;
    void (color::*setter)(u32);
    u32 expected;
};

// The starting word 0x12345678 has a different value in each byte, so a setter that touches a
// neighbouring channel shows up in the comparison.
TEST(Color, EachSetterChangesOnlyItsChannelAndKeepsTheLowByte) {
    const SetterCase cases[] = {
        {"alpha", &color::setAlpha, 0xAB345678u},
        {"red", &color::setRed, 0x12AB5678u},
        {"green", &color::setGreen, 0x1234AB78u},
        {"blue", &color::setBlue, 0x123456ABu},
    };
    for (const auto& c : cases) {
        color col(0x12345678u);
        (col.*c.setter)(0xAB);
        EXPECT_EQ(col.value, c.expected) << c.name;
        // Starting again from the original word matters: the channel already holds 0xAB, so a
        // setter that ignored wide values would otherwise pass.
        col = color(0x12345678u);
        (col.*c.setter)(0x1AB); // bits above the low byte are dropped
        EXPECT_EQ(col.value, c.expected) << c.name << " wide";
    }
    color col;
    col.set(1, 2, 3, 4);
    EXPECT_EQ(col.value, 0x01020304u);
}

struct LerpCase {
    u32 from;
    u32 to;
    f32 t;
    u32 expected;
};

// At t = 0.25 from 0xFF0000FF to 0x00FF0000, alpha and blue give 255 × 0.75 = 191.25 -> 0xBF and
// red gives 255 × 0.25 = 63.75 -> 0x3F, where rounding would give 0x40.
TEST(Color, InterpolationTruncatesEachChannel) {
    const LerpCase cases[] = {
        {0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF7F7F7Fu},
        {0x00000000u, 0xFFFFFFFFu, 0.0f, 0x00000000u},
        {0x00000000u, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
        {0x10203040u, 0x10203040u, 0.37f, 0x10203040u},
        {0xFF0000FFu, 0x00FF0000u, 0.25f, 0xBF3F00BFu},
        {0x000A0000u, 0x00000000u, 0.55f, 0x00040000u}, // 10 × 0.45 = 4.5 -> 4
    };
    for (const auto& c : cases) {
        EXPECT_EQ(color(c.from).getInterpolated(color(c.to), c.t).value, c.expected)
            << std::hex << c.from << " -> " << c.to << " at " << c.t;
    }
}

// At t = 2.5 a channel going from 0 to 128 would reach 320 and must stop at 255; the reverse would
// reach -192 and must stop at 0.
TEST(Color, InterpolationOutsideZeroToOneClampsInsteadOfWrapping) {
    const color from(0x00000000u);
    const color to(0xFF808080u);
    EXPECT_EQ(from.getInterpolated(to, 2.5f).value, 0xFFFFFFFFu);
    EXPECT_EQ(to.getInterpolated(from, 2.5f).value, 0x00000000u);
    EXPECT_EQ(from.getInterpolated(to, std::numeric_limits<f32>::quiet_NaN()).value, 0u);
}

TEST(Color, SharedConstants) {
    EXPECT_EQ(qen::core::whiteColor().value, 0xFFFFFFFFu);
    EXPECT_EQ(qen::core::blueColor().value, 0xFF0000FFu);
    EXPECT_EQ(qen::core::cyanColor().value, 0xFF00FFFFu);
    EXPECT_EQ(qen::core::darkRedColor().value, 0xFF8B0000u);
    EXPECT_EQ(qen::core::greenColor().value, 0xFF00FF00u);
    EXPECT_EQ(qen::core::redColor().value, 0xFFFF0000u);
    // One shared object per constant.
    EXPECT_EQ(&qen::core::redColor(), &qen::core::redColor());
}

TEST(Colorf, DefaultIsZeroAndInterpolationBlendsEachComponent) {
    EXPECT_EQ(colorf(), colorf(0.0f, 0.0f, 0.0f, 0.0f));
    const colorf from(0.0f, 1.0f, 0.5f, 1.0f);
    const colorf to(1.0f, 0.0f, 0.5f, 0.0f);
    const colorf mid = from.getInterpolated(to, 0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.25f);
    EXPECT_FLOAT_EQ(mid.g, 0.75f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.75f);
    EXPECT_EQ(from.getInterpolated(to, 0.0f), from);
    EXPECT_EQ(from.getInterpolated(to, 1.0f), to);
    // Not clamped: overshoot is the caller's to use.
    EXPECT_FLOAT_EQ(from.getInterpolated(to, 2.0f).r, 2.0f);
}

} // namespace
