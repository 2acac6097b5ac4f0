/*
 * Checks how property values move from a start to an end value. The object called is the start,
 * the end and the output are passed as pointers, and the result goes into the output while the
 * return value reports on the step. Plain interpolation is compared with numbers worked out by
 * hand, eased interpolation with a direct call of easeByIndex. Numbers, vectors and colours blend,
 * booleans and text switch over at the end, and containers refuse.
 */
#include "core/math/Easing.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qen;

namespace {

// Has to stay at or above EEC_COUNT, because the tests below expect this index to match no curve.
constexpr u32 kUnknownCurve = 31;

// One step and its result: from plus the truncated product of the difference and t. Truncating the
// step is not the same as truncating the sum: from 10 to 0 at 0.55 the sum would be 4.5 and give
// 4, while the step of -5.5 becomes -5 and gives 5.
struct IntRow {
    s32 from;
    s32 to;
    f32 t;
    s32 expected;
};

TEST(PropertyInterpolate, IntAddsTheTruncatedStep) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // The step saturates at the s32 limits and NaN becomes a step of 0, so 5 to 10 gives 5 at NaN
    // and the largest s32 at infinity.
    const IntRow rows[] = {
        {0, 10, 0.55f, 5},
        {10, 0, 0.55f, 5}, // 10 + truncate(-5.5)
        {0, 10, 0.f, 0},
        {0, 10, 1.f, 10},
        {0, 10, 2.f, 20}, // t is not clamped
        {0, 10, -0.5f, -5},
        {-7, -7, 0.5f, -7},
        // Extremes: the difference and the result must not overflow.
        {-2147483647 - 1, 2147483647, 1.f, 2147483647},
        {2147483647, -2147483647 - 1, 1.f, -2147483647 - 1},
        {0, 2147483647, 1e30f, 2147483647},
        {0, 2147483647, -1e30f, -2147483647 - 1},
        {5, 10, nan, 5},
        {5, 10, INFINITY, 2147483647},
    };
    for (const IntRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to << " at " << row.t);
        // The output starts at 99, which no row expects, so a call that wrote nothing would be
        // noticed.
        CPropertyDataInt from(row.from), to(row.to), out(99);
        EXPECT_TRUE(from.interpolate(&to, &out, row.t));
        EXPECT_EQ(out.value, row.expected);
    }
}

TEST(PropertyInterpolate, BoolTakesTheEndValueOnlyAtOne) {
    CPropertyDataBool off(false), on(true), out(false);
    // The calls share one output, and the return value says whether that output changed, so their
    // order matters. Only a t of exactly 1 selects the end value; at 1.5 the start value is
    // written back, which turns true into false and counts as a change.
    EXPECT_FALSE(off.interpolate(&on, &out, 0.999f));
    EXPECT_FALSE(out.value);
    EXPECT_TRUE(off.interpolate(&on, &out, 1.f)) << "changed";
    EXPECT_TRUE(out.value);
    EXPECT_FALSE(off.interpolate(&on, &out, 1.f)) << "already the end value";
    EXPECT_TRUE(out.value);
    EXPECT_TRUE(off.interpolate(&on, &out, 1.5f)) << "past 1 keeps the start value";
    EXPECT_FALSE(out.value);
    CPropertyDataBool same(false);
    EXPECT_FALSE(same.interpolate(&off, &out, 1.f));
}

TEST(PropertyInterpolate, FloatsAndVectorsMoveLinearly) {
    CPropertyDataFloat f0(1.f), f1(3.f), fo;
    EXPECT_TRUE(f0.interpolate(&f1, &fo, 0.25f));
    EXPECT_FLOAT_EQ(fo.value, 1.5f);
    EXPECT_TRUE(f0.interpolate(&f1, &fo, 2.f));
    EXPECT_FLOAT_EQ(fo.value, 5.f);

    CPropertyDataVector2d a2(core::vector2df(0, 10)), b2(core::vector2df(10, 0)), o2;
    // The fractions used for vectors, rectangles and float colours are exact in binary, so plain
    // equality is enough.
    EXPECT_TRUE(a2.interpolate(&b2, &o2, 0.5f));
    EXPECT_EQ(o2.value, core::vector2df(5, 5));

    CPropertyDataVector3d a3(core::vector3df(0, 0, 0)), b3(core::vector3df(4, -8, 2)), o3;
    EXPECT_TRUE(a3.interpolate(&b3, &o3, 0.25f));
    EXPECT_EQ(o3.value, core::vector3df(1, -2, 0.5f));

    CPropertyDataRect ar(core::rectf(0, 0, 10, 10)), br(core::rectf(10, 20, 30, 40)), orr;
    EXPECT_TRUE(ar.interpolate(&br, &orr, 0.5f));
    EXPECT_EQ(orr.value, core::rectf(5, 10, 20, 25));

    CPropertyDataColorf ac(core::colorf(0, 0, 0, 0)), bc(core::colorf(1, 0.5f, 0.25f, 1)), oc;
    EXPECT_TRUE(ac.interpolate(&bc, &oc, 0.5f));
    EXPECT_EQ(oc.value, core::colorf(0.5f, 0.25f, 0.125f, 0.5f));
}

