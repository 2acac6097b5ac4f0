/*
 * Draws a filled rectangle and its outline straight from vertices built on the stack. render sets
 * up the material and the node's world transform, tints both colours, then draws the fill before
 * the outline so that the border lies on top. The corner positions come from the node's bounds at
 * the time of drawing, so a resize needs no rebuilding step.
 */
#include "game/nodes/GRectangleNode.h"

#include "game/nodes/GColorTint.h"
#include "game/nodes/GNodeDrawing.h"
#include "video/IVideoDriver.h"

namespace qen {

namespace {

constexpr u32 kFillVertices = 4;
constexpr u32 kFillTriangles = 2;
constexpr u32 kOutlineVertices = 5;
constexpr u32 kOutlineLines = 4;
// Pairs of line ends. The last line runs to vertex 4, a second copy of the first corner, instead
// of back to vertex 0, whose x may differ.
const u16 kOutlineIndices[kOutlineLines * 2] = {0, 1, 1, 2, 2, 3, 3, 4};

SVertex2D cornerVertex(f32 x, f32 y, core::color color) {
    SVertex2D vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.color = color;
    return vertex;
}

} // namespace

// --- Drawing --------------------------------------------------------------------

void GRectangleNode::collectRenderItems(RenderList& list) { collectItemAndChildren(list, nullptr, true); }

void GRectangleNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    beginSelfDrawing(driver, Material);
    setNodeWorldTransform(driver, *this);
    const core::color fill = tintChannels(FillColor, getAbsoluteColor());
    // Alpha is tested after tinting, so the colour as it would be drawn decides whether the draw
    // call is made.
    if (fill.getAlpha() != 0)
        drawFill(driver, fill);
    const core::color border = tintChannels(BorderColor, getAbsoluteColor());
    if (border.getAlpha() != 0)
        drawOutline(driver, border);
    // Reached even when both colours were skipped, because the world transform was set before
    // either test.
    resetWorldTransform(driver);
}

// The rectangle starts one unit inside the node's origin: x 1..W, y 1..H.
void GRectangleNode::drawFill(IVideoDriver* driver, core::color color) const {
    const f32 width = getBounds().x;
    const f32 height = getBounds().y;
    const SVertex2D vertices[kFillVertices] = {
        cornerVertex(1.f, 1.f, color),
        cornerVertex(width, 1.f, color),
        cornerVertex(width, height, color),
        cornerVertex(1.f, height, color),
    };
    // Without indices the vertices are taken in order; the fan makes the triangles 0, 1, 2 and 0,
    // 2, 3, so the corners must be listed around the rectangle.
    driver->drawVertexPrimitiveList(vertices,
                                    kFillVertices,
                                    nullptr,
                                    kFillTriangles,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::TriangleFan);
}

void GRectangleNode::drawOutline(IVideoDriver* driver, core::color color) const {
    const f32 width = getBounds().x;
    const f32 height = getBounds().y;
    // At normal scale the first line also covers the corner pixel that the
    // closing line leaves out.
    const f32 firstX = getAbsoluteTransform().getScale().x > kFullCornerMinScale ? 0.f : 1.f;
    // The fifth corner keeps x = 1 even when the first starts at 0. The closing line from (1,
    // height) therefore stays vertical instead of slanting towards x = 0.
    const SVertex2D vertices[kOutlineVertices] = {
        cornerVertex(firstX, 1.f, color),
        cornerVertex(width, 1.f, color),
        cornerVertex(width, height, color),
        cornerVertex(1.f, height, color),
        cornerVertex(1.f, 1.f, color),
    };
    driver->drawVertexPrimitiveList(vertices,
                                    kOutlineVertices,
                                    kOutlineIndices,
                                    kOutlineLines,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::Lines);
}

// --- Saving ---------------------------------------------------------------------

} // namespace qen
