#pragma once

#include "controls/BaseProgressBarNode.h"
#include "core/containers/Array.h"
#include "core/math/Color.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"

namespace qen {

// A progress bar drawn as a pie: the sector of the ellipse inscribed in the
// Bounds that grows clockwise from twelve o'clock with the value, in
// FillColor tinted by the absolute colour. The node draws it itself, as one
// triangle fan after a flush of the quad batch, rebuilding the fan (at most
// MaxVerticesCount rim steps and three more vertices) at every draw into a
// list it keeps.
class GEllipseProgressBarNode : public BaseProgressBarNode {
    QEN_REFLECTIVE_CLASS(GEllipseProgressBarNode,
                         BaseProgressBarNode,
                         2032,
                         L"GEllipseProgressBarNode",
                         QEN_PROPERTY_FIELD("FillColor", FillColor))
    QEN_NODE_CLONE(GEllipseProgressBarNode)

public:
    static constexpr s32 kDefaultMaxVerticesCount = 32;
    // The rim steps a full turn is drawn with are kept within these: fewer
    // would divide the turn by zero or step backwards.
    static constexpr s32 kMinRimSteps = 3;
    static constexpr s32 kMaxRimSteps = 360;

    using BaseProgressBarNode::BaseProgressBarNode;

    // Itself when visible and not transparent, then the children.
    void collectRenderItems(RenderList& list) override;
    // The pie in screen units; nothing for an empty range or a value at
    // its minimum.
    void render(IVideoDriver* driver) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;

    core::color getFillColor() const { return FillColor; }
    void setFillColor(core::color color) { FillColor = color; }
    s32 getMaxVerticesCount() const { return MaxVerticesCount; }
    // Stored as given; drawing keeps it within kMinRimSteps..kMaxRimSteps.
    void setMaxVerticesCount(s32 count) { MaxVerticesCount = count; }

    // The fan as last built: the centre, then the rim.
    const core::array<SVertex2D>& getVertices() const { return Vertices; }
    const SVideoMaterial& getMaterial() const { return Material; }

    // Rebuilds the fan for the current value, transform and colour.
    void buildPie();

private:
    void addRimVertex(s32 degrees, f32 cx, f32 cy, f32 rx, f32 ry, core::color color);

    core::color FillColor = core::whiteColor();
    s32 MaxVerticesCount = kDefaultMaxVerticesCount;
    core::array<SVertex2D> Vertices;
    SVideoMaterial Material = makeOutlineMaterial();
};

} // namespace qen
