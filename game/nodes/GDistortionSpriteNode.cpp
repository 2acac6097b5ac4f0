/*
 * Draws an atlas frame warped onto four free corners. Most setters only store a value and raise
 * dirty flags; render calls rebuildDirty, which redoes the flagged parts in the order mesh,
 * positions, texture coordinates. The mesh step fixes the vertex count that the other two index
 * by, so it has to come first. Positions come from mapping the frame's texture rectangle onto the
 * corners, while texture coordinates come from the same rectangle with its ends swapped for a
 * flip. Colour takes no flag and is written straight into the vertices.
 */
#include "game/nodes/GDistortionSpriteNode.h"

#include "core/properties/CProperties.h"
#include "game/nodes/GNodeDrawing.h"
#include "nodes/NodeProperties.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>

namespace qen {

namespace {

// In the order of ECorner, because the constructor copies them by index.
const core::vector2df kDefaultCorners[GQuadMapping::kCorners] = {
    {0.f, 0.f},
    {GDistortionSpriteNode::kDefaultSide, 0.f},
    {GDistortionSpriteNode::kDefaultSide, GDistortionSpriteNode::kDefaultSide},
    {0.f, GDistortionSpriteNode::kDefaultSide},
};

// Rounds halves up, then clamps: 4.5 gives 5, 2.2 gives 3 and 40 gives 15. The lower limit keeps
// the divisor in gridFraction at 2 or more, and the upper one keeps vertex numbers at 224 or less,
// well within the 16-bit indices.
f32 gridSide(f32 value) {
    const f32 rounded = std::floor(value + 0.5f);
    if (rounded < GDistortionSpriteNode::kMinGridSide)
        return GDistortionSpriteNode::kMinGridSide;
    if (rounded > GDistortionSpriteNode::kMaxGridSide)
        return GDistortionSpriteNode::kMaxGridSide;
    return rounded;
}

// The fraction of the way along a grid axis of `side` vertices.
f32 gridFraction(u32 index, f32 side) { return static_cast<f32>(index) / (side - 1.f); }

} // namespace

GDistortionSpriteNode::GDistortionSpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager), Material(makeSpriteMaterial()) {
    Material.textureLayers[0].wrapMode = ETW_CLAMP;
    // Has to agree with RenderBackSide, which starts false; setRenderBackSide keeps the two
    // opposite from then on.
    Material.backfaceCulling = true;
    for (u32 i = 0; i < GQuadMapping::kCorners; ++i)
        Corners[i] = kDefaultCorners[i];
}

IVideoTexture* GDistortionSpriteNode::getDriverTexture() const { return Frame ? Frame->getDriverTexture() : nullptr; }

// --- Attributes -----------------------------------------------------------------

void GDistortionSpriteNode::setAtlasTexture(AtlasTextureResource* frame) {
    // Runs for null too, so the old frame is dropped before the early return. Nothing is marked
    // dirty in that case, as there is no frame to place.
    Frame.share(frame);
    if (!frame)
        return;
    Material.textureLayers[0].texture = frame->getDriverTexture();
    // The new frame brings its own texture rectangle and trim offsets. Positions depend on both
    // and texture coordinates on the rectangle, but the strip's indices depend on neither.
    PositionsDirty = true;
    TexCoordsDirty = true;
}

void GDistortionSpriteNode::setGridSize(const core::vector2df& size) {
    GridSize = core::vector2df(gridSide(size.x), gridSide(size.y));
    // This flag alone is enough, since rebuildDirty follows a new mesh with positions and texture
    // coordinates.
    MeshDirty = true;
}

void GDistortionSpriteNode::setCorner(ECorner corner, const core::vector2df& point) {
    Corners[corner] = point;
    PositionsDirty = true;
}

void GDistortionSpriteNode::setUpperLeftPoint(const core::vector2df& point) { setCorner(ECC_UPPER_LEFT, point); }
void GDistortionSpriteNode::setUpperRightPoint(const core::vector2df& point) { setCorner(ECC_UPPER_RIGHT, point); }
void GDistortionSpriteNode::setLowerRightPoint(const core::vector2df& point) { setCorner(ECC_LOWER_RIGHT, point); }
void GDistortionSpriteNode::setLowerLeftPoint(const core::vector2df& point) { setCorner(ECC_LOWER_LEFT, point); }

void GDistortionSpriteNode::setFlipX(bool flip) {
    FlipX = flip;
    // A flip moves vertices as well, because the trimmed margins change sides in updatePositions.
    PositionsDirty = true;
    TexCoordsDirty = true;
}

