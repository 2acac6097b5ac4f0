#pragma once

#include "core/math/Color.h"
#include "scene/BaseNode.h"
#include "video/SVideoMaterial.h"

namespace qen {

// An untextured rectangle over the node's Bounds: a fill in one colour and a
// one-unit outline in another, both tinted by the absolute colour. Scenes
// use it for plain panels, dimming areas and frames; it takes no input.
// Keeps no vertex buffers: its few vertices are built on the stack at each
// draw, which costs up to two draw calls after a flush of the quad batch.
class GRectangleNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GRectangleNode,
                         BaseNode,
                         2038,
                         L"GRectangleNode",
                         QEN_PROPERTY_FIELD("BorderColor", BorderColor),
                         QEN_PROPERTY_FIELD("FillColor", FillColor))
    QEN_NODE_CLONE(GRectangleNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    // Below this horizontal scale the outline's first line starts one unit
    // in, like the others, instead of covering the corner pixel.
    static constexpr f32 kFullCornerMinScale = 0.9f;

    using BaseNode::BaseNode;

    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;

    core::color getBorderColor() const { return BorderColor; }
    void setBorderColor(core::color color) { BorderColor = color; }
    core::color getFillColor() const { return FillColor; }
    void setFillColor(core::color color) { FillColor = color; }
    const SVideoMaterial& getMaterial() const { return Material; }

private:
    void drawFill(IVideoDriver* driver, core::color color) const;
    void drawOutline(IVideoDriver* driver, core::color color) const;

    core::color BorderColor{0u};
    core::color FillColor{0u};
    SVideoMaterial Material = makeOutlineMaterial();
};

} // namespace qen
