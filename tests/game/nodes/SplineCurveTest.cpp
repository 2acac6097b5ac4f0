/*
 * Checks a smooth curve through 2D points: evaluation by a parameter t from 0 to 1, its tangents,
 * its arc-length table and resampling at even distances. Adding a point or changing the rounding
 * factor marks the curve dirty, and the next evaluation works the tangents out again. The
 * arc-length table pairs a length (x) with the t that reaches it (y), and resampling replaces the
 * points with evenly spaced ones. Short curves keep the expected numbers workable by hand.
 */
#include "game/nodes/GSplineCurve.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace qen;

namespace {

using core::vector2df;

GSplineCurve curveThrough(const std::vector<vector2df>& points) {
    GSplineCurve curve;
    for (const vector2df& point : points)
        curve.addPoint(point);
    return curve;
}

// With the default tolerance of 0 this asks for equal values, coordinate by coordinate.
void expectVector(const vector2df& actual, const vector2df& expected, f32 tolerance = 0.f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

TEST(SplineCurve, CurvesWithoutASegmentAnswerTheZeroVector) {
    // No points and one point both fall short of a segment. Evaluation, an index past the end and
    // the table must then give zeros or stay empty rather than reach for points that are not
    // there.
    for (const std::vector<vector2df>& points : {std::vector<vector2df>{}, std::vector<vector2df>{{7.f, 9.f}}}) {
        SCOPED_TRACE(points.size());
        GSplineCurve curve = curveThrough(points);
        for (f32 t : {0.f, 0.5f, 1.f}) {
            EXPECT_EQ(curve.getPointAt(t), vector2df());
            EXPECT_EQ(curve.getTangentAt(t), vector2df());
        }
        EXPECT_EQ(curve.getPoint(1), vector2df());
        EXPECT_EQ(curve.getSegmentPoint(0, 0.5f), vector2df());
        curve.buildArcLengthTable(1.f);
        EXPECT_TRUE(curve.getArcLengths().empty());
    }
    // The single point can still be fetched by its index; it is the evaluation that ignores it.
    EXPECT_EQ(curveThrough({{7.f, 9.f}}).getPoint(0), vector2df(7.f, 9.f));
}

TEST(SplineCurve, ParametersNearTheEndsAnswerTheEndPointsExactly) {
    GSplineCurve curve = curveThrough({{3.f, 4.f}, {40.f, -8.f}, {95.f, 20.f}, {120.f, 60.f}});
    struct SCase {
        f32 t;
        vector2df expected;
    };
    // A t within 1e-6 of an end, or beyond it, snaps to the end point itself, so the results can
    // be compared exactly. NaN goes to the start.
    const SCase cases[] = {
        {0.f, {3.f, 4.f}},
        {1e-7f, {3.f, 4.f}},
        {-5.f, {3.f, 4.f}},
        {std::numeric_limits<f32>::quiet_NaN(), {3.f, 4.f}},
        {1.f, {120.f, 60.f}},
        {0.9999995f, {120.f, 60.f}},
        {7.f, {120.f, 60.f}},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.t);
        EXPECT_EQ(curve.getPointAt(row.t), row.expected);
    }
    // The tolerance itself still counts as the start.
    EXPECT_EQ(curveThrough({{1.f, 2.f}, {50.f, 70.f}, {90.f, 10.f}}).getPointAt(1e-6f), vector2df(1.f, 2.f));
}

TEST(SplineCurve, ThreePointsLandOnTheMiddlePointAtOneHalf) {
    // Three points make two segments, so t 0.5 * 2 = 1 is the joint between them, where the curve
    // passes through the point itself.
    GSplineCurve curve = curveThrough({{0.f, 0.f}, {37.f, 81.f}, {100.f, 10.f}});
    EXPECT_EQ(curve.getPointAt(0.5f), vector2df(37.f, 81.f));
}

TEST(SplineCurve, HermiteValuesAndDerivativesOnAStraightSegment) {
    // Tangents (50, 0) at both ends: x(u) = -100u^3 + 150u^2 + 50u.
    GSplineCurve curve = curveThrough({{0.f, 0.f}, {100.f, 0.f}});
    expectVector(curve.getPointAt(0.5f), {50.f, 0.f}, 1e-4f);
    // By the formula x(0.25) is 20.3125. The slope is -300u^2 + 300u + 50, which is 125 at 0.5 and
    // 50 at both ends.
    expectVector(curve.getPointAt(0.25f), {-1.5625f + 9.375f + 12.5f, 0.f}, 1e-4f);
    expectVector(curve.getTangentAt(0.5f), {125.f, 0.f}, 1e-4f);
    expectVector(curve.getTangentAt(0.f), {50.f, 0.f}, 1e-4f);
    expectVector(curve.getTangentAt(1.f), {50.f, 0.f}, 1e-4f);
}

TEST(SplineCurve, RoundingFactorIsClampedToOneToTen) {
    struct SCase {
        f32 factor;
        f32 tension;
    };
    // Tension is 1 / factor after the clamp: 2 gives 0.5, while 20 counts as 10 and gives 0.1. NaN
    // and negative factors count as 1.
    const SCase cases[] = {
        {0.5f, 1.f},
        {1.f, 1.f},
        {2.f, 0.5f},
        {10.f, 0.1f},
        {20.f, 0.1f},
        {-3.f, 1.f},
        {std::numeric_limits<f32>::quiet_NaN(), 1.f},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.factor);
        GSplineCurve curve = curveThrough({{0.f, 0.f}, {100.f, 0.f}});
        // Evaluating first clears the dirty mark, so the isDirty() below must come from
        // setRoundingFactor().
        curve.getPointAt(0.5f);
        curve.setRoundingFactor(row.factor);
        EXPECT_FLOAT_EQ(curve.getTension(), row.tension);
        EXPECT_TRUE(curve.isDirty());
        // The flatter tangents reach the evaluation.
        expectVector(curve.getTangentAt(0.f), {50.f * row.tension, 0.f}, 1e-4f);
    }
}

