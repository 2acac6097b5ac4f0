/*
 * Draws one quad textured with a main and a secondary image combined by a blend material. Changes
 * to frames, stretch modes or the transform lead to updateQuad, which stores corners already
 * transformed and texture coordinates for both layers; the vertex colours are refreshed
 * separately. Drawing then only renews the material's textures and submits the stored quad. Hit
 * testing works back from a point to a pixel of the main image. The layout needs driver textures
 * in both layers and otherwise leaves the quad as it was.
 */
#include "game/nodes/GMultiTexturedSpriteNode.h"

#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "game/nodes/GNodeDrawing.h"
#include "nodes/NodeProperties.h"
#include "video/CQuadBatch2D.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>
#include <utility>

namespace qen {

namespace {

// Stretch modes are cut to their low four bits, so 17 is stored as 1. A value that matches no
// handled case is laid out at natural size.
constexpr s32 kStretchBits = 0xF;
constexpr s32 kLastWrapMode = ETW_MIRRORED_REPEAT;
constexpr s32 kDefaultWrapMode = ETW_CLAMP;
constexpr u32 kQuadTriangles = 2;
constexpr u32 kClipPlanes = 4;

// The material of each blend type, by EBlendType.
const s32 kBlendMaterials[] = {
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR2,
};

// One axis of the main frame's quad: where its pixels lie in node units
// and the texture coordinates they span.
struct SAxis {
    f32 low = 0.f;
    f32 high = 0.f;
    // These belong to the low and high ends before any flip; updateQuad exchanges them afterwards.
    f32 t0 = 0.f;
    f32 t1 = 0.f;
};

// What one axis is laid out from: the mode, the leading margin (after the
// flip), the trailing margin of the unflipped frame, the trimmed image
// length in pixels, the node's length and the frame's texture span.
struct SAxisInput {
    s32 mode;
    f32 lead;
    f32 trail;
    f32 length;
    f32 bound;
    f32 t0;
    f32 t1;
    bool repeats;
};

// `fitBound` is set to the image length in the mode where the node follows
// the image, and left alone otherwise.
SAxis layoutAxis(const SAxisInput& in, f32& fitBound) {
    // Starts from the natural layout, one node unit per pixel after the leading margin: a lead of
    // 4 and a length of 20 cover 4 to 24.
    SAxis axis{in.lead, in.lead + in.length, in.t0, in.t1};
    const f32 span = in.t1 - in.t0;
    switch (in.mode) {
    // The margins keep their size and the image takes the rest: a lead of 4 and a trail of 6 in a
    // node of 100 cover 4 to 94. For a repeating frame without margins, a node of 256 and an image
    // of 64 give an end coordinate of 4, so four copies.
    case GMultiTexturedSpriteNode::ES_SCALED:
        axis.high = in.bound - in.trail;
        // A frame covering its whole texture repeats across the node.
        if (in.repeats && in.t0 == 0.f && in.t1 == 1.f)
            axis.t1 = in.bound / in.length;
        break;
    case GMultiTexturedSpriteNode::ES_BOUNDS_FOLLOW_IMAGE:
        // Reports the trimmed length without the margins, and the caller resizes the node to it.
        // The quad itself keeps the natural layout.
        fitBound = in.length;
        break;
    case GMultiTexturedSpriteNode::ES_CROPPED:
        // Cutting the quad cuts the texture span in the same proportion, so the visible pixels
        // keep their scale. With a length of 50, a low end of -10 and coordinates 0 to 1, the
        // start moves to 0.2. If the node ends 10 units before the image, the end moves to 0.8.
        // The span is taken before either cut, so both are measured against the full image.
        if (axis.low < 0.f) {
            axis.t0 += -axis.low / in.length * span;
            axis.low = 0.f;
        }
        if (axis.high > in.bound) {
            axis.t1 -= (axis.high - in.bound) / in.length * span;
            axis.high = in.bound;
        }
        break;
    default:
        break;
    }
    return axis;
}

// Applies the planar part of the transform, with the translation in m[12] and m[13]. The vertex z
// is not written; it keeps the value set in the constructor.
void placeVertex(SVertex2DTwoCoords& vertex, const core::matrix4& m, f32 x, f32 y) {
    vertex.x = x * m[0] + y * m[4] + m[12];
    vertex.y = x * m[1] + y * m[5] + m[13];
}

} // namespace

GMultiTexturedSpriteNode::GMultiTexturedSpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager), Material(makeSpriteMaterial()) {
    Material.materialType = materialTypeFor(EBT_MODULATE);
    Material.layerCount = kLayerCount;
    Material.backfaceCulling = true;
    for (u32 i = 0; i < kLayerCount; ++i) {
        SMaterialLayer& layer = Material.textureLayers[i];
        layer.wrapMode = kDefaultWrapMode;
        layer.bilinearFilter = true;
        layer.trilinearFilter = false;
        layer.anisotropicFilter = 0;
    }
    // Set once here because the later layout writes x and y only.
    for (SVertex2DTwoCoords& vertex : Quad)
        vertex.z = 1.f;
}

