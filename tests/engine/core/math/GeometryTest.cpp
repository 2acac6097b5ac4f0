/*
 * Exercises the 2D and 3D vectors, the rectangle and the 2D size through small hand-checked
 * values. The vector tests settle how much difference equality forgives, for floats and for
 * integers. The rectangle tests fix the conventions that clipping, repair and hit testing share:
 * corners are given as left, top, right, bottom, and the right and bottom edges lie outside.
 * Clipping must leave a valid rectangle even when nothing overlaps.
 */
#include "core/math/Rect.h"
#include "core/math/Size2d.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"

#include <gtest/gtest.h>

using qen::f32;
using qen::s32;
using qen::core::rect;
using qen::core::recti;
using qen::core::size2di;
using qen::core::vector2d;
using qen::core::vector2df;
using qen::core::vector2di;
using qen::core::vector3df;

namespace {

struct Vector2dEqualsCase {
    vector2df other;
    bool equal;
};

// Differences of 5e-7 pass and differences of 1e-5 fail, on either component. The -1 row catches a
// comparison that looks at magnitudes alone.
TEST(Vector2d, EqualsAcceptsOnlyComponentsWithinOneMillionthInSinglePrecision) {
    const vector2df base(1.0f, 2.0f);
    const Vector2dEqualsCase cases[] = {
        {{1.0f, 2.0f}, true},
        {{1.0000005f, 1.9999995f}, true},
        {{0.9999995f, 2.0000005f}, true},
        {{1.00001f, 2.0f}, false},
        {{1.0f, 1.99999f}, false},
        {{-1.0f, 2.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base.equals(c.other), c.equal) << c.other.x << ", " << c.other.y;
    }
}

TEST(Vector2d, EqualsIncludesTheToleranceBoundsThemselves) {
    // The bounds are formed exactly as the comparison forms them, in float.
    const vector2df base(10.0f, -3.0f);
    // Kept as f32 so the sums below round as floats do. Near 10, floats are about 9.5e-7 apart, so
    // 10 + 1e-6 becomes the next float up, and a strict comparison against that bound would reject
    // it.
    const f32 tol = 1e-6f;
    EXPECT_TRUE(base.equals(vector2df(base.x + tol, base.y - tol)));
    EXPECT_TRUE(base.equals(vector2df(base.x - tol, base.y + tol)));
}

TEST(Vector2d, IntInstanceComparesExactly) {
    EXPECT_TRUE(vector2di(3, -4).equals(vector2di(3, -4)));
    EXPECT_FALSE(vector2di(3, -4).equals(vector2di(3, -5)));
}

TEST(Vector2d, ArithmeticAndLength) {
    const vector2df a(3.0f, 4.0f);
    EXPECT_EQ(a + vector2df(1.0f, -1.0f), vector2df(4.0f, 3.0f));
    EXPECT_EQ(a - vector2df(1.0f, -1.0f), vector2df(2.0f, 5.0f));
    EXPECT_EQ(a * 2.0f, vector2df(6.0f, 8.0f));
    EXPECT_FLOAT_EQ(a.getLength(), 5.0f);
    EXPECT_FLOAT_EQ(a.dotProduct(vector2df(2.0f, 1.0f)), 10.0f);
    EXPECT_EQ(vector2df(), vector2df(0.0f, 0.0f));
}

// The same offset of 0.01 on z fails with a tolerance of 1e-6 and passes with 0.1, which shows
// that the argument decides and not a fixed limit.
TEST(Vector3d, EqualsUsesTheGivenToleranceOnEachComponent) {
    const vector3df base(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(base.equals(vector3df(1.0000005f, 2.0f, 3.0f), 1e-6f));
    EXPECT_FALSE(base.equals(vector3df(1.0f, 2.0f, 3.01f), 1e-6f));
    EXPECT_TRUE(base.equals(vector3df(1.0f, 2.0f, 3.01f), 0.1f));
    EXPECT_FALSE(base.equals(vector3df(1.0f, 2.2f, 3.0f), 0.1f));
}

struct ClipCase {
    const char* name;
    recti box;
    recti clip;
    recti expected;
};

// Without overlap the rectangle collapses onto an edge instead of turning inside out. For box
// 0..10 and clip 20..30 the right edge stays at 10, and the left edge, which the clip would move
// to 20, ends at 10 too. Each axis does this on its own, so the "x only" row keeps its clipped
// height of 2..8.
TEST(Rect, ClipToTable) {
    const ClipCase cases[] = {
        {"inside stays", {2, 3, 8, 9}, {0, 0, 10, 10}, {2, 3, 8, 9}},
        {"covering becomes clip", {-5, -5, 50, 50}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {"partial overlap", {5, 5, 15, 15}, {0, 0, 10, 10}, {5, 5, 10, 10}},
        {"disjoint below right collapses", {0, 0, 10, 10}, {20, 20, 30, 30}, {10, 10, 10, 10}},
        {"disjoint above left collapses", {20, 20, 30, 30}, {0, 0, 10, 10}, {10, 10, 10, 10}},
        {"disjoint on x only", {0, 0, 10, 10}, {20, 2, 30, 8}, {10, 2, 10, 8}},
        {"touching edge gives zero width", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
        {"negative coordinates", {-20, -20, -5, -5}, {-10, -30, 0, -8}, {-10, -20, -5, -8}},
    };
    for (const auto& c : cases) {
        // Clipping changes the rectangle in place, so it works on a copy of the constant row.
        recti r = c.box;
        r.clipTo(c.clip);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_TRUE(r.isValid()) << c.name;
    }
}

TEST(Rect, ClipToDisjointGivesEmptyRectangle) {
    recti r(0, 0, 10, 10);
    r.clipTo(recti(20, 20, 30, 30));
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getWidth(), 0);
    EXPECT_EQ(r.getHeight(), 0);
}

// Validity and emptiness are separate: a rectangle of zero size is both valid and empty, and a
// rectangle is invalid once either axis has its corners reversed.
TEST(Rect, ValidityEmptinessAndSize) {
    EXPECT_TRUE(recti(0, 0, 0, 0).isValid());
    EXPECT_TRUE(recti(0, 0, 0, 0).isEmpty());
    // The driver's "no clip yet" rectangle (1, 1, 0, 0) is invalid.
    EXPECT_FALSE(recti(1, 1, 0, 0).isValid());
    EXPECT_FALSE(recti(0, 1, 5, 0).isValid());
    const recti r(2, 3, 12, 23);
    EXPECT_TRUE(r.isValid());
    EXPECT_FALSE(r.isEmpty());
    EXPECT_EQ(r.getWidth(), 10);
    EXPECT_EQ(r.getHeight(), 20);
    EXPECT_EQ(r.getUpperLeftCorner(), vector2di(2, 3));
    EXPECT_EQ(r.getLowerRightCorner(), vector2di(12, 23));
}

// Each axis is ordered on its own. The first rectangle has just left and right reversed, so its
// top and bottom must stay; the second has both axes reversed and a negative edge.
TEST(Rect, RepairOrdersTheCorners) {
    recti r(10, 0, 0, 10);
    r.repair();
    EXPECT_EQ(r, recti(0, 0, 10, 10));
    rect<f32> f(5.0f, 8.0f, 1.0f, -2.0f);
    f.repair();
    EXPECT_EQ(f, rect<f32>(1.0f, -2.0f, 5.0f, 8.0f));
}

struct InsideCase {
    vector2di point;
    bool inside;
};

// Left and top edges count as inside, right and bottom do not, so a width of 10 covers x from 0 to
// 9 and two rectangles sharing an edge never both claim a point.
TEST(Rect, IsPointInsideIsHalfOpen) {
    const recti r(0, 0, 10, 5);
    const InsideCase cases[] = {
        {{0, 0}, true},
        {{9, 4}, true},
        {{5, 2}, true},
        {{10, 2}, false},
        {{5, 5}, false},
        {{-1, 2}, false},
        {{5, -1}, false},
        {{10, 5}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.isPointInside(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
    // Under the half-open rule a rectangle of zero size contains nothing, not even its own corner.
    EXPECT_FALSE(recti(3, 3, 3, 3).isPointInside(vector2di(3, 3)));
}

TEST(Size2d, FieldsAndComparison) {
    const size2di window(800, 600);
    EXPECT_EQ(window.Width, 800);
    EXPECT_EQ(window.Height, 600);
    EXPECT_EQ(window.getArea(), 480000);
    EXPECT_EQ(window, size2di(800, 600));
    EXPECT_NE(window, size2di(600, 800));
}

} // namespace
