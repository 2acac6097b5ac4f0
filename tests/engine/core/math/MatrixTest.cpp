/*
 * Tests the 4 × 4 matrix: full and 2D inverses, the kinds of constructor, products, scale
 * extraction and the identity check. Small helpers build matrices from flat element lists, with
 * translation in elements 12 to 14, and compare results within a tolerance. Inversion gets the
 * closest attention: its known results, its determinant threshold, its output on failure, and
 * writing over its own source. Exact comparison is kept for results that must match bit for bit or
 * involve no rounding.
 */
#include "core/math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using qen::f32;
using qen::s32;
using qen::u32;
using qen::core::matrix4;
using qen::core::vector3df;

namespace {

// Elements go in by flat index, so each group of four in a call is one row. Pass at most sixteen:
// the loop has no bound of its own, and elements left out keep the zeros the matrix starts with.
matrix4 fromElements(std::initializer_list<f32> elements) {
    matrix4 m(matrix4(), matrix4::EMK_NOTHING);
    u32 i = 0;
    for (f32 e : elements)
        m[i++] = e;
    return m;
}

matrix4 zeroMatrix() { return matrix4(matrix4(), matrix4::EMK_NOTHING); }

// A 2D transform laid out the way nodes build theirs: rotation, scale and skew
// in elements 0, 1, 4, 5, translation in 12, 13.
matrix4 transform2D(f32 m0, f32 m1, f32 m4, f32 m5, f32 tx, f32 ty) {
    // Starts from the identity, so the depth row and element 15 keep the values a flat transform
    // needs.
    matrix4 m;
    m[0] = m0;
    m[1] = m1;
    m[4] = m4;
    m[5] = m5;
    m[12] = tx;
    m[13] = ty;
    return m;
}

// The tolerance is absolute and applies to each element separately, so matrices with large
// elements need a larger one.
void expectMatrixNear(const matrix4& actual, const matrix4& expected, f32 tolerance, const char* what) {
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

struct InverseCase {
    const char* name;
    matrix4 m;
    matrix4 expected;
};

// In the scale and translation row the inverse translation is the negated original divided by the
// scale: -6 / 2 = -3, 8 / 4 = 2 and -16 / 8 = -2.
TEST(Matrix4, GetInverseOfKnownMatrices) {
    const InverseCase cases[] = {
        {"identity", matrix4(), matrix4()},
        {"scale and translation",
         fromElements({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 6, -8, 16, 1}),
         fromElements({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -3, 2, -2, 1})},
        {"quarter turn about z",
         fromElements({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         fromElements({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        // Unimodular integer matrix: its inverse is integer too.
        {"dense integer",
         fromElements({1, 2, 0, 0, 0, 1, 3, 0, 0, 0, 1, 4, 0, 0, 0, 1}),
         fromElements({1, -2, 6, -24, 0, 1, -3, 12, 0, 0, 1, -4, 0, 0, 0, 1})},
        {"projective row",
         fromElements({1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         fromElements({1, 0, 0, -2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        // Starts at zero and not at the identity, so an inverse that reports success without
        // writing its output fails even for the identity row.
        matrix4 out = zeroMatrix();
        ASSERT_TRUE(c.m.getInverse(out)) << c.name;
        expectMatrixNear(out, c.expected, 1e-5f, c.name);
    }
}

// No element pattern here allows a shortcut, and the inverse is checked by multiplying on both
// sides instead of against listed values.
TEST(Matrix4, GetInverseOfAGeneralMatrixGivesTheIdentityProduct) {
    const matrix4 m = fromElements({3, 1, -2, 0.5f, 4, -1, 0, 2, 1, 5, 2, -3, 0.25f, -2, 1, 1});
    matrix4 inv;
    ASSERT_TRUE(m.getInverse(inv));
    expectMatrixNear(m * inv, matrix4(), 1e-5f, "m * inverse");
    expectMatrixNear(inv * m, matrix4(), 1e-5f, "inverse * m");
}

// A determinant close to zero counts as singular too: 1e-4 × 5e-3 = 5e-7 is refused, while 1e-3 ×
// 2e-3 = 2e-6 further down is accepted. Callers can therefore keep a usable previous value in the
// output when the call returns false.
TEST(Matrix4, GetInverseFailsOnSingularMatricesAndLeavesOutputUntouched) {
    const matrix4 singular[] = {
        zeroMatrix(),
        fromElements({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),         // scale by 0 on x
        fromElements({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}),         // two rows parallel
        fromElements({1e-4f, 0, 0, 0, 0, 5e-3f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), // det 5e-7
    };
    const matrix4 sentinel = fromElements({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    for (const auto& m : singular) {
        matrix4 out = sentinel;
        EXPECT_FALSE(m.getInverse(out));
        EXPECT_EQ(out, sentinel);
        // Filled again so that the 2D check does not depend on what the full inverse left behind.
        out = sentinel;
        EXPECT_FALSE(m.getInverse2D(out));
        EXPECT_EQ(out, sentinel);
    }
    // Just above the threshold still inverts.
    matrix4 out;
    EXPECT_TRUE(fromElements({1e-3f, 0, 0, 0, 0, 2e-3f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).getInverse(out));
    EXPECT_NEAR(out[0], 1000.0f, 0.01f);
}

// The inverse has to be worked out in full before the first element is stored, or later elements
// would be computed from overwritten input. The separate result is taken first because the second
// call destroys the source.
TEST(Matrix4, GetInverseMayWriteOverItsOwnSource) {
    matrix4 m = fromElements({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 6, -8, 16, 1});
    matrix4 separate;
    ASSERT_TRUE(m.getInverse(separate));
    ASSERT_TRUE(m.getInverse(m));
    EXPECT_EQ(m, separate);

    matrix4 t = transform2D(0.0f, 2.0f, -2.0f, 0.0f, 5.0f, 7.0f);
    matrix4 separate2D;
    ASSERT_TRUE(t.getInverse2D(separate2D));
    ASSERT_TRUE(t.getInverse2D(t));
    EXPECT_EQ(t, separate2D);
}

TEST(Matrix4, GetInverse2DOfATranslation) {
    const matrix4 inv(transform2D(1, 0, 0, 1, 10, 20), matrix4::EMK_INVERSE_2D);
    EXPECT_EQ(inv, transform2D(1, 0, 0, 1, -10, -20));
}

// Rotation with uneven scale, skew and mirroring all leave depth alone, which is the condition
// under which the two inverses agree.
TEST(Matrix4, GetInverse2DMatchesTheFullInverseOnAffineTransforms) {
    const f32 c = std::cos(0.7f);
    const f32 s = std::sin(0.7f);
    const matrix4 cases[] = {
        transform2D(c * 2.0f, s * 2.0f, -s * 0.5f, c * 0.5f, 100.0f, -40.0f),
        transform2D(1.0f, 0.3f, 0.6f, 1.0f, -7.0f, 3.0f), // skewed
        transform2D(-1.0f, 0.0f, 0.0f, 3.0f, 0.0f, 12.0f),
    };
    for (const auto& m : cases) {
        matrix4 full;
        matrix4 flat;
        ASSERT_TRUE(m.getInverse(full));
        ASSERT_TRUE(m.getInverse2D(flat));
        expectMatrixNear(flat, full, 1e-5f, "2D against full");
        // A point goes there and back.
        const vector3df p(3.0f, -9.0f, 0.0f);
        // Goes through the transform and then its inverse, so an error in the translation shows up
        // here as well as in the element comparison.
        const vector3df back = flat.transformVect(m.transformVect(p));
        EXPECT_TRUE(back.equals(p, 1e-4f)) << back.x << ", " << back.y;
    }
}

// Depth scale in element 10 and depth offset in element 14 are ignored, not inverted. The rest
// follows as usual: scale 2 becomes 0.5, and the translation (4, 6) becomes (-2, -3).
TEST(Matrix4, GetInverse2DSetsTheDepthPartToIdentity) {
    matrix4 m = transform2D(2, 0, 0, 2, 4, 6);
    m[10] = 5.0f;
    m[14] = 9.0f;
    matrix4 inv;
    ASSERT_TRUE(m.getInverse2D(inv));
    EXPECT_EQ(inv, transform2D(0.5f, 0, 0, 0.5f, -2, -3));
}

TEST(Matrix4, ConstructorKinds) {
    // Chosen so the kinds give different results: the lone 1 beside the diagonal separates a copy
    // from a transpose, and the z translation of 5 separates the full inverse from the 2D one.
    const matrix4 m = fromElements({2, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    matrix4 inverse;
    ASSERT_TRUE(m.getInverse(inverse));

    EXPECT_EQ(matrix4(m, matrix4::EMK_COPY), m);
    EXPECT_EQ(matrix4(m, matrix4::EMK_IDENTITY), matrix4());
    const matrix4 t(m, matrix4::EMK_TRANSPOSED);
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(t[4 * r + c], m[4 * c + r]);
    EXPECT_EQ(matrix4(m, matrix4::EMK_INVERSE), inverse);
    EXPECT_EQ(matrix4(m, matrix4::EMK_INVERSE_TRANSPOSED), inverse.getTransposed());

    matrix4 inverse2D;
    ASSERT_TRUE(m.getInverse2D(inverse2D));
    EXPECT_EQ(matrix4(m, matrix4::EMK_INVERSE_2D), inverse2D);

    EXPECT_EQ(matrix4(m, matrix4::EMK_NOTHING), zeroMatrix());
    // Kinds outside the known values, on either side, give the zero matrix and not a copy or the
    // identity.
    EXPECT_EQ(matrix4(m, 7), zeroMatrix());
    EXPECT_EQ(matrix4(m, -1), zeroMatrix());
}

// A constructor has no return value to report failure with, so a zero matrix stands for "no
// inverse". Scaling x and y by zero makes the 2D determinant zero as well as the full one.
TEST(Matrix4, InverseKindsFallBackToZeroOnASingularMatrix) {
    matrix4 scaleByZero;
    scaleByZero.setScale(vector3df(0.0f, 0.0f, 0.0f));
    const s32 kinds[] = {matrix4::EMK_INVERSE, matrix4::EMK_INVERSE_2D, matrix4::EMK_INVERSE_TRANSPOSED};
    for (s32 kind : kinds) {
        EXPECT_EQ(matrix4(scaleByZero, kind), zeroMatrix()) << "kind " << kind;
    }
}

// Scaling first takes x from 1 to 2 and then to 12; translating first takes it to 11 and then to
// 22. The compound form multiplies on the right, so m *= scale also scales before it translates.
TEST(Matrix4, ProductAppliesTheRightHandMatrixFirst) {
    matrix4 translate;
    translate.setTranslation(vector3df(10.0f, 0.0f, 0.0f));
    matrix4 scale;
    scale.setScale(vector3df(2.0f, 2.0f, 1.0f));
    const vector3df p(1.0f, 1.0f, 0.0f);
    EXPECT_EQ((translate * scale).transformVect(p), vector3df(12.0f, 2.0f, 0.0f));
    EXPECT_EQ((scale * translate).transformVect(p), vector3df(22.0f, 2.0f, 0.0f));
    matrix4 m = translate;
    m *= scale;
    EXPECT_EQ(m, translate * scale);
}

// A pure scale is read straight from the diagonal and keeps its sign. Once rotation is present the
// row lengths are used, and a length has no sign, so the -3 and 3 in the second row come back as
// 3.
TEST(Matrix4, GetScale) {
    matrix4 scaled;
    scaled.setScale(vector3df(2.0f, -3.0f, 4.0f));
    EXPECT_EQ(scaled.getScale(), vector3df(2.0f, -3.0f, 4.0f));

    // Rotated: the length of each row of the 3 × 3 part.
    const f32 c = std::cos(0.5f);
    const f32 s = std::sin(0.5f);
    const matrix4 rotated = transform2D(2.0f * c, 2.0f * s, -3.0f * s, 3.0f * c, 0.0f, 0.0f);
    EXPECT_TRUE(rotated.getScale().equals(vector3df(2.0f, 3.0f, 1.0f), 1e-5f));

    // A tiny off-diagonal value still counts as a pure scale.
    matrix4 nearly = scaled;
    // The y scale of -3 tells which path was taken: measuring row lengths would have returned +3.
    nearly[1] = 5e-7f;
    EXPECT_EQ(nearly.getScale(), vector3df(2.0f, -3.0f, 4.0f));
}

// An offset of 5e-7 still passes as identity and 1e-5 does not. The equality operator is stricter
// and already tells the smaller offset apart, so the two checks are not interchangeable.
TEST(Matrix4, IdentityTestUsesATolerance) {
    matrix4 m;
    EXPECT_TRUE(m.isIdentity());
    m[13] = 5e-7f;
    EXPECT_TRUE(m.isIdentity());
    EXPECT_FALSE(m == matrix4());
    m[13] = 1e-5f;
    EXPECT_FALSE(m.isIdentity());
    EXPECT_EQ(m.getTranslation(), vector3df(0.0f, 1e-5f, 0.0f));
}

} // namespace
