/*
 * Keeps a closed outline in the node's local space, draws it as a line loop with optional markers
 * on its corners, and tests points against it. New points, given directly or parsed from saved
 * text, pass through setVertices, which rebuilds the bounding box that the hit test relies on for
 * its early rejection. Vertex colours follow the node's absolute colour and are rewritten whenever
 * that is updated. Thinning the outline is a separate step that works on the stored vertices in
 * place.
 */
#include "nodes/PolygonNode.h"

#include "core/math/Rounding.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qen {

namespace {

constexpr c8 kPointSeparator = ',';
constexpr c8 kCoordinateSeparator = ';';
constexpr u32 kCoordinatesPerPoint = 2;
// Factor turning a product of two 8-bit channels back into one channel.
constexpr f32 kChannelProductScale = 0.003921569f;

// The nearest integer of a saved coordinate, kept within 32 bits.
s32 roundCoordinate(f32 value) { return core::saturatingTruncate(std::floor(static_cast<f64>(value) + 0.5)); }

f32 distance(const SVertex2D& a, const SVertex2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

u32 modulateChannel(u32 own, u32 other) {
    return static_cast<u32>(static_cast<f32>(own) * static_cast<f32>(other) * kChannelProductScale);
}

} // namespace

core::color PolygonNode::vertexColor() const {
    const core::color absolute = getAbsoluteColor();
    return core::color(modulateChannel(FillColor.getAlpha(), absolute.getAlpha()),
                       modulateChannel(FillColor.getRed(), absolute.getRed()),
                       modulateChannel(FillColor.getGreen(), absolute.getGreen()),
                       modulateChannel(FillColor.getBlue(), absolute.getBlue()));
}

void PolygonNode::setVertices(const core::array<core::vector2df>& points) {
    Vertices.set_used(0);
    Vertices.setCapacity(points.size());
    for (const core::vector2df& point : points) {
        SVertex2D vertex;
        vertex.x = point.x;
        vertex.y = point.y;
        // The plain fill colour stands here until updateAbsoluteColor replaces it with the product
        // of fill and absolute colour.
        vertex.color = FillColor;
        Vertices.push_back(vertex);
    }
    updateBoundingBox();
}

// The first vertex seeds the box, since growing it from zero would pull the origin in: (10, 10)
// and (20, 30) give 10, 10, 20, 30. Without vertices the box stays all zero.
void PolygonNode::updateBoundingBox() {
    BoundingBox = core::rectf(0.f, 0.f, 0.f, 0.f);
    for (u32 i = 0; i < Vertices.size(); ++i) {
        const SVertex2D& v = Vertices[i];
        if (i == 0) {
            BoundingBox = core::rectf(v.x, v.y, v.x, v.y);
            continue;
        }
        BoundingBox.x1 = std::min(BoundingBox.x1, v.x);
        BoundingBox.y1 = std::min(BoundingBox.y1, v.y);
        BoundingBox.x2 = std::max(BoundingBox.x2, v.x);
        BoundingBox.y2 = std::max(BoundingBox.y2, v.y);
    }
}

// Coordinates are saved as whole numbers with halves going up, so fractions are lost: (1.6, 2.5)
// and (-2.5, 4) become "2;3,-2;4".
core::stringc PolygonNode::getVerticesText() const {
    core::stringc text;
    for (u32 i = 0; i < Vertices.size(); ++i) {
        if (i > 0)
            text.append(kPointSeparator);
        text.append(roundCoordinate(Vertices[i].x));
        text.append(kCoordinateSeparator);
        text.append(roundCoordinate(Vertices[i].y));
    }
    return text;
}

// Each pass takes the piece up to the next comma or the end of the text, so two commas make three
// points. The old outline is replaced only after the whole text has been read.
void PolygonNode::setVerticesText(const core::stringc& text) {
    core::array<core::vector2df> points;
    const c8* piece = text.c_str();
    while (true) {
        const c8* end = piece;
        while (*end != 0 && *end != kPointSeparator)
            ++end;
        const core::stringc part(piece, static_cast<s32>(end - piece));
        f32 coordinates[kCoordinatesPerPoint];
        core::readNumberList(part.c_str(), coordinates, kCoordinatesPerPoint);
        points.push_back(core::vector2df(coordinates[0], coordinates[1]));
        if (*end == 0)
            break;
        piece = end + 1;
    }
    setVertices(points);
}

// Acts as a command rather than a stored setting: true thins the outline once, false does nothing.
void PolygonNode::setOptimizePolygon(bool optimize) {
    if (optimize)
        this->optimize(OptimizationTolerance);
}

bool PolygonNode::containsPoint(const core::vector2df& point) const {
    const u32 count = Vertices.size();
    if (count < kMinimumVertices)
        return false;
    // Cheap rejection before the edge walk; it needs a box that encloses every vertex.
    if (point.x < BoundingBox.x1 || point.x > BoundingBox.x2 || point.y < BoundingBox.y1 || point.y > BoundingBox.y2)
        return false;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is tested too. Each edge
    // crossing the row to the right of the point flips the result, and an odd number means inside.
    // In a square from 0 to 10, (5, 5) has only the edge at x = 10 on its right. The row
    // comparison counts a vertex lying on the row for one side only, and it rules out a zero
    // divisor, because edges with equal y never pass it.
    for (u32 i = 0, j = count - 1; i < count; j = i++) {
        const SVertex2D& a = Vertices[i];
        const SVertex2D& b = Vertices[j];
        // The edge crosses the point's row; where, on the left of the point?
        if ((point.y < b.y) != (point.y < a.y) && point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Drops a vertex when going through it is less than `tolerance` longer than going straight past
// it. For (0, 0), (5, 0), (10, 0) the detour is 5 + 5 - 10 = 0, so any positive tolerance removes
// the middle one. Indices wrap around the closed outline, and removal stops at kMinimumVertices.
// The bounding box is left alone and still encloses what remains.
void PolygonNode::optimize(f32 tolerance) {
    u32 count = Vertices.size();
    u32 a = 0;
    while (a < count && count > kMinimumVertices) {
        const u32 b = (a + 1) % count;
        const u32 c = (a + 2) % count;
        const f32 detour = distance(Vertices[a], Vertices[b]) + distance(Vertices[b], Vertices[c]) -
                           distance(Vertices[a], Vertices[c]);
        if (detour < tolerance) {
            Vertices.erase(b);
            --count;
            // The triple before the removed vertex meets its new neighbour.
            a = a > 0 ? a - 1 : 0;
        } else {
            ++a;
        }
    }
}

// --- Drawing and hits -------------------------------------------------------------

void PolygonNode::collectRenderItems(RenderList& list) { collectItemAndChildren(list, nullptr, true); }

void PolygonNode::render(IVideoDriver* driver) {
    // This return covers the corner markers as well, so ShowVertices has no effect while
    // VisibleInGame is off.
    if (!driver || !isVisible() || !VisibleInGame || Vertices.empty())
        return;
    // Quads batched earlier have to reach the driver first, or they would be drawn over this
    // outline.
    driver->getQuadBatch()->flushNow();
    const core::matrix4& absolute = getAbsoluteTransform();
    core::matrix4 world = absolute;
    // Drops the depth part of the translation, so the outline is drawn at depth zero.
    world[14] = 0.f;
    driver->setTransform(TransformState::World, world);
    driver->setMaterial(Material);
    driver->setRenderMode2D();
    const u32 count = Vertices.size();
    driver->drawVertexPrimitiveList(Vertices.const_pointer(),
                                    count,
                                    nullptr,
                                    count,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::LineLoop);
    // Edge i runs from vertex i to the next one, the last edge back to vertex 0. A negative index
    // selects none, and the upper check covers an index left over from a longer outline.
    if (SelectedEdge >= 0 && static_cast<u32>(SelectedEdge) < count) {
        const SVertex2D& from = Vertices[static_cast<u32>(SelectedEdge)];
        const SVertex2D& to = Vertices[(static_cast<u32>(SelectedEdge) + 1) % count];
        driver->drawLine2D(core::vector2di(roundCoordinate(from.x), roundCoordinate(from.y)),
                           core::vector2di(roundCoordinate(to.x), roundCoordinate(to.y)),
                           SelectedEdgeColor);
    }
    // The marker centres below are already in absolute coordinates; with the node's transform
    // still set they would be moved twice.
    driver->setTransform(TransformState::World, core::matrix4());

    if (!ShowVertices && MarkerSwitch == 0)
        return;
    for (u32 i = 0; i < count; ++i) {
        const SVertex2D& v = Vertices[i];
        // Applies the 2D part of the absolute matrix by hand: with a pure translation of (100,
        // 50), vertex (3, 4) lands at (103, 54).
        const core::vector2df centre(absolute[0] * v.x + absolute[4] * v.y + absolute[12],
                                     absolute[1] * v.x + absolute[5] * v.y + absolute[13]);
        const bool selected = static_cast<s32>(i) == SelectedVertex;
        driver->drawPolygon2D(centre, kMarkerRadius, selected ? SelectedMarkerColor : MarkerColor, kMarkerCorners);
    }
}

bool PolygonNode::isHitAt(const core::vector2df& point) const {
    if (!isVisible())
        return false;
    core::vector2df local;
    // The vertices are local, so the point is brought into that space first; if that fails, there
    // is no hit. VisibleInGame is not consulted, so an outline that is not drawn can still be hit.
    return absoluteToLocal(point, local) && containsPoint(local);
}

void PolygonNode::updateAbsoluteColor() {
    // The base call comes first because vertexColor reads the absolute colour it brings up to
    // date.
    BaseNode::updateAbsoluteColor();
    const core::color color = vertexColor();
    for (SVertex2D& vertex : Vertices)
        vertex.color = color;
}

// --- Copying, saving, loading -------------------------------------------------------

void PolygonNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const PolygonNode* other = nodeCast<PolygonNode>(source);
    // A source of another node type has still passed on its base values by now; only the polygon's
    // own part is skipped.
    if (!other)
        return;
    Vertices = other->Vertices;
    // Copied along with the vertices it was computed from, so no rebuild is needed.
    BoundingBox = other->BoundingBox;
    VisibleInGame = other->VisibleInGame;
    ShowVertices = other->ShowVertices;
    AutoAdjust = other->AutoAdjust;
}

void PolygonNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (VisibleInGame)
        out.setBool("VisibleInGame", true);
    if (ShowVertices)
        out.setBool("ShowVertices", true);
    if (AutoAdjust)
        out.setBool("AutoAdjust", true);
    if (!Vertices.empty())
        out.setString("Vertices", getVerticesText());
}

void PolygonNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    readPresent(in, "VisibleInGame", VisibleInGame);
    readPresent(in, "ShowVertices", ShowVertices);
    readPresent(in, "AutoAdjust", AutoAdjust);
    const IPropertyData* vertices = nullptr;
    // Loading goes through setVertices in the end, which also rebuilds the bounding box.
    if (findPresent(in, "Vertices", vertices))
        setVerticesText(propertyValueToString(vertices));
}

} // namespace qen
