/*
 * Fits a projective or a bilinear map to four corner pairs and applies it to points. Both fits
 * write their corner equations into an augmented matrix on the stack and hand it to the same
 * elimination routine, which works in double precision. Coefficients are copied into the object
 * after a successful solve, so a failure leaves the earlier map usable. The order of the unknowns
 * in the matrix columns must match the order in which map reads the coefficients.
 */
#include "game/nodes/GQuadMapping.h"

#include <cmath>
#include <utility>

namespace qen {

namespace {

constexpr u32 kHomographySize = 8;
constexpr u32 kBilinearSize = 4;

} // namespace

bool solveLinearSystem(f64* rows, u32 n, u32 r, f64* solutions) {
    const u32 stride = n + r;
    auto at = [rows, stride](u32 row, u32 column) -> f64& { return rows[row * stride + column]; };
    for (u32 column = 0; column < n; ++column) {
        u32 pivot = n;
        // The search starts from the epsilon instead of 0, so a column holding nothing larger
        // leaves pivot at n, which is no valid row and reports the system as degenerate.
        f64 largest = GQuadMapping::kPivotEpsilon;
        for (u32 row = column; row < n; ++row) {
            const f64 magnitude = std::fabs(at(row, column));
            if (magnitude > largest) {
                largest = magnitude;
                pivot = row;
            }
        }
        if (pivot == n)
            return false;
        if (pivot != column)
            for (u32 k = 0; k < stride; ++k)
                std::swap(at(pivot, k), at(column, k));
        // Copied out first, because the loop's first step overwrites this very cell with 1. The
        // factor below is copied for the same reason.
        const f64 divisor = at(column, column);
        for (u32 k = column; k < stride; ++k)
            at(column, k) /= divisor;
        for (u32 row = column + 1; row < n; ++row) {
            const f64 factor = at(row, column);
            if (factor == 0.0)
                continue;
            for (u32 k = column; k < stride; ++k)
                at(row, k) -= factor * at(column, k);
        }
    }
    // The elimination left ones on the diagonal, so going from the last row up needs no division:
    // each unknown is its right-hand side less the terms already solved.
    for (u32 side = 0; side < r; ++side) {
        f64* solution = solutions + side * n;
        for (u32 row = n; row-- > 0;) {
            f64 value = at(row, n + side);
            for (u32 k = row + 1; k < n; ++k)
                value -= at(row, k) * solution[k];
            solution[row] = value;
        }
    }
    return true;
}

bool GQuadMapping::solve(EKind kind,
                         const core::vector2df (&source)[kCorners],
                         const core::vector2df (&target)[kCorners]) {
    return kind == EQK_PERSPECTIVE ? solvePerspective(source, target) : solveBilinear(source, target);
}

// Each correspondence (u, v) -> (x, y) gives the rows
// [1, u, v, 0, 0, 0, -ux, -vx | x] and [0, 0, 0, 1, u, v, -uy, -vy | y].
bool GQuadMapping::solvePerspective(const core::vector2df (&source)[kCorners],
                                    const core::vector2df (&target)[kCorners]) {
    f64 rows[kHomographySize][kHomographySize + 1] = {};
    for (u32 i = 0; i < kCorners; ++i) {
        const f64 u = source[i].x;
        const f64 v = source[i].y;
        const f64 x = target[i].x;
        const f64 y = target[i].y;
        f64* first = rows[2 * i];
        f64* second = rows[2 * i + 1];
        first[0] = 1.0;
        first[1] = u;
        first[2] = v;
        // Multiplying x = (h0 + h1 u + h2 v) / (1 + h6 u + h7 v) by its divisor makes it linear in
        // the coefficients; the two terms that contain x move to the left side and so turn
        // negative.
        first[6] = -u * x;
        first[7] = -v * x;
        first[8] = x;
        second[3] = 1.0;
        second[4] = u;
        second[5] = v;
        second[6] = -u * y;
        second[7] = -v * y;
        second[8] = y;
    }
    f64 solution[kHomographySize];
    if (!solveLinearSystem(&rows[0][0], kHomographySize, 1, solution))
        return false;
    for (u32 i = 0; i < kHomographySize; ++i)
        Homography[i] = solution[i];
    HasHomography = true;
    return true;
}

// Each correspondence gives the row [1, uv, u, v | x, y].
bool GQuadMapping::solveBilinear(const core::vector2df (&source)[kCorners], const core::vector2df (&target)[kCorners]) {
    f64 rows[kBilinearSize][kBilinearSize + 2] = {};
    for (u32 i = 0; i < kCorners; ++i) {
        const f64 u = source[i].x;
        const f64 v = source[i].y;
        rows[i][0] = 1.0;
        rows[i][1] = u * v;
        rows[i][2] = u;
        rows[i][3] = v;
        rows[i][4] = target[i].x;
        rows[i][5] = target[i].y;
    }
    f64 solution[2 * kBilinearSize];
    // Both axes share the coefficient columns, so one elimination serves them, with x in
    // solution[0..3] and y in solution[4..7]. A source with its corners on the axes, such as
    // (0,-1), (1,0), (0,1), (-1,0), has uv = 0 throughout and fails here, although it is a proper
    // square.
    if (!solveLinearSystem(&rows[0][0], kBilinearSize, 2, solution))
        return false;
    for (u32 i = 0; i < kBilinearSize; ++i) {
        BilinearX[i] = solution[i];
        BilinearY[i] = solution[kBilinearSize + i];
    }
    HasBilinear = true;
    return true;
}

core::vector2df GQuadMapping::map(EKind kind, f32 u, f32 v) const {
    const f64 U = u;
    const f64 V = v;
    if (kind == EQK_PERSPECTIVE) {
        const f64* h = Homography;
        // Before the first solve the coefficients are zero, so w is 1 and the result is (0, 0)
        // without a division by zero.
        const f64 w = 1.0 + h[6] * U + h[7] * V;
        return core::vector2df(static_cast<f32>((h[0] + h[1] * U + h[2] * V) / w),
                               static_cast<f32>((h[3] + h[4] * U + h[5] * V) / w));
    }
    return core::vector2df(static_cast<f32>(BilinearX[0] + BilinearX[1] * U * V + BilinearX[2] * U + BilinearX[3] * V),
                           static_cast<f32>(BilinearY[0] + BilinearY[1] * U * V + BilinearY[2] * U + BilinearY[3] * V));
}

} // namespace qen
