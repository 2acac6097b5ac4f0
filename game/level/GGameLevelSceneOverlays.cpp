// The level's developer overlays: the walk-cost map with the grid and the
// road offsets, and the objects' arrival points, footprints and boxes.

#include "device/events/CEventKeyInput.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/GWGridNode.h"
#include "game/nodes/GNodeDrawing.h"
#include "video/IVideoDriver.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"

#include <vector>

namespace qen {

namespace {

constexpr u32 kCostOverlayKey = 112;   // F1
constexpr u32 kBoundsOverlayKey = 115; // F4
constexpr f32 kOverlayDepth = 10000.f;
constexpr s32 kCircleCorners = 10;
constexpr f32 kOffsetCircleRadius = 2.f;
constexpr f32 kPointCircleRadius = 6.f;
// Colours pack alpha, red, green and blue from the high byte down, so 0x80FFFFFF is white at about
// half opacity.
const core::color kGridLineColor(0x80FFFFFFu);
const core::color kCellCentreColor(0xFFFF0000u);
const core::color kRoadPointColor(0xFF0000FFu);
const core::color kArrivalColor(0xFF00FFFFu);
const core::color kFootprintColor(0xFF800000u);
const core::color kBoxColor(0xFF00FF00u);

SVertex2D vertexAt(const core::vector2df& point, core::color color) {
    SVertex2D vertex;
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.color = color;
    return vertex;
}

// A point of the layer's space in window units.
core::vector2df throughMatrix(const core::matrix4& m, const core::vector2df& point) {
    // Elements 0 and 1 carry the x axis, 4 and 5 the y axis, 12 and 13 the translation; depth
    // counts as zero and there is no perspective divide. With a scale of 2 and a translation of
    // (100, 50), the point (10, 20) lands on (120, 90).
    return core::vector2df(m[0] * point.x + m[4] * point.y + m[12], m[1] * point.x + m[5] * point.y + m[13]);
}

// The casts cut towards zero and do not round: 12.9 becomes 12 and -0.5 becomes 0.
core::vector2di whole(const core::vector2df& point) {
    return core::vector2di(static_cast<s32>(point.x), static_cast<s32>(point.y));
}

// Takes the vertices in pairs, each pair a separate segment, so callers must push both ends
// together. There are no indices, and the primitive count is half the vertex count: 22 vertices
// make 11 lines.
void drawLines(IVideoDriver* driver, const std::vector<SVertex2D>& vertices) {
    if (vertices.size() < 2)
        return;
    driver->drawVertexPrimitiveList(vertices.data(),
                                    static_cast<u32>(vertices.size()),
                                    nullptr,
                                    static_cast<u32>(vertices.size() / 2),
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::Lines);
}

} // namespace

// The base class sees the key first, and a key it handles never reaches the overlays. Developer
// mode gates the switching here, not the drawing, which looks at the two flags alone.
bool GGameLevelScene::onKeyUp(CEventKeyInputUp* event) {
    if (SceneNode::onKeyUp(event))
        return true;
    if (!DeveloperMode || !event)
        return false;
    if (event->keyCode == kCostOverlayKey) {
        ShowCostOverlay = !ShowCostOverlay;
        return true;
    }
    if (event->keyCode == kBoundsOverlayKey) {
        ShowBoundsOverlay = !ShowBoundsOverlay;
        return true;
    }
    return false;
}

// The children's items are collected first, then the level adds itself as one more item, which
// brings the overlays to render. With clipped children no item is added, because render then
// leaves the whole drawing to the base class.
void GGameLevelScene::collectRenderItems(RenderList& list) {
    SceneNode::collectRenderItems(list);
    if (isVisible() && !areChildrenClipped() && (ShowCostOverlay || ShowBoundsOverlay))
        list.push_back({this, nullptr, kOverlayDepth});
}

void GGameLevelScene::render(IVideoDriver* driver) {
    if (areChildrenClipped()) {
        SceneNode::render(driver);
        return;
    }
    if (!driver)
        return;
    // Both overlays draw with this outline material, so it has to be set up before either of them
    // runs.
    beginSelfDrawing(driver, makeOutlineMaterial());
    if (ShowCostOverlay && Grid)
        drawCostOverlay(driver);
    if (ShowBoundsOverlay && SceneLayer != this)
        drawBoundsOverlay(driver);
    resetWorldTransform(driver);
}

// Works in two spaces. Cells and grid lines stay in layer coordinates and rely on the world
// transform, while the road offsets are converted to window units by hand, so they must come after
// the transform is reset.
void GGameLevelScene::drawCostOverlay(IVideoDriver* driver) const {
    const s32 columns = Grid->getColumns();
    const s32 rows = Grid->getRows();
    const core::vector2df& size = Grid->getCellSize();
    const f32 skew = Grid->getSkew();
    const core::vector3df& origin = Grid->getPosition();
    // Each row is shifted right by the skew. With origin (100, 50), cells of 40 by 30 and a skew
    // of 10, corner(2, 3) is (100 + 80 + 30, 50 + 90) = (210, 140). Passing the column or row
    // count itself gives the far edge.
    auto corner = [&](s32 c, s32 r) {
        return core::vector2df(origin.x + static_cast<f32>(c) * size.x + static_cast<f32>(r) * skew,
                               origin.y + static_cast<f32>(r) * size.y);
    };
    setNodeWorldTransform(driver, *SceneLayer);

    // Each cell red, opaque on the road and clear where blocked.
    std::vector<SVertex2D> cells;
    cells.reserve(static_cast<size_t>(columns * rows) * 6);
    for (s32 r = 0; r < rows; ++r) {
        for (s32 c = 0; c < columns; ++c) {
            // Alpha is 255 minus the cost, which must lie within 0 to 255: cost 0 gives
            // 0xFFFF0000, cost 155 gives alpha 100, cost 255 gives alpha 0. The cast to unsigned
            // comes before the shift, so alpha can fill the top bit.
            const core::color color(static_cast<u32>(255 - PathFinder.getCost(c, r)) << 24 | 0x00FF0000u);
            const core::vector2df topLeft = corner(c, r);
            // A cell is an upright rectangle: the skew moves whole rows and does not slant the
            // sides, so the lower corners reuse the x of the upper ones.
            const core::vector2df bottomLeft(topLeft.x, topLeft.y + size.y);
            const core::vector2df topRight(topLeft.x + size.x, topLeft.y);
            const core::vector2df bottomRight(topRight.x, bottomLeft.y);
            // Two triangles share the diagonal from top left to bottom right. These six vertices
            // per cell are what the reserve above and the division by 3 below count on.
            for (const core::vector2df& point : {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft})
                cells.push_back(vertexAt(point, color));
        }
    }
    if (!cells.empty())
        driver->drawVertexPrimitiveList(cells.data(),
                                        static_cast<u32>(cells.size()),
                                        nullptr,
                                        static_cast<u32>(cells.size() / 3),
                                        VertexType::Vertex2D,
                                        IndexWidth::Bits16,
                                        PrimitiveType::Triangles);

    // The row boundaries and the sheared column boundaries.
    std::vector<SVertex2D> lines;
    // Both ends are included, since a grid of 2 rows has 3 row boundaries.
    for (s32 r = 0; r <= rows; ++r) {
        lines.push_back(vertexAt(corner(0, r), kGridLineColor));
        lines.push_back(vertexAt(corner(columns, r), kGridLineColor));
    }
    for (s32 r = 0; r < rows; ++r) {
        for (s32 c = 0; c <= columns; ++c) {
            lines.push_back(vertexAt(corner(c, r), kGridLineColor));
            // The line drops straight down by one cell height, matching the filled rectangles, so
            // with a skew the column boundaries step sideways from row to row.
            lines.push_back(vertexAt(core::vector2df(corner(c, r).x, corner(c, r).y + size.y), kGridLineColor));
        }
    }
    drawLines(driver, lines);
    // The points below already pass through the layer's matrix; without this reset it would apply
    // to them twice.
    resetWorldTransform(driver);

    // Each road offset from its cell centre to the road point.
    const core::matrix4& toWindow = SceneLayer->getAbsoluteTransform();
    for (s32 r = 0; r < rows; ++r) {
        for (s32 c = 0; c < columns; ++c) {
            const SCellOffset offset = Grid->getCellOffset(c, r);
            // One nonzero component is enough for a marker: (0, 3) is drawn, (0, 0) is skipped.
            if (offset.dx == 0 && offset.dy == 0)
                continue;
            const core::vector2df centre = throughMatrix(toWindow, Grid->cellCentre(c, r));
            const core::vector2df road = throughMatrix(toWindow, Grid->roadPoint(c, r));
            driver->drawLine2D(whole(centre), whole(road), kCellCentreColor);
            driver->drawPolygon2D(centre, kOffsetCircleRadius, kCellCentreColor, kCircleCorners);
            driver->drawPolygon2D(road, kOffsetCircleRadius, kRoadPointColor, kCircleCorners);
        }
    }
}

// Draws in window units throughout, so it needs no world transform. Arrival points are asked for a
// single worker type, and objects that are not walk sites are passed over.
void GGameLevelScene::drawBoundsOverlay(IVideoDriver* driver) const {
    const core::matrix4& toWindow = SceneLayer->getAbsoluteTransform();
    const SNameId worker = GameNameConstants::Worker1;
    for (const GObjectNode* object : AllObjects) {
        const IWalkSite* site = walkSiteOf(object);
        if (!site)
            continue;
        const bool onRoad = object->isOfType(ELT_ON_ROAD_LOCATION);
        const s32 arrivals = site->getArrivalPointCount(worker);
        for (s32 i = 0; i < arrivals; ++i) {
            const core::vector2df arrival = throughMatrix(toWindow, site->getWorkerArrivalPoint(worker, i));
            driver->drawPolygon2D(arrival, kPointCircleRadius, kArrivalColor, kCircleCorners);
            // On-road locations show their footprint points, drawn after this loop, in place of a
            // box.
            if (onRoad)
                continue;
            // The object's box from its position, its look's size when it has one.
            const core::vector3df& position = object->getPosition();
            const BaseNode* look = object->getTemplateRoot();
            const core::vector3df size = look ? look->getBounds() : object->getBounds();
            const core::vector2df a = throughMatrix(toWindow, core::vector2df(position.x, position.y));
            const core::vector2df b =
                throughMatrix(toWindow, core::vector2df(position.x + size.x, position.y + size.y));
            // Only two opposite corners go through the matrix; the other two mix their
            // coordinates, so the box stays parallel to the window's edges.
            driver->drawLine2D(whole(a), whole(core::vector2df(b.x, a.y)), kBoxColor);
            driver->drawLine2D(whole(core::vector2df(b.x, a.y)), whole(b), kBoxColor);
            driver->drawLine2D(whole(b), whole(core::vector2df(a.x, b.y)), kBoxColor);
            driver->drawLine2D(whole(core::vector2df(a.x, b.y)), whole(a), kBoxColor);
        }
        if (onRoad)
            for (const core::vector2df& point : site->getFootprintPoints())
                driver->drawPolygon2D(
                    throughMatrix(toWindow, point), kPointCircleRadius, kFootprintColor, kCircleCorners);
    }
}

} // namespace qen
