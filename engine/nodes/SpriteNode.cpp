/*
 * Turns one atlas frame into a screen-space quad, draws that quad and maps points back onto the
 * frame for hit tests. Changes to the frame, stretch or flips, and each absolute transform update,
 * lead to updateQuad, which lays out the two axes independently and then transforms the four
 * corners. Fitting can change the node's Bounds from inside that rebuild. Rendering reads the
 * stored quad and material, so both must be current by then. The hit test does not read the quad:
 * it undoes scale, margins, pivot and flip itself, so a change to the layout needs a matching
 * change there.
 */
#include "nodes/SpriteNode.h"

#include "core/properties/CProperties.h"
#include "nodes/NodeProperties.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>

namespace qen {

namespace {

// Modes 4 to 15 survive this mask and match no branch in layoutAxis, so they lay out at natural
// size. For example, 0x12 is kept as 2, which is EIS_FIT_BOUNDS.
constexpr s32 kStretchBits = 0xF;
constexpr s32 kLastWrapMode = ETW_MIRRORED_REPEAT;
// Must equal the wrap mode set in the constructor, because writeProperties leaves this value out
// of the saved data.
constexpr s32 kDefaultWrapMode = ETW_CLAMP;
// The quad is drawn as a fan of two triangles.
constexpr u32 kQuadVertices = 4;
constexpr u32 kQuadTriangles = 2;

// One axis of the quad: where the frame's region lies in node space and
// which texture coordinates it spans.
struct SQuadAxis {
    f32 low = 0.f;
    f32 high = 0.f;
    f32 t0 = 0.f;
    f32 t1 = 0.f;
};

// What one axis of the quad builder starts from.
struct SAxisInput {
    s32 mode;
    // The stored region in pixels and its texture coordinates.
    f32 region;
    f32 t0;
    f32 t1;
    f32 lead;
    f32 trail;
    f32 pivot;
    // The node's Bounds along the axis.
    f32 bound;
    bool repeats;
};

// One axis of a frame on a texture side of `side` pixels, with the margins
// before and after it (swapped by a flip).
SAxisInput
axisInput(s32 mode, u32 side, f32 t0, f32 t1, f32 before, f32 after, bool flip, f32 pivot, f32 bound, bool repeats) {
    // Texture coordinates become pixels here: a side of 256 with t from 0.25 to 0.5 gives a region
    // of 64. A flip mirrors the margins too, so the one after the frame then leads.
    return {mode,
            static_cast<f32>(side) * (t1 - t0),
            t0,
            t1,
            flip ? after : before,
            flip ? before : after,
            pivot,
            bound,
            repeats};
}

// Lays the frame out along one axis by its stretch mode. `fitBound` is set
// to the length the Bounds take in the fitting mode, and left alone
// otherwise.
SQuadAxis layoutAxis(const SAxisInput& in, f32& fitBound) {
    SQuadAxis axis;
    axis.t0 = in.t0;
    axis.t1 = in.t1;
    const f32 extent = in.t1 - in.t0;
    if (in.mode == SpriteNode::EIS_SCALED) {
        // The margins are scaled along with the frame. With margins of 10 and 10, a region of 80,
        // Bounds of 200 and no pivot, the scale is 2 and the quad runs from 20 to 180.
        const f32 scale = in.bound / (in.region + in.lead + in.trail);
        axis.low = scale * in.lead - in.pivot;
        axis.high = in.bound - scale * in.trail;
        // A frame covering its whole texture repeats at its own size.
        if (in.repeats && in.t0 == 0.f && in.t1 == 1.f)
            axis.t1 = in.bound / in.region;
        return axis;
    }
    axis.low = in.lead - in.pivot;
    axis.high = axis.low + in.region;
    if (in.mode == SpriteNode::EIS_FIT_BOUNDS) {
        // The margins count towards the length, so 10 + 80 + 10 gives Bounds of 100. The pivot
        // moves the quad but does not change this length.
        fitBound = in.region + in.lead + in.trail;
    } else if (in.mode == SpriteNode::EIS_CROPPED) {
        // Each cut moves the texture coordinate by the same share of the region as it moves the
        // edge. With a region of 64, t from 0 to 0.5, a pivot of 16 and no margin, low is -16, so
        // t0 becomes 0.125. High is then 48, and Bounds of 40 bring t1 down to 0.4375. The extent
        // was taken before either cut, so the second is not measured on a shortened range.
        if (axis.low < 0.f) {
            axis.t0 += (in.pivot - in.lead) / in.region * extent;
            axis.low = 0.f;
        }
        if (axis.high > in.bound) {
            axis.t1 += (in.bound - axis.high) / in.region * extent;
            axis.high = in.bound;
        }
    }
    return axis;
}

void setVertex(SVertex2D& vertex, const core::matrix4& m, f32 x, f32 y, f32 u, f32 v) {
    // Applies the 2D affine part of the matrix, with elements 12 and 13 as the translation. The
    // colour is left alone, so a rebuild keeps what updateAbsoluteColor wrote.
    vertex.x = m[0] * x + m[4] * y + m[12];
    vertex.y = m[1] * x + m[5] * y + m[13];
    vertex.z = 1.f;
    vertex.u = u;
    vertex.v = v;
}

} // namespace

SpriteNode::SpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager), Material(makeSpriteMaterial()) {
    // Bilinear filtering, without trilinear or anisotropic, as a new layer.
    Material.textureLayers[0].wrapMode = ETW_CLAMP;
    // This points into the same object, so the quad's material must be this node's own.
    // copyValuesFrom copies single values and leaves the pointer as it is.
    Quad.material = &Material;
    for (SVertex2D& vertex : Quad.vertices)
        vertex.z = 1.f;
}

