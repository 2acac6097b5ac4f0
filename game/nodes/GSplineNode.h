#pragma once

#include "core/containers/String.h"
#include "core/math/Color.h"
#include "game/nodes/GSplineCurve.h"
#include "scene/BaseNode.h"
#include "video/SVideoMaterial.h"

namespace qen {

// A scene node holding a 2D spline curve through an editable list of
// vertices. Scene files give the vertices ("Vertices", "RoundingFactor");
// the level world and the buildings read the curve of such a child to lay
// roads and spawn paths, and the node can draw its curve and its vertex
// markers for inspection (VisibleInGame, ShowVertices). Owns its curve by
// value; drawing it costs 15 line draws per vertex.
class GSplineNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GSplineNode,
                         BaseNode,
                         2026,
                         L"GSplineNode",
                         QEN_PROPERTY_FIELD("VisibleInGame", VisibleInGame),
                         QEN_PROPERTY_FIELD("ShowVertices", ShowVertices),
                         QEN_PROPERTY("ResetVertices", setResetVertices, getResetVertices),
                         QEN_PROPERTY_FIELD("AutoAdjust", AutoAdjust),
                         QEN_PROPERTY("AdjustToVertices", setAdjustToVertices, getAdjustToVertices))
    QEN_NODE_CLONE(GSplineNode)

public:
    // The drawn curve takes this many line pieces per vertex.
    static constexpr u32 kLinesPerVertex = 15;
    // The vertex markers: two regular polygons of this many corners.
    static constexpr s32 kMarkerCorners = 10;
    static constexpr f32 kInnerMarkerRadius = 3.f;
    static constexpr f32 kOuterMarkerRadius = 5.f;
    static constexpr u32 kDefaultVertexColor = 0xFFFFFF00u;
    // RoundingFactor is written only when it differs from 1 by more.
    static constexpr f32 kRoundingFactorEpsilon = 1e-6f;

    using BaseNode::BaseNode;

    // --- BaseNode operations ----------------------------------------------

    // Adds itself when visible and not fully transparent, whether or not its
    // children are clipped, then lets the children collect.
    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;

    // --- The spline --------------------------------------------------------

    // Empties the curve and adds the nine vertices of a small closed loop;
    // the rounding factor stays.
    void resetVertices();

    // The curve in the node's own coordinates.
    GSplineCurve& getCurve() { return Curve; }
    const GSplineCurve& getCurve() const { return Curve; }

    // The value the node stores and saves; the curve keeps it within 1..10.
    void setRoundingFactor(f32 factor);
    f32 getRoundingFactor() const { return RoundingFactor; }

    bool isVisibleInGame() const { return VisibleInGame; }
    void setVisibleInGame(bool visible) { VisibleInGame = visible; }
    bool getShowVertices() const { return ShowVertices; }
    void setShowVertices(bool show) { ShowVertices = show; }
    bool getAutoAdjust() const { return AutoAdjust; }
    core::color getVertexColor() const { return VertexColor; }
    const SVideoMaterial& getMaterial() const { return Material; }

    // The "Vertices" text: each vertex x;y rounded to whole numbers, joined
    // by ','. Reading cuts the text at every ',' (each piece, an empty one
    // too, is one vertex) and takes up to two numbers from a piece, passing
    // over every character that cannot begin one.
    static core::stringc formatVertices(const GSplineCurve& curve);
    static void parseVertices(const core::stringc& text, GSplineCurve& curve);

private:
    void setResetVertices(bool reset);
    bool getResetVertices() const { return false; }
    void setAdjustToVertices(bool) {}
    bool getAdjustToVertices() const { return false; }

    void drawCurve(IVideoDriver* driver);
    void drawVertexMarkers(IVideoDriver* driver);

    bool VisibleInGame = false;
    bool ShowVertices = false;
    bool AutoAdjust = true;
    SVideoMaterial Material = makeOutlineMaterial();
    core::color VertexColor{kDefaultVertexColor};
    f32 RoundingFactor = 1.f;
    GSplineCurve Curve;
};

} // namespace qen
