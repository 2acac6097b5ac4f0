#include "core/math/Matrix4.h"

#include <cmath>
#include <cstring>

namespace qen {
namespace core {

namespace {

constexpr u32 kElementCount = 16;
// Off-diagonal elements this close to 0 mean the 3 × 3 part is a pure scale.
constexpr f32 kPureScaleTolerance = 1e-6f;

f32 element(const f32* m, u32 row, u32 column) { return m[4 * row + column]; }

// The six 2 × 2 minors of two rows, addressed by the ordered column pair
// (p, q), p < q. Kept in a 4 × 4 table so that the 3 × 3 expansion can index it
// directly; the unused cells stay 0.
struct PairMinors {
    f32 at[4][4] = {};

    PairMinors(const f32* m, u32 rowA, u32 rowB) {
        for (u32 p = 0; p < 4; ++p)
            for (u32 q = p + 1; q < 4; ++q)
                at[p][q] = element(m, rowA, p) * element(m, rowB, q) - element(m, rowA, q) * element(m, rowB, p);
    }
};

// Determinant of the 3 × 3 matrix made of `row` and the two rows whose minors
// are given, restricted to the three columns other than `skippedColumn`.
// Expanded along `row`; the sign pattern +, -, + holds whether that row comes
// first or last among the three, which is how getInverse() uses it.
f32 minor3(const f32* m, u32 row, const PairMinors& pairs, u32 skippedColumn) {
    u32 c[3];
    u32 n = 0;
    for (u32 column = 0; column < 4; ++column)
        if (column != skippedColumn)
            c[n++] = column;
    return element(m, row, c[0]) * pairs.at[c[1]][c[2]] - element(m, row, c[1]) * pairs.at[c[0]][c[2]] +
           element(m, row, c[2]) * pairs.at[c[0]][c[1]];
}

} // namespace

matrix4::matrix4() { makeIdentity(); }

matrix4::matrix4(const matrix4& other, s32 kind) {
    switch (kind) {
    case EMK_COPY:
        if (&other != this)
            std::memcpy(M, other.M, sizeof(M));
        break;
    case EMK_IDENTITY:
        makeIdentity();
        break;
    case EMK_TRANSPOSED:
        *this = other.getTransposed();
        break;
    case EMK_INVERSE:
        if (!other.getInverse(*this))
            setZero();
        break;
    case EMK_INVERSE_2D:
        if (!other.getInverse2D(*this))
            setZero();
        break;
    case EMK_INVERSE_TRANSPOSED:
        if (other.getInverse(*this))
            *this = getTransposed();
        else
            setZero();
        break;
    default:
        // Nothing asked for; zero rather than leave the elements indeterminate.
        setZero();
        break;
    }
}

void matrix4::setZero() { std::memset(M, 0, sizeof(M)); }

matrix4& matrix4::makeIdentity() {
    setZero();
    M[0] = M[5] = M[10] = M[15] = 1.0f;
    return *this;
}

bool matrix4::isIdentity(f32 tolerance) const {
    static const matrix4 identity;
    return equals(identity, tolerance);
}

bool matrix4::equals(const matrix4& other, f32 tolerance) const {
    for (u32 i = 0; i < kElementCount; ++i)
        if (!(std::fabs(M[i] - other.M[i]) <= tolerance))
            return false;
    return true;
}

bool matrix4::operator==(const matrix4& other) const {
    for (u32 i = 0; i < kElementCount; ++i)
        if (M[i] != other.M[i])
            return false;
    return true;
}

matrix4& matrix4::setTranslation(const vector3df& translation) {
    M[12] = translation.x;
    M[13] = translation.y;
    M[14] = translation.z;
    return *this;
}

vector3df matrix4::getTranslation() const { return vector3df(M[12], M[13], M[14]); }

matrix4& matrix4::setScale(const vector3df& scale) {
    M[0] = scale.x;
    M[5] = scale.y;
    M[10] = scale.z;
    return *this;
}

vector3df matrix4::getScale() const {
    const u32 offDiagonal[] = {1, 2, 4, 6, 8, 9};
    bool pureScale = true;
    for (u32 i : offDiagonal)
        pureScale = pureScale && std::fabs(M[i]) <= kPureScaleTolerance;
    if (pureScale)
        return vector3df(M[0], M[5], M[10]);

    auto rowLength = [this](u32 row) {
        const f32* r = M + 4 * row;
        return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    };
    return vector3df(rowLength(0), rowLength(1), rowLength(2));
}

matrix4 matrix4::operator*(const matrix4& other) const {
    matrix4 product(*this, EMK_NOTHING);
    for (u32 column = 0; column < 4; ++column) {
        for (u32 row = 0; row < 4; ++row) {
            f32 sum = 0.0f;
            for (u32 k = 0; k < 4; ++k)
                sum += M[4 * k + row] * other.M[4 * column + k];
            product.M[4 * column + row] = sum;
        }
    }
    return product;
}

matrix4& matrix4::operator*=(const matrix4& other) {
    *this = *this * other;
    return *this;
}

vector3df matrix4::transformVect(const vector3df& p) const {
    return vector3df(M[0] * p.x + M[4] * p.y + M[8] * p.z + M[12],
                     M[1] * p.x + M[5] * p.y + M[9] * p.z + M[13],
                     M[2] * p.x + M[6] * p.y + M[10] * p.z + M[14]);
}

matrix4 matrix4::getTransposed() const {
    matrix4 t(*this, EMK_NOTHING);
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c)
            t.M[4 * r + c] = M[4 * c + r];
    return t;
}

bool matrix4::getInverse(matrix4& out) const {
    const PairMinors upper(M, 0, 1);
    const PairMinors lower(M, 2, 3);

    // Laplace expansion along the upper two rows: each upper minor times the
    // lower minor of the complementary columns.
    const f32 det = upper.at[0][1] * lower.at[2][3] - upper.at[0][2] * lower.at[1][3] +
                    upper.at[0][3] * lower.at[1][2] + upper.at[1][2] * lower.at[0][3] -
                    upper.at[1][3] * lower.at[0][2] + upper.at[2][3] * lower.at[0][1];
    if (!(std::fabs(det) > kSingularDeterminant))
        return false;
    const f32 invDet = 1.0f / det;

    // Removing a row leaves one row paired with the other half's two rows, so
    // each 3 × 3 minor is one row against the opposite half's pair minors:
    // removing row 0 or 1 leaves row 1 or 0 with the lower pair, removing row
    // 2 or 3 leaves row 3 or 2 with the upper pair.
    f32 result[kElementCount];
    for (u32 removedRow = 0; removedRow < 4; ++removedRow) {
        const u32 loneRow = removedRow ^ 1u;
        const PairMinors& pairs = removedRow < 2 ? lower : upper;
        for (u32 removedColumn = 0; removedColumn < 4; ++removedColumn) {
            const f32 sign = ((removedRow + removedColumn) & 1u) ? -1.0f : 1.0f;
            const f32 cofactor = sign * minor3(M, loneRow, pairs, removedColumn);
            // The inverse is the transposed cofactor matrix over the determinant.
            result[4 * removedColumn + removedRow] = cofactor * invDet;
        }
    }
    std::memcpy(out.M, result, sizeof(result));
    return true;
}

bool matrix4::getInverse2D(matrix4& out) const {
    const f32 h = M[15] - M[11] * M[14];
    const f32 det =
        (M[0] * M[5] - M[1] * M[4]) * h + (M[0] * M[7] - M[3] * M[4]) * M[13] - (M[1] * M[7] - M[3] * M[5]) * M[12];
    if (!(std::fabs(det) > kSingularDeterminant))
        return false;
    const f32 d = 1.0f / det;

    f32 result[kElementCount] = {};
    result[0] = (M[5] * h - M[7] * M[13]) * d;
    result[1] = (M[3] * M[13] - M[1] * h) * d;
    result[4] = (M[7] * M[12] - M[4] * h) * d;
    result[5] = (M[0] * h - M[3] * M[12]) * d;
    result[12] = (M[4] * M[13] - M[5] * M[12]) * d;
    result[13] = (M[1] * M[12] - M[0] * M[13]) * d;
    result[10] = 1.0f;
    result[15] = 1.0f;
    std::memcpy(out.M, result, sizeof(result));
    return true;
}

} // namespace core
} // namespace qen