s32 GMultiTexturedSpriteNode::materialTypeFor(s32 blend) {
    // The range check comes before the lookup, so a blend type outside the table uses the modulate
    // entry instead of reading past the array.
    const s32 type = kBlendMaterials[blend >= EBT_MODULATE && blend <= EBT_MODULATE2 ? blend : EBT_MODULATE];
    if (hasOpenGLMaterialRenderer(type))
        return type;
    const s32 fallback = kBlendMaterials[EBT_MODULATE];
    core::log(core::ELL_WARNING,
              "GMultiTexturedSpriteNode: blend type %d needs the material %s, which the OpenGL driver cannot draw; "
              "drawing with %s instead.",
              blend,
              getBuiltInMaterialTypeName(type),
              getBuiltInMaterialTypeName(fallback));
    return fallback;
}

IVideoTexture* GMultiTexturedSpriteNode::getDriverTexture(u32 layer) const {
    // The layer index is not checked here; callers must pass one below kLayerCount.
    const AtlasTextureResource* frame = Layers[layer].frame.get();
    return frame ? frame->getDriverTexture() : nullptr;
}

// --- Attributes -----------------------------------------------------------------

void GMultiTexturedSpriteNode::setLayerFrame(u32 layer, AtlasTextureResource* frame) {
    if (layer >= kLayerCount)
        return;
    Layers[layer].frame.share(frame);
    // Removing a frame skips the layout, which could not run without it. The old texture stays in
    // the material only until drawQuad refreshes both layers.
    if (!frame)
        return;
    Material.textureLayers[layer].texture = frame->getDriverTexture();
    updateQuad();
}

AtlasTextureResource* GMultiTexturedSpriteNode::getLayerFrame(u32 layer) const {
    return layer < kLayerCount ? Layers[layer].frame.get() : nullptr;
}

void GMultiTexturedSpriteNode::setBlendType(s32 blend) {
    // The requested type is remembered even if materialTypeFor falls back to another material, so
    // saving and copying keep the request and not the substitute.
    BlendType = blend >= EBT_MODULATE && blend <= EBT_MODULATE2 ? blend : EBT_MODULATE;
    Material.materialType = materialTypeFor(BlendType);
}

void GMultiTexturedSpriteNode::setMainImageStretchX(s32 mode) {
    // In the mode that follows the image, the layout below can change the Bounds at once.
    StretchX = mode & kStretchBits;
    updateQuad();
}

void GMultiTexturedSpriteNode::setMainImageStretchY(s32 mode) {
    StretchY = mode & kStretchBits;
    updateQuad();
}

void GMultiTexturedSpriteNode::setWrap(ELayer layer, s32 wrap) {
    // An unknown wrap mode keeps the previous one, unlike an unknown blend type, which resets to
    // modulate. The check also ensures that the value fits the narrow field.
    if (wrap >= 0 && wrap <= kLastWrapMode)
        Material.textureLayers[layer].wrapMode = static_cast<u8>(wrap);
}

// --- The quad -------------------------------------------------------------------