void GDistortionSpriteNode::setFlipY(bool flip) {
    FlipY = flip;
    PositionsDirty = true;
    TexCoordsDirty = true;
}

void GDistortionSpriteNode::setPerspective(bool perspective) {
    Perspective = perspective;
    PositionsDirty = true;
}

void GDistortionSpriteNode::setRenderBackSide(bool render) {
    RenderBackSide = render;
    // Culling is material state, so no part of the grid needs rebuilding.
    Material.backfaceCulling = !render;
}

void GDistortionSpriteNode::resetCorners(bool reset) {
    // The property table can pass false like any other value, and that must leave the corners
    // alone.
    if (!reset)
        return;
    f32 width = kDefaultSide;
    f32 height = kDefaultSide;
    // A driver texture implies a frame, so Frame can be used inside without a test of its own. A
    // full size of 64 by 32 puts the lower right corner at (64, 32); without a texture the Bounds
    // stay as they are.
    if (getDriverTexture()) {
        const core::size2df full = Frame->getFullSize();
        width = full.Width;
        height = full.Height;
        setBounds(core::vector3df(width, height, kDefaultSide));
    }
    Corners[ECC_UPPER_LEFT] = core::vector2df(0.f, 0.f);
    Corners[ECC_UPPER_RIGHT] = core::vector2df(width, 0.f);
    Corners[ECC_LOWER_RIGHT] = core::vector2df(width, height);
    Corners[ECC_LOWER_LEFT] = core::vector2df(0.f, height);
    PositionsDirty = true;
}

void GDistortionSpriteNode::markAllDirty() {
    MeshDirty = true;
    PositionsDirty = true;
    TexCoordsDirty = true;
}

// --- The grid -------------------------------------------------------------------

bool GDistortionSpriteNode::hasFullGrid() const {
    const u32 columns = getColumns();
    const u32 rows = getRows();
    // GridSize changes at once but the vertices only at the next rebuild. Comparing the counts
    // stops the update passes from indexing an array that still has the old size.
    return columns >= 2 && rows >= 2 && Vertices.size() == columns * rows;
}

// One serpentine strip, band by band: right along even bands, left along
// odd ones. The index that ends each band repeats its last lower vertex, so
// the turn makes only degenerate triangles and every real triangle keeps
// the winding of the first cell's (lower left, upper left, lower right).
void GDistortionSpriteNode::buildMesh() {
    Vertices.clear();
    Indices.clear();
    const u32 columns = getColumns();
    const u32 rows = getRows();
    if (columns < 2 || rows < 2)
        return;
    SVertex2D vertex;
    // updateAbsoluteColor reaches only vertices that already exist, so new ones must start with
    // the current colour. Their places and texture coordinates are filled in by the passes that
    // follow.
    vertex.color = getAbsoluteColor();
    Vertices.setCapacity(columns * rows);
    for (u32 i = 0; i < columns * rows; ++i)
        Vertices.push_back(vertex);
    // Each band takes two indices per column and one for the turn: a 5 x 5 grid needs 4 * 11 = 44.
    Indices.setCapacity((rows - 1) * (2 * columns + 1));
    for (u32 band = 0; band + 1 < rows; ++band) {
        const u32 base = band * columns;
        const bool rightwards = band % 2 == 0;
        // For 3 x 3 vertices the first band gives 3 0 4 1 5 2 and the turn 5, the second 8 5 7 4 6
        // 3 and the turn 6. The turn makes a band's length odd, so the next band starts on the
        // other parity of the strip, which makes up for its reversed direction and keeps the
        // winding.
        for (u32 step = 0; step < columns; ++step) {
            const u32 column = rightwards ? step : columns - 1 - step;
            Indices.push_back(static_cast<u16>(base + columns + column));
            Indices.push_back(static_cast<u16>(base + column));
        }
        Indices.push_back(static_cast<u16>(rightwards ? base + 2 * columns - 1 : base + columns));
    }
}

void GDistortionSpriteNode::updateTexCoords() {
    if (!Frame || !Frame->getImageTexture() || !hasFullGrid())
        return;
    const core::rectf& uv = Frame->getUVRect();
    // Swapping the ends mirrors the picture while the vertices keep their order. With a rectangle
    // from 0.25 to 0.75 and 5 columns, column 1 gets 0.375, or 0.625 when flipped.
    const f32 left = FlipX ? uv.x2 : uv.x1;
    const f32 right = FlipX ? uv.x1 : uv.x2;
    const f32 top = FlipY ? uv.y2 : uv.y1;
    const f32 bottom = FlipY ? uv.y1 : uv.y2;
    const u32 columns = getColumns();
    for (u32 row = 0; row < getRows(); ++row)
        for (u32 column = 0; column < columns; ++column) {
            SVertex2D& vertex = Vertices[row * columns + column];
            vertex.u = left + (right - left) * gridFraction(column, GridSize.x);
            vertex.v = top + (bottom - top) * gridFraction(row, GridSize.y);
        }
}

