#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"

namespace qen {

// A 2D curve through a list of points: the curve behind the editable spline
// nodes, the road splines of the walk grid, the spawn paths of buildings and
// the dotted path markers. Tangents are Catmull-Rom style, scaled by a
// tension factor and recomputed lazily; the curve is a cubic Hermite spline
// evaluated by one global parameter t in [0, 1], each segment taking an equal
// share of t. It can resample itself so that its points lie at equal
// arc-length distances.
//
// A plain value (copying copies every field). Evaluation allocates nothing;
// an empty or one-point curve answers the zero vector everywhere.
class GSplineCurve {
public:
    // Parameters within this distance of 0 or 1 answer the end points.
    static constexpr f32 kParameterTolerance = 1e-6f;
    static constexpr f32 kParameterEnd = 0.999999f;
    // The range setRoundingFactor keeps its argument in.
    static constexpr f32 kMinRoundingFactor = 1.f;
    static constexpr f32 kMaxRoundingFactor = 10.f;

    GSplineCurve() = default;

    // tension := 1 / clamp(factor, 1, 10): a larger factor gives flatter
    // tangents. Marks the tangents dirty.
    void setRoundingFactor(f32 factor);
    f32 getTension() const { return Tension; }

    // Empties points, tangents and the arc-length table; their storage and
    // the tension stay.
    void clear();
    void addPoint(const core::vector2df& point);
    // Point i, or the zero vector when i is not below the point count.
    core::vector2df getPoint(u32 index) const;
    u32 getPointCount() const { return Points.size(); }
    const core::array<core::vector2df>& getPoints() const { return Points; }

    // Derives one tangent per point (with at least two points) and notes
    // whether the curve is closed, that is whether its last point equals its
    // first exactly. Leaves the dirty flag alone.
    void computeTangents();
    // The point at local parameter u of segment i (point i to point i + 1);
    // the zero vector for a segment the curve lacks.
    core::vector2df getSegmentPoint(u32 segment, f32 u);
    // The point at global parameter t.
    core::vector2df getPointAt(f32 t);
    // The derivative at global parameter t, per unit of the segment's local
    // parameter.
    core::vector2df getTangentAt(f32 t);

    // Fills the arc-length table with {cumulative length, t} samples about
    // `step` units apart; nothing with fewer than two points.
    void buildArcLengthTable(f32 step);
    // Replaces the points by points `spacing` units apart along the curve,
    // starting at the first point; the old last point is not repeated.
    void resample(f32 spacing);

    bool isClosed() const { return Closed; }
    bool isDirty() const { return Dirty; }
    const core::array<core::vector2df>& getTangents() const { return Tangents; }
    // Each entry {cumulative length, t}, in increasing order.
    const core::array<core::vector2df>& getArcLengths() const { return ArcLengths; }

private:
    void updateTangents();
    // The segment and local parameter of a global parameter strictly inside
    // (0, 1).
    void locate(f32 t, u32& segment, f32& u) const;

    bool Closed = false;
    bool Dirty = false;
    core::array<core::vector2df> Points;
    core::array<core::vector2df> Tangents;
    core::array<core::vector2df> ArcLengths;
    f32 Tension = 1.f;
};

} // namespace qen