void GMultiTexturedSpriteNode::updateQuad() {
    const IVideoTexture* mainTexture = getDriverTexture(EL_MAIN);
    const IVideoTexture* secondaryTexture = getDriverTexture(EL_SECONDARY);
    // While a scene loads one layer is often set before the other; the layout waits until both
    // have textures.
    if (!mainTexture || !secondaryTexture)
        return;
    const AtlasTextureResource& main = *Layers[EL_MAIN].frame;
    const core::size2du& size = mainTexture->getSize();
    const core::rectf& uv = main.getUVRect();
    const core::vector2df& before = main.getOffsetBefore();
    const core::vector2df& after = main.getOffsetAfter();
    const bool flipX = Layers[EL_MAIN].flipX;
    const bool flipY = Layers[EL_MAIN].flipY;
    const bool repeats = Material.textureLayers[EL_MAIN].wrapMode == ETW_REPEAT;
    const core::vector3df& bounds = getBounds();

    // Pixel size of the trimmed frame: a texture 256 wide with coordinates 0.25 to 0.75 gives 128.
    const f32 width = static_cast<f32>(size.Width) * (uv.x2 - uv.x1);
    const f32 height = static_cast<f32>(size.Height) * (uv.y2 - uv.y1);
    const SAxisInput inX{StretchX, flipX ? after.x : before.x, after.x, width, bounds.x, uv.x1, uv.x2, repeats};
    const SAxisInput inY{StretchY, flipY ? after.y : before.y, after.y, height, bounds.y, uv.y1, uv.y2, repeats};
    // Starts as the current Bounds, so an axis that does not follow the image compares equal
    // below. The secondary layer is also measured against this size, which already includes any
    // change made here.
    core::vector3df fitted = bounds;
    const SAxis x = layoutAxis(inX, fitted.x);
    const SAxis y = layoutAxis(inY, fitted.y);
    // Only a real change marks the transform dirty, so a following node is
    // not rebuilt on every frame after.
    if (fitted != bounds)
        setBounds(fitted);

    const core::matrix4& m = getAbsoluteTransform();
    // The corners go around the quad in order, as the triangle fan requires: the first corner is
    // shared by both triangles.
    placeVertex(Quad[0], m, x.low, y.low);
    placeVertex(Quad[1], m, x.high, y.low);
    placeVertex(Quad[2], m, x.high, y.high);
    placeVertex(Quad[3], m, x.low, y.high);

    // A flip exchanges texture coordinates and leaves the corners alone. Mirroring the corners
    // would reverse the winding, and the material culls back faces.
    const f32 uLeft = flipX ? x.t1 : x.t0;
    const f32 uRight = flipX ? x.t0 : x.t1;
    const f32 vTop = flipY ? y.t1 : y.t0;
    const f32 vBottom = flipY ? y.t0 : y.t1;
    Quad[0].u = Quad[3].u = uLeft;
    Quad[1].u = Quad[2].u = uRight;
    Quad[0].v = Quad[1].v = vTop;
    Quad[2].v = Quad[3].v = vBottom;

    // A secondary frame that fills its texture repeats at its own pixel
    // size over the node, whatever its wrap mode.
    const core::rectf& st = Layers[EL_SECONDARY].frame->getUVRect();
    const core::size2du& secondarySize = secondaryTexture->getSize();
    f32 sLeft = st.x1;
    f32 sRight = st.x2;
    f32 tTop = st.y1;
    f32 tBottom = st.y2;
    // Each axis is decided on its own. A node 300 wide over a texture 100 wide gives an end
    // coordinate of 3, so three copies. A frame that covers only part of its texture keeps its own
    // coordinates and is stretched once over the quad.
    if (sLeft == 0.f && sRight == 1.f)
        sRight = fitted.x / static_cast<f32>(secondarySize.Width);
    if (tTop == 0.f && tBottom == 1.f)
        tBottom = fitted.y / static_cast<f32>(secondarySize.Height);
    // Flipping comes after the repeat count is known, so a mirrored layer shows the same number of
    // copies. Done earlier, the swapped ends would fail the 0 to 1 test above.
    if (Layers[EL_SECONDARY].flipX)
        std::swap(sLeft, sRight);
    if (Layers[EL_SECONDARY].flipY)
        std::swap(tTop, tBottom);
    Quad[0].u2 = Quad[3].u2 = sLeft;
    Quad[1].u2 = Quad[2].u2 = sRight;
    Quad[0].v2 = Quad[1].v2 = tTop;
    Quad[2].v2 = Quad[3].v2 = tBottom;
}

void GMultiTexturedSpriteNode::updateAbsoluteTransform() {
    // The base goes first because the stored corners are computed from the absolute transform;
    // moving the node therefore means laying out the quad again.
    BaseNode::updateAbsoluteTransform();
    updateQuad();
}

void GMultiTexturedSpriteNode::updateAbsoluteColor() {
    BaseNode::updateAbsoluteColor();
    // The layout does not touch colours, so a colour change needs no new layout and a new layout
    // keeps the colours.
    for (SVertex2DTwoCoords& vertex : Quad)
        vertex.color = getAbsoluteColor();
}

// --- Drawing --------------------------------------------------------------------

void GMultiTexturedSpriteNode::collectRenderItems(RenderList& list) { collectItemAndChildren(list, nullptr, true); }

void GMultiTexturedSpriteNode::drawQuad(IVideoDriver* driver) {
    // The frames' image textures get new driver textures with a new driver;
    // the material must never name released ones.
    for (u32 i = 0; i < kLayerCount; ++i)
        Material.textureLayers[i].texture = getDriverTexture(i);
    driver->setMaterial(Material);
    driver->drawVertexPrimitiveList(Quad,
                                    kQuadVertices,
                                    nullptr,
                                    kQuadTriangles,
                                    VertexType::Vertex2DTwoCoords,
                                    IndexWidth::Bits16,
                                    PrimitiveType::TriangleFan);
}

void GMultiTexturedSpriteNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    // Quads batched earlier must reach the driver first, or this directly drawn one would end up
    // beneath them.
    driver->getQuadBatch()->flushNow();
    drawQuad(driver);
}

// Cuts the quad with four driver clip planes, one for each side of the rectangle. A plane keeps
// points whose dot product with the normal plus the distance is not negative: a top edge of 20
// gives y - 20 >= 0. The planes are expressed in the same units as the stored corners.
void GMultiTexturedSpriteNode::renderClippedTo(IVideoDriver* driver, const core::rectf& clip) {
    if (!driver)
        return;
    driver->getQuadBatch()->flushNow();
    resetWorldTransform(driver);
    // Together they keep top <= y <= bottom and left <= x <= right.
    const SClipPlane planes[kClipPlanes] = {
        {core::vector3df(0.f, 1.f, 0.f), -clip.y1},
        {core::vector3df(0.f, -1.f, 0.f), clip.y2},
        {core::vector3df(1.f, 0.f, 0.f), -clip.x1},
        {core::vector3df(-1.f, 0.f, 0.f), clip.x2},
    };
    for (u32 i = 0; i < kClipPlanes; ++i)
        driver->setClipPlane(i, planes[i], true);
    drawQuad(driver);
    // Planes left enabled would cut whatever is drawn next. Slots 0 to 3 end up disabled, whatever
    // they held before the call.
    for (u32 i = 0; i < kClipPlanes; ++i)
        driver->enableClipPlane(i, false);
}

// Decides by the alpha of the main image alone; the secondary layer has no say. The point is taken
// into node space, then to the trimmed frame and finally to a pixel of the image, and each stage
// can reject it.
bool GMultiTexturedSpriteNode::isHitAt(const core::vector2df& point) const {
    // Tests the node's own tint, not the absolute colour, so a transparent parent does not by
    // itself prevent a hit here.
    if (!canBeHit() || !isVisible() || getTintColor().getAlpha() <= kHitAlphaThreshold)
        return false;
    const IVideoTexture* texture = getDriverTexture(EL_MAIN);
    core::vector2df local;
    if (!texture || !absoluteToLocal(point, local))
        return false;
    f32 x = local.x;
    f32 y = local.y;

    const AtlasTextureResource& main = *Layers[EL_MAIN].frame;
    const core::size2du& size = texture->getSize();
    const core::rectf& uv = main.getUVRect();
    const core::vector2df& before = main.getOffsetBefore();
    const core::vector2df& after = main.getOffsetAfter();
    const f32 width = static_cast<f32>(size.Width) * (uv.x2 - uv.x1);
    const f32 height = static_cast<f32>(size.Height) * (uv.y2 - uv.y1);
    // Converts node units back to image pixels on a scaled axis: without margins, an image of 20
    // over a node of 60 turns position 30 into 10. Other modes already use one unit per pixel.
    if (StretchX == ES_SCALED)
        x *= (before.x + width + after.x) / getBounds().x;
    if (StretchY == ES_SCALED)
        y *= (before.y + height + after.y) / getBounds().y;
    // Into the trimmed pixels as the quad lays them out: a flipped frame
    // leads with its trailing margin and runs mirrored.
    const bool flipX = Layers[EL_MAIN].flipX;
    const bool flipY = Layers[EL_MAIN].flipY;
    x -= flipX ? after.x : before.x;
    y -= flipY ? after.y : before.y;
    // Mirrors the position within the frame: with a width of 20, position 3 reads pixel position
    // 17.
    if (flipX)
        x = width - x;
    if (flipY)
        y = height - y;
    // Written as a negated conjunction so that NaN is rejected too; a node of zero size can
    // produce one in the scaling above.
    if (!(x >= 0.f && y >= 0.f && x < width && y < height))
        return false;

    const CSoftwareImage* image = texture->getImage();
    // Without pixels to read, the whole trimmed rectangle counts as hit.
    if (!image)
        return true;
    // Shifts from the frame to the whole texture: a start of 0.25 in a texture 256 wide adds 64,
    // so position 10.7 falls in column 74. The result is checked against the image's own size
    // before the casts, since converting a negative or too large value to unsigned is undefined.
    const f64 column = std::trunc(static_cast<f64>(x) + static_cast<f64>(uv.x1) * size.Width);
    const f64 row = std::trunc(static_cast<f64>(y) + static_cast<f64>(uv.y1) * size.Height);
    if (!(column >= 0.0 && row >= 0.0 && column < image->getSize().Width && row < image->getSize().Height))
        return false;
    return image->getPixel(static_cast<u32>(column), static_cast<u32>(row)).getAlpha() > kHitAlphaThreshold;
}

