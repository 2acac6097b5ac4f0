#pragma once

#include "core/Types.h"
#include "core/math/Vector2d.h"

namespace qen {

// The map that carries one quadrilateral onto another, solved from the four
// corner correspondences: either projective (a homography of eight
// coefficients, which keeps straight lines straight and foreshortens like a
// picture in perspective) or bilinear (a0 + a1 uv + a2 u + a3 v per axis,
// which spaces the grid evenly along each edge). A plain value: each
// distorted sprite keeps its own, so a failed solve leaves that sprite's
// previous map of the kind in place and never borrows another sprite's.
// Solving costs one small Gauss elimination; mapping a point a few
// multiplications.
class GQuadMapping {
public:
    enum EKind : u32 {
        EQK_BILINEAR = 0,
        EQK_PERSPECTIVE = 1,
    };

    // Magnitudes at or below this never serve as a pivot: the corners are
    // too close to a degenerate (collinear or coincident) shape.
    static constexpr f64 kPivotEpsilon = 1e-6;
    static constexpr u32 kCorners = 4;

    // Corners in the order upper left, upper right, lower right, lower left.
    // False when the system is degenerate; the coefficients of that kind
    // then stay as they were.
    bool solve(EKind kind, const core::vector2df (&source)[kCorners], const core::vector2df (&target)[kCorners]);
    // Whether a solve of the kind has ever succeeded.
    bool isSolved(EKind kind) const { return kind == EQK_PERSPECTIVE ? HasHomography : HasBilinear; }
    // The point (u, v) of the source carried by the last successful solve
    // of the kind; (0, 0) before the first.
    core::vector2df map(EKind kind, f32 u, f32 v) const;

private:
    bool solvePerspective(const core::vector2df (&source)[kCorners], const core::vector2df (&target)[kCorners]);
    bool solveBilinear(const core::vector2df (&source)[kCorners], const core::vector2df (&target)[kCorners]);

    f64 Homography[8] = {};
    f64 BilinearX[4] = {};
    f64 BilinearY[4] = {};
    bool HasHomography = false;
    bool HasBilinear = false;
};

// Solves the n x n system of the augmented matrix `rows` (n rows of n + r
// numbers: the coefficients, then r right-hand sides) by Gauss elimination
// with partial pivoting and back substitution, writing solution k of the
// right-hand side j to solutions[j * n + k]. False for a degenerate system,
// leaving `solutions` untouched; the matrix is used as scratch space.
bool solveLinearSystem(f64* rows, u32 n, u32 r, f64* solutions);

} // namespace qen
