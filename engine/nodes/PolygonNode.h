#pragma once

#include "core/containers/Array.h"
#include "core/math/Color.h"
#include "core/math/Vector2d.h"
#include "scene/BaseNode.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"

namespace qen {

// A closed polygon in the node's local space, given in scene files as a list
// of integer points ("Vertices"): an exact hit area (the even-odd rule
// instead of the node's rectangle) and an outline it can draw, for example
// as the hover border of a level object. Simplification drops vertices that
// add less than a tolerance to the outline. The vertices stay in local space
// and are drawn under the node's transform; a hit test is linear in the
// vertex count.
class PolygonNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(PolygonNode,
                         BaseNode,
                         5,
                         L"PolygonNode",
                         QEN_PROPERTY("VisibleInGame", setVisibleInGame, isVisibleInGame),
                         QEN_PROPERTY("ShowVertices", setShowVertices, getShowVertices),
                         QEN_PROPERTY("AutoAdjust", setAutoAdjust, getAutoAdjust),
                         QEN_PROPERTY("OptimizationTolerance", setOptimizationTolerance, getOptimizationTolerance),
                         QEN_PROPERTY("OptimizePolygon", setOptimizePolygon, getOptimizePolygon))
    QEN_NODE_CLONE(PolygonNode)

public:
    // The marker drawn around each vertex: a regular polygon of this many
    // corners and this radius in pixels.
    static constexpr s32 kMarkerCorners = 10;
    static constexpr f32 kMarkerRadius = 4.f;
    // Simplification never leaves fewer vertices than this.
    static constexpr u32 kMinimumVertices = 3;

    using BaseNode::BaseNode;

    // Replaces the vertices (each taking the fill colour) and recomputes the
    // bounding box.
    void setVertices(const core::array<core::vector2df>& points);
    const core::array<SVertex2D>& getVertices() const { return Vertices; }
    // The vertices' bounding box in local pixels (zero without vertices).
    const core::rectf& getBoundingBox() const { return BoundingBox; }

    // Points separated by ",", x and y by ";", each rounded to an integer:
    // "10;20,30;40". Reading takes up to two numbers of every piece, missing
    // ones 0, so the empty text is one vertex at (0, 0).
    core::stringc getVerticesText() const;
    void setVerticesText(const core::stringc& text);

    void setVisibleInGame(bool visible) { VisibleInGame = visible; }
    bool isVisibleInGame() const { return VisibleInGame; }
    void setShowVertices(bool show) { ShowVertices = show; }
    bool getShowVertices() const { return ShowVertices; }
    // Stored, copied and saved for the editing tools; the node ignores it.
    void setAutoAdjust(bool adjust) { AutoAdjust = adjust; }
    bool getAutoAdjust() const { return AutoAdjust; }
    void setOptimizationTolerance(f32 tolerance) { OptimizationTolerance = tolerance; }
    f32 getOptimizationTolerance() const { return OptimizationTolerance; }
    // True simplifies with the current tolerance; nothing is stored.
    void setOptimizePolygon(bool optimize);
    bool getOptimizePolygon() const { return false; }

    // The edge drawn as an extra line, and the vertex whose marker stands
    // out; negative for none.
    void setSelectedEdge(s32 edge) { SelectedEdge = edge; }
    void setSelectedVertex(s32 vertex) { SelectedVertex = vertex; }

    // The even-odd test of a point in local pixels; false with fewer than
    // three vertices or outside the bounding box (its edges count inside).
    bool containsPoint(const core::vector2df& point) const;
    // Removes every vertex whose detour (|AB| + |BC| - |AC| with its two
    // neighbours A and C) is below the tolerance, keeping at least three.
    // The bounding box is left as it was.
    void optimize(f32 tolerance);

    void collectRenderItems(RenderList& list) override;
    // Only with VisibleInGame: the outline as a closed line loop, the
    // selected edge, and the vertex markers when asked for.
    void render(IVideoDriver* driver) override;
    // The point (screen pixels) taken into local space, then containsPoint.
    bool isHitAt(const core::vector2df& point) const override;
    void updateAbsoluteColor() override;

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

private:
    void updateBoundingBox();
    // The vertices' colour: the fill colour times the absolute colour.
    core::color vertexColor() const;

    core::array<SVertex2D> Vertices;
    bool VisibleInGame = false;
    bool ShowVertices = false;
    bool AutoAdjust = false;
    SVideoMaterial Material = makeOutlineMaterial();
    core::rectf BoundingBox;
    s32 MarkerSwitch = 0;
    core::color MarkerColor{0xFF00FF00u};
    core::color SelectedMarkerColor{0xFFFF0000u};
    core::color FillColor{0xFFFFFFFFu};
    core::color SelectedEdgeColor{0xFFFF0000u};
    s32 SelectedEdge = -1;
    s32 SelectedVertex = -1;
    f32 OptimizationTolerance = 1.f;
};

} // namespace qen