TEST(PropertyInterpolate, ColourChannelsBlendAndTruncate) {
    CPropertyDataColor black(core::color(0xFF000000u)), white(core::color(0xFFFFFFFFu)), out;
    EXPECT_TRUE(black.interpolate(&white, &out, 0.5f));
    // Halfway from 0 to 255 is 127.5, cut to 127, which is 0x7F. Alpha is 255 at both ends and
    // stays there.
    EXPECT_EQ(out.value.value, 0xFF7F7F7Fu);
    EXPECT_TRUE(black.interpolate(&white, &out, 1.f));
    EXPECT_EQ(out.value.value, 0xFFFFFFFFu);
    // Overshooting keys stay inside each channel instead of wrapping.
    EXPECT_TRUE(black.interpolate(&white, &out, 3.f));
    // At 3 a channel would reach 765, and at -3 it would reach -765; they are held at 255 and 0.
    EXPECT_EQ(out.value.value, 0xFFFFFFFFu);
    EXPECT_TRUE(black.interpolate(&white, &out, -3.f));
    EXPECT_EQ(out.value.value, 0xFF000000u);
}

TEST(PropertyInterpolate, TextValuesCopyTheEndOnceTReachesOne) {
    CPropertyDataString from("start"), to("end"), out("untouched");
    EXPECT_FALSE(from.interpolate(&to, &out, 0.5f));
    EXPECT_EQ(out.value, "untouched");
    // NaN compares false with 1, so it counts as not yet there and the output keeps its text.
    // Unlike a boolean, text also takes the end value past 1.
    EXPECT_FALSE(from.interpolate(&to, &out, std::numeric_limits<f32>::quiet_NaN()));
    EXPECT_TRUE(from.interpolate(&to, &out, 1.f));
    EXPECT_EQ(out.value, "end");

    CPropertyDataStringW wfrom(L"a"), wto(L"b"), wout(L"x");
    EXPECT_FALSE(wfrom.interpolate(&wto, &wout, 0.99f));
    EXPECT_TRUE(wfrom.interpolate(&wto, &wout, 1.5f));
    EXPECT_EQ(wout.value, L"b");

    core::array<core::stringw> words;
    words.push_back(L"w");
    CPropertyDataStringWArray afrom, ato(words), aout;
    EXPECT_FALSE(afrom.interpolate(&ato, &aout, 0.f));
    EXPECT_EQ(aout.value.size(), 0u);
    EXPECT_TRUE(afrom.interpolate(&ato, &aout, 1.f));
    EXPECT_TRUE(aout.equals(&ato));
}

TEST(PropertyInterpolate, ContainersAreNotInterpolated) {
    auto* a = new CProperties();
    // Start and end share one container, and each holds a reference to it until the test returns,
    // so releasing the test's own reference below leaves both valid.
    CPropertyDataProperties from(a), to(a), out;
    EXPECT_FALSE(from.interpolate(&to, &out, 1.f));
    EXPECT_EQ(out.getProperties(), nullptr);
    a->releaseRef();
}

TEST(PropertyInterpolate, EasedNumbersFollowTheCurve) {
    for (u32 curve = 0; curve < static_cast<u32>(EEC_COUNT); ++curve) {
        SCOPED_TRACE(curve);
        const f32 t = 0.3f;
        CPropertyDataFloat f0(2.f), f1(12.f), fo;
        EXPECT_TRUE(f0.interpolateEased(&f1, &fo, curve, t));
        // The last argument is the change, not the end value: from 2 to 12 it is 10.
        EXPECT_FLOAT_EQ(fo.value, easeByIndex(static_cast<s32>(curve), t, 2.f, 10.f));

        CPropertyDataInt i0(0), i1(1000), io;
        EXPECT_TRUE(i0.interpolateEased(&i1, &io, curve, t));
        // Since the start is 0, cutting the step or the finished sum gives the same number.
        EXPECT_EQ(io.value, static_cast<s32>(easeByIndex(static_cast<s32>(curve), t, 0.f, 1000.f)));

        CPropertyDataVector3d v0(core::vector3df(0, 1, 2)), v1(core::vector3df(10, 1, -2)), vo;
        EXPECT_TRUE(v0.interpolateEased(&v1, &vo, curve, t));
        EXPECT_FLOAT_EQ(vo.value.x, easeByIndex(static_cast<s32>(curve), t, 0.f, 10.f));
        EXPECT_FLOAT_EQ(vo.value.z, easeByIndex(static_cast<s32>(curve), t, 2.f, -4.f));

        CPropertyDataVector2d w0(core::vector2df(0, 0)), w1(core::vector2df(-6, 6)), wo;
        EXPECT_TRUE(w0.interpolateEased(&w1, &wo, curve, t));
        EXPECT_FLOAT_EQ(wo.value.y, easeByIndex(static_cast<s32>(curve), t, 0.f, 6.f));
    }
}