// --- Saving ---------------------------------------------------------------------

void GMultiTexturedSpriteNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    // Values equal to their defaults are left out, which keeps an untouched node's record short.
    if (BlendType != EBT_MODULATE)
        out.setInt("BlendType", BlendType);
    // The mode that makes the node follow its image is not kept: the Bounds
    // it gave are saved instead.
    if (StretchX != ES_NATURAL && StretchX != ES_BOUNDS_FOLLOW_IMAGE)
        out.setInt("MainImageStretchX", StretchX);
    if (StretchY != ES_NATURAL && StretchY != ES_BOUNDS_FOLLOW_IMAGE)
        out.setInt("MainImageStretchY", StretchY);
    // These tables are indexed by layer, and their keys must stay the same as those in
    // readProperties.
    static const c8* const kWrapKeys[kLayerCount] = {"MainImageWrapType", "SecondaryImageWrapType"};
    static const c8* const kFlipXKeys[kLayerCount] = {"MainImageFlipX", "SecondaryImageFlipX"};
    static const c8* const kFlipYKeys[kLayerCount] = {"MainImageFlipY", "SecondaryImageFlipY"};
    static const c8* const kFrameKeys[kLayerCount] = {"MainImageTexture", "SecondaryImageTexture"};
    for (u32 i = 0; i < kLayerCount; ++i) {
        if (Material.textureLayers[i].wrapMode != kDefaultWrapMode)
            out.setInt(kWrapKeys[i], Material.textureLayers[i].wrapMode);
        if (Layers[i].flipX)
            out.setBool(kFlipXKeys[i], true);
        if (Layers[i].flipY)
            out.setBool(kFlipYKeys[i], true);
        if (Layers[i].frame)
            writeAtlasTexture(out, kFrameKeys[i], Layers[i].frame.get());
    }
}

// Absent keys leave the current values alone. For each layer the wrap mode and flips are read
// before the frame, because setting the frame runs the layout that uses them. The stretch modes
// come earlier still for the same reason.
void GMultiTexturedSpriteNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    s32 number = 0;
    bool flag = false;
    AtlasTextureResource* frame = nullptr;
    if (readPresent(in, "BlendType", number))
        setBlendType(number);
    if (readPresent(in, "MainImageStretchX", number))
        setMainImageStretchX(number);
    if (readPresent(in, "MainImageStretchY", number))
        setMainImageStretchY(number);
    if (readPresent(in, "MainImageWrapType", number))
        setMainImageWrapType(number);
    if (readPresent(in, "MainImageFlipX", flag))
        setMainImageFlipX(flag);
    if (readPresent(in, "MainImageFlipY", flag))
        setMainImageFlipY(flag);
    if (readPresent(in, "MainImageTexture", frame))
        setLayerFrame(EL_MAIN, frame);
    if (readPresent(in, "SecondaryImageWrapType", number))
        setSecondaryImageWrapType(number);
    if (readPresent(in, "SecondaryImageFlipX", flag))
        setSecondaryImageFlipX(flag);
    if (readPresent(in, "SecondaryImageFlipY", flag))
        setSecondaryImageFlipY(flag);
    if (readPresent(in, "SecondaryImageTexture", frame))
        setLayerFrame(EL_SECONDARY, frame);
}

void GMultiTexturedSpriteNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const GMultiTexturedSpriteNode* other = nodeCast<GMultiTexturedSpriteNode>(source);
    if (!other || other == this)
        return;
    // Goes through the setter so that the material is chosen along with the type.
    setBlendType(other->BlendType);
    // Assigned directly, as the setters would lay out the quad with this node's old frames.
    StretchX = other->StretchX;
    StretchY = other->StretchY;
    for (u32 i = 0; i < kLayerCount; ++i) {
        // Wrap mode and flips precede the frame, whose setter rebuilds the quad from them. The
        // first pass may pair the new main frame with the old secondary one; the layout after the
        // second frame replaces that result.
        Material.textureLayers[i].wrapMode = other->Material.textureLayers[i].wrapMode;
        Layers[i].flipX = other->Layers[i].flipX;
        Layers[i].flipY = other->Layers[i].flipY;
        setLayerFrame(i, other->Layers[i].frame.get());
    }
    updateQuad();
}

} // namespace qen