TEST(SplineCurve, ClosedCurvesShareTheirEndTangent) {
    GSplineCurve closed = curveThrough({{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 0.f}});
    closed.computeTangents();
    EXPECT_TRUE(closed.isClosed());
    // A tangent here is half the difference of the two neighbouring points. For T[0] of the closed
    // curve these are points 1 and 2: ((10, 0) - (10, 10)) / 2 = (0, -5).
    ASSERT_EQ(closed.getTangents().size(), 4u);
    // T[0] looks back to the point before the repeated end point.
    EXPECT_EQ(closed.getTangents()[0], vector2df(0.f, -5.f));
    EXPECT_EQ(closed.getTangents()[3], closed.getTangents()[0]);
    EXPECT_EQ(closed.getTangents()[1], vector2df(5.f, 5.f));

    GSplineCurve open = curveThrough({{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 0.1f}});
    open.computeTangents();
    EXPECT_FALSE(open.isClosed());
    // An open end has one neighbour and uses itself as the other: ((10, 0) - (0, 0)) / 2 = (5, 0).
    // A gap of 0.1 between the ends is enough to count as open.
    EXPECT_EQ(open.getTangents()[0], vector2df(5.f, 0.f));
    EXPECT_EQ(open.getTangents()[3], vector2df(-5.f, -4.95f));
}

TEST(SplineCurve, TangentsFollowAddedPointsAndClearKeepsTheTension) {
    GSplineCurve curve = curveThrough({{0.f, 0.f}, {100.f, 0.f}});
    curve.setRoundingFactor(2.f);
    curve.getPointAt(0.5f);
    EXPECT_FALSE(curve.isDirty());
    curve.addPoint({100.f, 100.f});
    EXPECT_TRUE(curve.isDirty());
    // t is now spread over two segments, so 0.5 means the second point instead of the middle of
    // the first segment.
    EXPECT_EQ(curve.getPointAt(0.5f), vector2df(100.f, 0.f));
    EXPECT_EQ(curve.getTangents().size(), 3u);

    curve.buildArcLengthTable(10.f);
    ASSERT_FALSE(curve.getArcLengths().empty());
    curve.clear();
    EXPECT_EQ(curve.getPointCount(), 0u);
    EXPECT_TRUE(curve.getTangents().empty());
    EXPECT_TRUE(curve.getArcLengths().empty());
    EXPECT_FLOAT_EQ(curve.getTension(), 0.5f);
}

TEST(SplineCurve, ArcLengthTableRisesToTheWholeLength) {
    GSplineCurve curve = curveThrough({{0.f, 0.f}, {100.f, 0.f}});
    curve.buildArcLengthTable(5.f);
    const core::array<vector2df>& table = curve.getArcLengths();
    ASSERT_GT(table.size(), 10u);
    EXPECT_EQ(table[0], vector2df(0.f, 0.f));
    // The first try, at t 0.01, misses the step by more than 0.3 and is
    // scaled toward it once (the curve's speed varies, so it still misses).
    const f32 firstTry = (curve.getPointAt(0.01f) - vector2df(0.f, 0.f)).getLength();
    const f32 corrected = 0.01f * 5.f / firstTry;
    EXPECT_FLOAT_EQ(table[1].y, corrected);
    EXPECT_FLOAT_EQ(table[1].x, (curve.getPointAt(corrected) - vector2df(0.f, 0.f)).getLength());
    EXPECT_GT(std::fabs(table[1].x - 5.f), 0.3f);
    for (u32 i = 1; i < table.size(); ++i) {
        EXPECT_GT(table[i].x, table[i - 1].x);
        EXPECT_GT(table[i].y, table[i - 1].y);
    }
    EXPECT_NEAR(table.getLast().x, 100.f, 1e-3f);
    EXPECT_EQ(table.getLast().y, 1.f);
}