// The source of the map is the frame's untrimmed extent in texture
// coordinates, so the trimmed pixels keep, inside the quadrilateral, the
// place they had in the source image; a flip mirrors that place with the
// picture.
void GDistortionSpriteNode::updatePositions() {
    const IVideoTexture* texture = getDriverTexture();
    if (!texture || !hasFullGrid())
        return;
    const core::size2du& size = texture->getSize();
    const f32 texelU = 1.f / static_cast<f32>(size.Width);
    const f32 texelV = 1.f / static_cast<f32>(size.Height);
    const core::rectf& uv = Frame->getUVRect();
    const core::vector2df& before = Frame->getOffsetBefore();
    const core::vector2df& after = Frame->getOffsetAfter();
    // Offsets are in texels, so they are scaled to texture coordinates: 16 texels of a texture 256
    // wide make 0.0625. With FlipX the first column shows the frame's right edge, so the margin
    // beside it must be the one trimmed on the right.
    const f32 leftMargin = (FlipX ? after.x : before.x) * texelU;
    const f32 rightMargin = (FlipX ? before.x : after.x) * texelU;
    const f32 topMargin = (FlipY ? after.y : before.y) * texelV;
    const f32 bottomMargin = (FlipY ? before.y : after.y) * texelV;
    // Widening the source by the margins sets the kept pixels inside the corners. With 16 texels
    // trimmed on the left and 128 kept, the first column lands 16/144, or a ninth, of the way
    // across an upright rectangle.
    const core::vector2df source[GQuadMapping::kCorners] = {
        {uv.x1 - leftMargin, uv.y1 - topMargin},
        {uv.x2 + rightMargin, uv.y1 - topMargin},
        {uv.x2 + rightMargin, uv.y2 + bottomMargin},
        {uv.x1 - leftMargin, uv.y2 + bottomMargin},
    };
    const GQuadMapping::EKind kind = Perspective ? GQuadMapping::EQK_PERSPECTIVE : GQuadMapping::EQK_BILINEAR;
    // A degenerate quadrilateral keeps this node's last map of the kind;
    // without one the grid stays where it was.
    if (!Mapping.solve(kind, source, Corners) && !Mapping.isSolved(kind))
        return;
    const u32 columns = getColumns();
    for (u32 row = 0; row < getRows(); ++row) {
        const f32 v = uv.y1 + (uv.y2 - uv.y1) * gridFraction(row, GridSize.y);
        for (u32 column = 0; column < columns; ++column) {
            // Runs from x1 to x2 even under a flip. The mirroring is done by updateTexCoords, and
            // reversing the places here too would cancel it.
            const f32 u = uv.x1 + (uv.x2 - uv.x1) * gridFraction(column, GridSize.x);
            const core::vector2df point = Mapping.map(kind, u, v);
            SVertex2D& vertex = Vertices[row * columns + column];
            vertex.x = point.x;
            vertex.y = point.y;
            vertex.z = 0.f;
        }
    }
}

void GDistortionSpriteNode::rebuildDirty() {
    if (MeshDirty) {
        // buildMesh replaces the vertices, so both passes must run after it even if their own
        // flags are down.
        buildMesh();
        updatePositions();
        updateTexCoords();
        MeshDirty = PositionsDirty = TexCoordsDirty = false;
        return;
    }
    if (PositionsDirty) {
        updatePositions();
        PositionsDirty = false;
    }
    if (TexCoordsDirty) {
        updateTexCoords();
        TexCoordsDirty = false;
    }
}

// --- Drawing --------------------------------------------------------------------

void GDistortionSpriteNode::collectRenderItems(RenderList& list) {
    IVideoTexture* texture = getDriverTexture();
    collectItemAndChildren(list, texture, texture != nullptr);
}

void GDistortionSpriteNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    // Must come before the size test, because the first draw finds the index array still empty.
    rebuildDirty();
    if (Indices.size() < 3)
        return;
    // The frame's image texture gets a new driver texture with a new
    // driver; the material must never name the released one.
    Material.textureLayers[0].texture = getDriverTexture();
    beginSelfDrawing(driver, Material);
    setNodeWorldTransform(driver, *this);
    // A strip of n indices holds n - 2 triangles, so 44 indices draw 42. The size test above keeps
    // this unsigned subtraction from wrapping.
    driver->drawVertexPrimitiveList(Vertices.pointer(),
                                    Vertices.size(),
                                    Indices.pointer(),
                                    Indices.size() - 2,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::TriangleStrip);
    // Keeps later draws from inheriting this node's transform.
    resetWorldTransform(driver);
}

void GDistortionSpriteNode::updateAbsoluteColor() {
    // The base class goes first, so that the loop copies the new absolute colour and not the
    // previous one.
    BaseNode::updateAbsoluteColor();
    for (SVertex2D& vertex : Vertices)
        vertex.color = getAbsoluteColor();
}

bool GDistortionSpriteNode::isHitAt(const core::vector2df& point) const {
    if (!isVisible() || !Frame || !canBeHit() || getTintColor().getAlpha() < kHitAlphaThreshold)
        return false;
    core::vector2df local;
    if (!absoluteToLocal(point, local))
        return false;
    const f32 x = local.x;
    const f32 y = local.y;
    bool inside = false;
    // j trails i by one corner and starts at the last, so the closing edge is tested too.
    for (u32 i = 0, j = GQuadMapping::kCorners - 1; i < GQuadMapping::kCorners; j = i++) {
        const core::vector2df& a = Corners[i];
        const core::vector2df& b = Corners[j];
        // Counts edges crossed by a ray to the right. The first test passes only if the ends lie
        // on different sides of y, so the division never meets a level edge. In the default
        // square, (50, 50) crosses just the right edge and is inside, while (-10, 50) crosses two
        // and is outside.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// --- Saving ---------------------------------------------------------------------

void GDistortionSpriteNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (FlipX)
        out.setBool("FlipX", true);
    if (FlipY)
        out.setBool("FlipY", true);
    if (Material.additiveBlending)
        out.setBool("AdditiveBlending", true);
    if (Frame)
        writeAtlasTexture(out, "AtlasTexture", Frame.get());
    if (GridSize.x != kDefaultGridSide || GridSize.y != kDefaultGridSide)
        out.setVector2d("GridSize", GridSize);
    // Unlike the values around them, the corners are written even when they equal the defaults.
    out.setVector2d("UpperLeftPoint", Corners[ECC_UPPER_LEFT]);
    out.setVector2d("UpperRightPoint", Corners[ECC_UPPER_RIGHT]);
    out.setVector2d("LowerLeftPoint", Corners[ECC_LOWER_LEFT]);
    out.setVector2d("LowerRightPoint", Corners[ECC_LOWER_RIGHT]);
    if (Perspective)
        out.setBool("Perspective", true);
    if (RenderBackSide)
        out.setBool("RenderBackSide", true);
}

void GDistortionSpriteNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    // The rows in table order, without "ShowGrid" and "Reset", which files
    // never hold.
    static const c8* const kReadRows[] = {
        "FlipX",
        "FlipY",
        "AdditiveBlending",
        "AtlasTexture",
        "GridSize",
        "UpperLeftPoint",
        "UpperRightPoint",
        "LowerLeftPoint",
        "LowerRightPoint",
        "Perspective",
        "RenderBackSide",
    };
    // A name missing from the file leaves its member alone, which fits writeProperties leaving out
    // defaults. Setting the frame does not touch the corners, so saved corners hold whatever the
    // order.
    for (const c8* name : kReadRows)
        if (in.indexOf(name) >= 0)
            setPropertyByName(name, in.get(name));
}

void GDistortionSpriteNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const GDistortionSpriteNode* other = nodeCast<GDistortionSpriteNode>(source);
    // A source of another type has still passed on its BaseNode values by this point.
    if (!other || other == this)
        return;
    setGridSize(other->GridSize);
    Perspective = other->Perspective;
    // Goes through the setter so that the material's culling follows the flag.
    setRenderBackSide(other->RenderBackSide);
    ShowGrid = other->ShowGrid;
    for (u32 i = 0; i < GQuadMapping::kCorners; ++i)
        Corners[i] = other->Corners[i];
    FlipX = other->FlipX;
    FlipY = other->FlipY;
    Material.additiveBlending = other->Material.additiveBlending;
    setAtlasTexture(other->Frame.get());
    // Several members above were assigned without their setters, and setAtlasTexture marks nothing
    // for a null frame, so the flags are raised here for the whole copy.
    markAllDirty();
}

} // namespace qen
