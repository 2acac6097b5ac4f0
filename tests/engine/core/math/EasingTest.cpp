/*
 * Tests the easing curves both directly and through lookup by id. One table pairs each id with its
 * function and drives the lookup and end-point tests, while a second holds worked values for the
 * shapes between the ends. Further tests cover the places where a piecewise curve changes formula,
 * and ids that name no curve. A new curve needs an entry in the first table, and the count of 31
 * and the list of unknown ids must move with it.
 */
#include "core/math/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qen;

namespace {

// A start other than zero and a negative change make the curves run from 3 down to -2, so one that
// drops the start or mishandles the sign of the change fails.
constexpr f32 Start = 3.0f;
constexpr f32 Change = -5.0f;
// The polynomial, sine and circular curves reach their ends within rounding.
constexpr f32 EndTolerance = 1e-5f;

struct NamedCurve {
    s32 id;
    EasingFunction function;
};

// The position in this table is significant: entry i must hold id i, because the lookup test
// compares both with the loop index.
const NamedCurve AllCurves[] = {
    {EEC_LINEAR, easeLinear},
    {EEC_QUADRATIC_IN, easeQuadraticIn},
    {EEC_QUADRATIC_OUT, easeQuadraticOut},
    {EEC_QUADRATIC_IN_OUT, easeQuadraticInOut},
    {EEC_CUBIC_IN, easeCubicIn},
    {EEC_CUBIC_OUT, easeCubicOut},
    {EEC_CUBIC_IN_OUT, easeCubicInOut},
    {EEC_QUARTIC_IN, easeQuarticIn},
    {EEC_QUARTIC_OUT, easeQuarticOut},
    {EEC_QUARTIC_IN_OUT, easeQuarticInOut},
    {EEC_QUINTIC_IN, easeQuinticIn},
    {EEC_QUINTIC_OUT, easeQuinticOut},
    {EEC_QUINTIC_IN_OUT, easeQuinticInOut},
    {EEC_EXPONENTIAL_IN, easeExponentialIn},
    {EEC_EXPONENTIAL_OUT, easeExponentialOut},
    {EEC_EXPONENTIAL_IN_OUT, easeExponentialInOut},
    {EEC_SINE_IN, easeSineIn},
    {EEC_SINE_OUT, easeSineOut},
    {EEC_SINE_IN_OUT, easeSineInOut},
    {EEC_CIRCULAR_IN, easeCircularIn},
    {EEC_CIRCULAR_OUT, easeCircularOut},
    {EEC_CIRCULAR_IN_OUT, easeCircularInOut},
    {EEC_ELASTIC_IN, easeElasticIn},
    {EEC_ELASTIC_OUT, easeElasticOut},
    {EEC_ELASTIC_IN_OUT, easeElasticInOut},
    {EEC_BOUNCE_IN, easeBounceIn},
    {EEC_BOUNCE_OUT, easeBounceOut},
    {EEC_BOUNCE_IN_OUT, easeBounceInOut},
    {EEC_BACK_IN, easeBackIn},
    {EEC_BACK_OUT, easeBackOut},
    {EEC_BACK_IN_OUT, easeBackInOut},
};

TEST(Easing, IdsSelectTheirCurvesInSavedOrder) {
    // Must stay a fatal check, since the loop below indexes the table up to 30 and would read past
    // a shorter one.
    ASSERT_EQ(sizeof(AllCurves) / sizeof(AllCurves[0]), 31u);
    for (s32 i = 0; i < 31; ++i) {
        EXPECT_EQ(AllCurves[i].id, i);
        EXPECT_EQ(getEasingFunction(i), AllCurves[i].function) << "id " << i;
    }
}

TEST(Easing, EveryCurveRunsFromStartToEnd) {
    for (const NamedCurve& curve : AllCurves) {
        SCOPED_TRACE(curve.id);
        EXPECT_NEAR(easeByIndex(curve.id, 0.0f, Start, Change), Start, EndTolerance);
        EXPECT_NEAR(easeByIndex(curve.id, 1.0f, Start, Change), Start + Change, EndTolerance);
    }
}

// These curves would miss their ends by about 2^-10 of the change without
// their special cases at t = 0 and t = 1.
TEST(Easing, ExponentialAndElasticEndsAreExact) {
    // Exponential-out is left out here, and exponential-in below, because at those ends the power
    // of two is 2^0 = 1 and the plain formula already lands on the end.
    for (s32 id : {EEC_EXPONENTIAL_IN, EEC_EXPONENTIAL_IN_OUT, EEC_ELASTIC_IN, EEC_ELASTIC_OUT, EEC_ELASTIC_IN_OUT})
        EXPECT_EQ(easeByIndex(id, 0.0f, Start, Change), Start) << "id " << id;
    for (s32 id : {EEC_EXPONENTIAL_OUT, EEC_EXPONENTIAL_IN_OUT, EEC_ELASTIC_IN, EEC_ELASTIC_OUT, EEC_ELASTIC_IN_OUT})
        EXPECT_EQ(easeByIndex(id, 1.0f, Start, Change), Start + Change) << "id " << id;
}

TEST(Easing, UnknownIdsGiveNoCurveAndKeepTheStart) {
    // 31 is the first id past the table, and the last value is the lowest s32, which stays
    // negative even when negated in wrapping arithmetic.
    for (s32 id : {31, 32, 1000, -1, -31, static_cast<s32>(0x80000000u)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(getEasingFunction(id), nullptr);
        // With no curve to call, the result is the start value itself, not zero and not a point
        // halfway along the change.
        EXPECT_EQ(easeByIndex(id, 0.5f, Start, Change), Start);
    }
}

struct Sample {
    s32 id;
    f32 t;
    f32 expected; // for start 0 and change 1
};

// Values worked out by hand from each curve's formula; several cover both
// halves of the in-out curves and each arc of the bounce.
const Sample Samples[] = {
    {EEC_LINEAR, 0.25f, 0.25f},
    {EEC_QUADRATIC_IN, 0.5f, 0.25f},
    {EEC_QUADRATIC_OUT, 0.5f, 0.75f},
    {EEC_QUADRATIC_IN_OUT, 0.25f, 0.125f},
    {EEC_QUADRATIC_IN_OUT, 0.75f, 0.875f},
    {EEC_CUBIC_IN, 0.5f, 0.125f},
    {EEC_CUBIC_OUT, 0.5f, 0.875f},
    {EEC_CUBIC_IN_OUT, 0.25f, 0.0625f},
    {EEC_CUBIC_IN_OUT, 0.75f, 0.9375f},
    {EEC_QUARTIC_IN, 0.5f, 0.0625f},
    {EEC_QUARTIC_OUT, 0.5f, 0.9375f},
    {EEC_QUARTIC_IN_OUT, 0.75f, 0.96875f},
    {EEC_QUINTIC_IN, 0.5f, 0.03125f},
    {EEC_QUINTIC_OUT, 0.5f, 0.96875f},
    {EEC_QUINTIC_IN_OUT, 0.75f, 0.984375f},
    {EEC_EXPONENTIAL_IN, 0.5f, 0.03125f},
    {EEC_EXPONENTIAL_OUT, 0.5f, 0.96875f},
    {EEC_EXPONENTIAL_IN_OUT, 0.25f, 0.015625f},
    {EEC_EXPONENTIAL_IN_OUT, 0.75f, 0.984375f},
    {EEC_SINE_IN, 0.5f, 0.29289322f},
    {EEC_SINE_OUT, 0.5f, 0.70710678f},
    {EEC_SINE_IN_OUT, 0.25f, 0.14644661f},
    {EEC_CIRCULAR_IN, 0.5f, 0.13397460f},
    {EEC_CIRCULAR_OUT, 0.5f, 0.86602540f},
    {EEC_CIRCULAR_IN_OUT, 0.25f, 0.06698730f},
    {EEC_CIRCULAR_IN_OUT, 0.75f, 0.93301270f},
    // Elastic: a crest of the swing, where the sine is exactly +-1.
    {EEC_ELASTIC_IN, 0.85f, -0.35355339f},
    {EEC_ELASTIC_OUT, 0.15f, 1.35355339f},
    {EEC_ELASTIC_IN_OUT, 0.5f, 0.5f},
    {EEC_BOUNCE_OUT, 0.2f, 0.3025f},
    {EEC_BOUNCE_OUT, 0.5f, 0.765625f},
    {EEC_BOUNCE_OUT, 0.8f, 0.94f},
    {EEC_BOUNCE_OUT, 0.95f, 0.98453125f},
    {EEC_BOUNCE_IN, 0.5f, 0.234375f},
    {EEC_BOUNCE_IN_OUT, 0.25f, 0.1171875f},
    {EEC_BOUNCE_IN_OUT, 0.75f, 0.8828125f},
    {EEC_BACK_IN, 0.5f, -0.0876975f},
    {EEC_BACK_OUT, 0.5f, 1.0876975f},
    {EEC_BACK_IN_OUT, 0.25f, -0.09968184f},
    {EEC_BACK_IN_OUT, 0.75f, 1.09968184f},
};

TEST(Easing, CurvesPassThroughTheirWorkedValues) {
    for (const Sample& sample : Samples) {
        SCOPED_TRACE(testing::Message() << "id " << sample.id << " t " << sample.t);
        EXPECT_NEAR(easeByIndex(sample.id, sample.t, 0.0f, 1.0f), sample.expected, 2e-6f);
        // Start and change scale the same shape.
        EXPECT_NEAR(easeByIndex(sample.id, sample.t, Start, Change), Start + Change * sample.expected, 1e-5f);
    }
}

TEST(Easing, ElasticInOutIsContinuousAtTheMiddle) {
    // The largest float below 0.5, so the two checks sit on either side of the join between the
    // halves; both expect 3 - 2.5 = 0.5.
    const f32 justBefore = std::nextafter(0.5f, 0.0f);
    EXPECT_NEAR(easeElasticInOut(justBefore, Start, Change), Start + Change * 0.5f, 1e-4f);
    EXPECT_NEAR(easeElasticInOut(0.5f, Start, Change), Start + Change * 0.5f, 1e-6f);
}

// The arcs meet at the end value: 7.5625 is 2.75 squared, so the first arc gives exactly 1 at t =
// 1 / 2.75. A wrong offset in a neighbouring arc would show as a jump between one float and the
// next.
TEST(Easing, BounceOutTouchesTheEndOnBothSidesOfEachArcBoundary) {
    for (f32 boundary : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f}) {
        SCOPED_TRACE(boundary);
        EXPECT_NEAR(easeBounceOut(std::nextafter(boundary, 0.0f), 0.0f, 1.0f), 1.0f, 1e-5f);
        EXPECT_NEAR(easeBounceOut(boundary, 0.0f, 1.0f), 1.0f, 1e-5f);
    }
}

} // namespace