TEST(SplineCurve, ResamplingAStraightSegmentSpacesItsPointsEvenly) {
    struct SCase {
        f32 length;
        f32 spacing;
    };
    const SCase cases[] = {{100.f, 10.f}, {100.f, 30.f}, {250.f, 7.f}, {40.f, 50.f}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.spacing);
        GSplineCurve curve = curveThrough({{0.f, 5.f}, {row.length, 5.f}});
        curve.resample(row.spacing);
        // The start point plus floor((L - 0.1) / spacing) points, fewer
        // when the arc-length table (of steps spacing / 1.6) runs out first:
        // a point needs a table entry at or beyond its length before the
        // table's last one.
        const u32 counted = static_cast<u32>(std::floor((row.length - 0.1f) / row.spacing));
        // resample() has replaced the points of `curve`, so the table is built from a second curve
        // over the original segment.
        GSplineCurve probe = curveThrough({{0.f, 5.f}, {row.length, 5.f}});
        probe.buildArcLengthTable(row.spacing / 1.6f);
        const core::array<vector2df>& table = probe.getArcLengths();
        ASSERT_GE(table.size(), 2u);
        u32 expectedMore = 0;
        while (expectedMore < counted && row.spacing * static_cast<f32>(expectedMore + 1) <= table[table.size() - 2].x)
            ++expectedMore;
        ASSERT_EQ(curve.getPointCount(), 1 + expectedMore);
        EXPECT_EQ(curve.getPoint(0), vector2df(0.f, 5.f));
        // t is interpolated linearly between table samples spacing / 1.6
        // apart, so the points sit within a few percent of the spacing.
        for (u32 i = 1; i < curve.getPointCount(); ++i)
            expectVector(curve.getPoint(i), {row.spacing * static_cast<f32>(i), 5.f}, 0.05f * row.spacing);
        EXPECT_NE(curve.getPoints().getLast(), vector2df(row.length, 5.f));
    }
}

TEST(SplineCurve, ResamplingAClosedCurveOpensIt) {
    GSplineCurve curve = curveThrough({{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}, {0.f, 100.f}, {0.f, 0.f}});
    curve.resample(20.f);
    EXPECT_GT(curve.getPointCount(), 10u);
    // The last sample falls short of the repeated start point, so the ends no longer meet. The
    // distances below are straight lines between samples and cut across the bends, so they get a
    // tolerance.
    EXPECT_FALSE(curve.isClosed());
    for (u32 i = 1; i < curve.getPointCount(); ++i)
        EXPECT_NEAR((curve.getPoint(i) - curve.getPoint(i - 1)).getLength(), 20.f, 1.5f);
}

TEST(SplineCurve, UnusableSpacingsLeaveTheCurveAsItWas) {
    // Spacings come from configuration files: zero, negative or NaN must
    // neither hang the arc-length walk nor empty the curve.
    for (f32 spacing : {0.f, -10.f, 1e-9f, std::numeric_limits<f32>::quiet_NaN()}) {
        SCOPED_TRACE(spacing);
        GSplineCurve curve = curveThrough({{0.f, 0.f}, {100.f, 0.f}, {100.f, 50.f}});
        test::LogRecorder log;
        curve.resample(spacing);
        EXPECT_EQ(curve.getPointCount(), 3u);
        EXPECT_EQ(curve.getPoint(2), vector2df(100.f, 50.f));
        curve.buildArcLengthTable(spacing);
        EXPECT_TRUE(curve.getArcLengths().empty());
        // One error comes from resample() and one from buildArcLengthTable(), so neither may fail
        // silently or log twice.
        EXPECT_EQ(log.count(ELL_ERROR, "Spline curve"), 2u);
    }
}

TEST(SplineCurve, ACurveOfOneRepeatedPointStillEndsItsTable) {
    GSplineCurve curve = curveThrough({{5.f, 5.f}, {5.f, 5.f}, {5.f, 5.f}});
    // The length stays 0 however far t goes, so the walk has to end by t and not by length.
    // Resampling then has no room for a second point and keeps the start.
    curve.buildArcLengthTable(1.f);
    ASSERT_GE(curve.getArcLengths().size(), 2u);
    EXPECT_EQ(curve.getArcLengths().getLast(), vector2df(0.f, 1.f));
    curve.resample(1.f);
    EXPECT_EQ(curve.getPointCount(), 1u);
}