TEST(PropertyInterpolate, UnknownCurveKeepsTheStartOrRefuses) {
    for (u32 curve : {kUnknownCurve, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(curve);
        // 16777217 is 2^24 + 1, the first whole number an f32 can't hold. A detour through f32
        // would give 16777216.
        CPropertyDataInt i0(16777217), i1(0), io(5);
        EXPECT_TRUE(i0.interpolateEased(&i1, &io, curve, 0.5f));
        EXPECT_EQ(io.value, 16777217) << "exactly the start, not its float";

        CPropertyDataFloat f0(2.f), f1(4.f), fo;
        EXPECT_TRUE(f0.interpolateEased(&f1, &fo, curve, 0.5f));
        EXPECT_EQ(fo.value, 2.f);

        CPropertyDataVector2d v0, v1(core::vector2df(1, 1)), vo(core::vector2df(7, 7));
        // Vectors differ from single numbers here: they return false and leave the output as it
        // was.
        EXPECT_FALSE(v0.interpolateEased(&v1, &vo, curve, 0.5f));
        EXPECT_EQ(vo.value, core::vector2df(7, 7));

        CPropertyDataVector3d u0, u1(core::vector3df(1, 1, 1)), uo(core::vector3df(7, 7, 7));
        EXPECT_FALSE(u0.interpolateEased(&u1, &uo, curve, 0.5f));
        EXPECT_EQ(uo.value, core::vector3df(7, 7, 7));
    }
}

TEST(PropertyInterpolate, EasedIntStaysInRangeForWildCurves) {
    // Elastic and back curves overshoot; huge t values push them far out.
    CPropertyDataInt from(-2147483647 - 1), to(2147483647), out;
    for (u32 curve = 0; curve < static_cast<u32>(EEC_COUNT); ++curve) {
        // Converting NaN or a float beyond the s32 range to s32 is undefined in C++, so the eased
        // value must be bounded before the conversion.
        for (f32 t : {-1e30f, 1e30f, std::numeric_limits<f32>::quiet_NaN(), INFINITY}) {
            EXPECT_TRUE(from.interpolateEased(&to, &out, curve, t));
            EXPECT_GE(out.value, -2147483647 - 1);
        }
    }
}

TEST(PropertyInterpolate, OtherClassesIgnoreTheCurve) {
    CPropertyDataColor c0(core::color(0xFF000000u)), c1(core::color(0xFFFFFFFFu)), co;
    EXPECT_TRUE(c0.interpolateEased(&c1, &co, EEC_QUADRATIC_IN, 0.5f));
    // This is the linear halfway value. A quadratic curve would turn 0.5 into 0.25 and give 0x3F
    // in the colour channels.
    EXPECT_EQ(co.value.value, 0xFF7F7F7Fu);
    EXPECT_TRUE(c0.interpolateEased(&c1, &co, kUnknownCurve, 0.5f));
    EXPECT_EQ(co.value.value, 0xFF7F7F7Fu);

    CPropertyDataString s0("a"), s1("b"), so;
    EXPECT_TRUE(s0.interpolateEased(&s1, &so, EEC_BOUNCE_OUT, 1.f));
    EXPECT_EQ(so.value, "b");

    CPropertyDataBool b0(false), b1(true), bo;
    EXPECT_FALSE(b0.interpolateEased(&b1, &bo, EEC_LINEAR, 0.5f));
}

TEST(PropertyInterpolate, PreparingDoesNothingForPlainValues) {
    CPropertyDataInt from(1), to(2), out;
    from.prepareInterpolation(&to);
    // Preparing accepts a null end value, and neither call may change the start.
    from.prepareInterpolation(nullptr);
    EXPECT_EQ(from.value, 1);
    EXPECT_TRUE(from.interpolate(&to, &out, 1.f));
    EXPECT_EQ(out.value, 2);
}

} // namespace