IVideoTexture* SpriteNode::getDriverTexture() const {
    return AtlasTexture ? AtlasTexture->getDriverTexture() : nullptr;
}

void SpriteNode::setAtlasTexture(AtlasTextureResource* texture) {
    AtlasTexture.share(texture);
    if (!texture)
        return;
    if (Material.layerCount > 0)
        Material.textureLayers[0].texture = texture->getDriverTexture();
    updateQuad();
}

void SpriteNode::setImageStretchX(s32 mode) {
    StretchX = mode & kStretchBits;
    updateQuad();
}

void SpriteNode::setImageStretchY(s32 mode) {
    StretchY = mode & kStretchBits;
    updateQuad();
}

void SpriteNode::setImagePivotPoint(const core::vector2df& pivot) {
    ImagePivot = pivot;
    // The quad follows with the transform update this causes.
    setPivotPoint(getPivotPoint());
}

void SpriteNode::setWrapType(s32 wrap) {
    // The range check comes before the narrowing cast, so a negative or too large value keeps the
    // old mode rather than wrapping into a valid one.
    if (wrap >= 0 && wrap <= kLastWrapMode)
        Material.textureLayers[0].wrapMode = static_cast<u8>(wrap);
}

void SpriteNode::setFlipX(bool flip) {
    FlipX = flip;
    updateQuad();
}

void SpriteNode::setFlipY(bool flip) {
    FlipY = flip;
    updateQuad();
}

void SpriteNode::setBlendType(s32 blend) {
    // The stored type and the material type must change together, which is why copyValuesFrom goes
    // through this setter.
    BlendType = blend == EBT_ADD ? EBT_ADD : EBT_MODULATE;
    Material.materialType = BlendType == EBT_ADD ? EMT_SPRITE_COLOR_ADD : EMT_SPRITE_COLOR_MODULATE;
}

void SpriteNode::getLeadingMargins(f32& leadX, f32& leadY) const {
    // Needs a frame to be set. isHitAt makes sure of that by checking the driver texture first.
    leadX = FlipX ? AtlasTexture->getOffsetAfter().x : AtlasTexture->getOffsetBefore().x;
    leadY = FlipY ? AtlasTexture->getOffsetAfter().y : AtlasTexture->getOffsetBefore().y;
}

