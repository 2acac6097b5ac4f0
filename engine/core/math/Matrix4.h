#pragma once

#include "core/Types.h"
#include "core/math/Vector3d.h"

namespace qen {
namespace core {

// A 4 × 4 float matrix: the node transforms, the driver's view, world,
// projection and texture matrices. Sixteen floats M[0]..M[15] laid out as
// OpenGL expects them (column after column): the identity has 1 at M[0], M[5],
// M[10], M[15] and M[12], M[13], M[14] hold the translation, so a point maps
// as x' = M[0]x + M[4]y + M[8]z + M[12]. A plain value, copied freely.
class matrix4 {
public:
    // What the (other, kind) constructor builds from the other matrix.
    enum EConstructKind : s32 {
        EMK_NOTHING = 0,            // no content of its own: all 16 elements 0
        EMK_COPY = 1,               // a copy of the other
        EMK_IDENTITY = 2,           // the identity; the other is ignored
        EMK_TRANSPOSED = 3,         // the other transposed
        EMK_INVERSE = 4,            // getInverse() of the other, all 0 when singular
        EMK_INVERSE_2D = 5,         // getInverse2D() of the other, all 0 when singular
        EMK_INVERSE_TRANSPOSED = 6, // the inverse transposed, all 0 when singular
    };

    // A determinant whose magnitude is at most this counts as singular.
    static constexpr f32 kSingularDeterminant = 1e-6f;

    // The identity.
    matrix4();
    // Built from other as told by kind (EConstructKind); an unknown kind acts
    // like EMK_NOTHING.
    matrix4(const matrix4& other, s32 kind);
    matrix4(const matrix4& other) = default;
    matrix4& operator=(const matrix4& other) = default;

    f32& operator[](u32 index) { return M[index]; }
    const f32& operator[](u32 index) const { return M[index]; }
    f32* pointer() { return M; }
    const f32* pointer() const { return M; }

    matrix4& makeIdentity();
    // True when every element lies within tolerance of the identity's.
    bool isIdentity(f32 tolerance = kSingularDeterminant) const;
    // True when every element lies within tolerance of other's, bounds inclusive.
    bool equals(const matrix4& other, f32 tolerance) const;
    // Exact element-wise comparison.
    bool operator==(const matrix4& other) const;
    bool operator!=(const matrix4& other) const { return !(*this == other); }

    matrix4& setTranslation(const vector3df& translation);
    vector3df getTranslation() const;
    // Sets the diagonal scale of the 3 × 3 part; the rest is left alone.
    matrix4& setScale(const vector3df& scale);
    // The diagonal of the 3 × 3 part when it has no rotation or skew (every
    // off-diagonal element within 1e-6 of 0), else the length of each of its rows.
    vector3df getScale() const;

    // The matrix product this × other (other is applied to a point first).
    matrix4 operator*(const matrix4& other) const;
    matrix4& operator*=(const matrix4& other);
    // The point mapped by the whole matrix, w taken as 1 and not divided out.
    vector3df transformVect(const vector3df& point) const;

    matrix4 getTransposed() const;

    // The full inverse by cofactors in single precision. False, with out left
    // untouched, when the determinant's magnitude is at most 1e-6. out may be
    // this matrix itself.
    bool getInverse(matrix4& out) const;

    // The inverse of the 2D transform held in elements 0, 1, 4, 5 (rotation,
    // scale, skew) and 12, 13 (translation), with the z row and column of the
    // result set to the identity's. For an affine 2D transform this equals the
    // full inverse but is much cheaper. Same failure rule as getInverse(); out
    // may be this matrix itself.
    bool getInverse2D(matrix4& out) const;

    f32 M[16];

private:
    void setZero();
};

} // namespace core
} // namespace qen