void SpriteNode::updateQuad() {
    const IVideoTexture* texture = getDriverTexture();
    if (!texture)
        return;
    const core::size2du& size = texture->getSize();
    const core::rectf& uv = AtlasTexture->getUVRect();
    const core::vector2df& before = AtlasTexture->getOffsetBefore();
    const core::vector2df& after = AtlasTexture->getOffsetAfter();
    const bool repeats = Material.textureLayers[0].wrapMode == ETW_REPEAT;
    const core::vector3df& bounds = getBounds();

    const SAxisInput inX =
        axisInput(StretchX, size.Width, uv.x1, uv.x2, before.x, after.x, FlipX, ImagePivot.x, bounds.x, repeats);
    const SAxisInput inY =
        axisInput(StretchY, size.Height, uv.y1, uv.y2, before.y, after.y, FlipY, ImagePivot.y, bounds.y, repeats);
    // Starts as a copy, so an axis in another mode, and z, keep their present Bounds.
    core::vector3df fitted = bounds;
    const SQuadAxis x = layoutAxis(inX, fitted.x);
    const SQuadAxis y = layoutAxis(inY, fitted.y);
    // Only a real change marks the transform dirty, so that a fitted sprite
    // is not rebuilt on every frame after.
    if (fitted != bounds)
        setBounds(fitted);

    // A flip exchanges texture coordinates and leaves the corner positions alone, so the vertices
    // keep their order around the quad.
    const f32 uLeft = FlipX ? x.t1 : x.t0;
    const f32 uRight = FlipX ? x.t0 : x.t1;
    const f32 vTop = FlipY ? y.t1 : y.t0;
    const f32 vBottom = FlipY ? y.t0 : y.t1;
    const core::matrix4& m = getAbsoluteTransform();
    setVertex(Quad.vertices[0], m, x.low, y.low, uLeft, vTop);
    setVertex(Quad.vertices[1], m, x.high, y.low, uRight, vTop);
    setVertex(Quad.vertices[2], m, x.high, y.high, uRight, vBottom);
    setVertex(Quad.vertices[3], m, x.low, y.high, uLeft, vBottom);
}

void SpriteNode::updateAbsoluteTransform() {
    // The base class goes first because updateQuad places the corners with the absolute transform
    // it computes.
    BaseNode::updateAbsoluteTransform();
    updateQuad();
}

void SpriteNode::updateAbsoluteColor() {
    BaseNode::updateAbsoluteColor();
    for (SVertex2D& vertex : Quad.vertices)
        vertex.color = getAbsoluteColor();
}

void SpriteNode::collectRenderItems(RenderList& list) {
    IVideoTexture* texture = getDriverTexture();
    collectItemAndChildren(list, texture, texture != nullptr);
}

void SpriteNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    // The frame's image texture gets a new driver texture when the driver
    // changes; the material must never name the released one.
    Material.textureLayers[0].texture = getDriverTexture();
    CQuadBatch2D* batch = driver->getQuadBatch();
    if (Batched) {
        batch->addQuadVertices(&Quad);
        return;
    }
    // Quads already waiting in the batch are drawn first; otherwise they would land on top of this
    // sprite despite coming before it.
    batch->flushNow();
    driver->setMaterial(Material);
    // Without indices the fan takes the vertices as stored, giving triangles 0-1-2 and 0-2-3. The
    // corners must therefore follow one another around the edge.
    driver->drawVertexPrimitiveList(Quad.vertices,
                                    kQuadVertices,
                                    nullptr,
                                    kQuadTriangles,
                                    VertexType::Vertex2D,
                                    IndexWidth::Bits16,
                                    PrimitiveType::TriangleFan);
}

bool SpriteNode::isHitAt(const core::vector2df& point) const {
    if (!isVisible() || !canBeHit() || getTintColor().getAlpha() <= kHitAlphaThreshold)
        return false;
    const IVideoTexture* texture = getDriverTexture();
    if (!texture)
        return false;
    core::vector2df local;
    if (!absoluteToLocal(point, local))
        return false;
    f32 x = local.x;
    f32 y = local.y;

    const core::size2du& size = texture->getSize();
    const core::rectf& uv = AtlasTexture->getUVRect();
    const f32 width = static_cast<f32>(size.Width) * (uv.x2 - uv.x1);
    const f32 height = static_cast<f32>(size.Height) * (uv.y2 - uv.y1);
    const core::vector2df& before = AtlasTexture->getOffsetBefore();
    const core::vector2df& after = AtlasTexture->getOffsetAfter();
    // Brings the point back to frame pixels, the reverse of the scaling in layoutAxis. With
    // margins of 10, a width of 80 and Bounds of 200, a local x of 20 becomes 10, and taking off
    // the leading margin gives 0, the frame's left edge.
    if (StretchX == EIS_SCALED)
        x *= (before.x + width + after.x) / getBounds().x;
    if (StretchY == EIS_SCALED)
        y *= (before.y + height + after.y) / getBounds().y;
    f32 leadX = 0.f;
    f32 leadY = 0.f;
    getLeadingMargins(leadX, leadY);
    x -= leadX - ImagePivot.x;
    y -= leadY - ImagePivot.y;
    if (FlipX)
        x = width - x;
    if (FlipY)
        y = height - y;
    // Written as a negated test so that a NaN, which zero Bounds can produce above, counts as a
    // miss.
    if (!(x >= 0.f && x < width && y >= 0.f && y < height))
        return false;

    const CSoftwareImage* image = texture->getImage();
    // Without pixels to look at, the whole frame rectangle counts as hit.
    if (!image)
        return true;
    // Coordinates outside the image read as transparent.
    const f64 column = std::trunc(static_cast<f64>(x) + static_cast<f64>(uv.x1) * size.Width);
    const f64 row = std::trunc(static_cast<f64>(y) + static_cast<f64>(uv.y1) * size.Height);
    if (!(column >= 0.0 && row >= 0.0 && column < image->getSize().Width && row < image->getSize().Height))
        return false;
    // An alpha of 20 is still a miss; 21 is a hit.
    return image->getPixel(static_cast<u32>(column), static_cast<u32>(row)).getAlpha() > kHitAlphaThreshold;
}

void SpriteNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    // A source of another node type passes on just the base values.
    const SpriteNode* other = nodeCast<SpriteNode>(source);
    if (!other)
        return;
    // Stretch, wrap, flips and pivot are assigned before setAtlasTexture, whose rebuild reads
    // them. Both nodes then share the same frame. The batched mark is not copied.
    StretchX = other->StretchX;
    StretchY = other->StretchY;
    Material.textureLayers[0].wrapMode = other->Material.textureLayers[0].wrapMode;
    FlipX = other->FlipX;
    FlipY = other->FlipY;
    ImagePivot = other->ImagePivot;
    setBlendType(other->BlendType);
    Material.additiveBlending = other->Material.additiveBlending;
    setAtlasTexture(other->getAtlasTexture());
    updateQuad();
}

void SpriteNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    // Values equal to their defaults are left out, so a reader must start from a freshly
    // constructed node. Changing a default in the class changes what existing saved data means.
    if (StretchX != EIS_FIT_BOUNDS)
        out.setInt("ImageStretchX", StretchX);
    if (StretchY != EIS_FIT_BOUNDS)
        out.setInt("ImageStretchY", StretchY);
    if (ImagePivot.x != 0.f || ImagePivot.y != 0.f)
        out.setVector2d("ImagePivotPoint", ImagePivot);
    if (getWrapType() != kDefaultWrapMode)
        out.setInt("WrapType", getWrapType());
    if (FlipX)
        out.setBool("FlipX", true);
    if (FlipY)
        out.setBool("FlipY", true);
    if (Material.additiveBlending)
        out.setBool("AdditiveBlending", true);
    if (BlendType != EBT_MODULATE)
        out.setInt("BlendType", BlendType);
    if (AtlasTexture)
        writeAtlasTexture(out, "AtlasTexture", AtlasTexture.get());
}

} // namespace qen
