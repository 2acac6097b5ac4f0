/*
 * Turns one atlas frame into nine textured quads in absolute coordinates and hands them to the
 * driver's quad batch. A new frame, delta or transform marks the quads through QuadsDirty, and
 * render then calls updateQuads once, however many changes came before. Colour updates write
 * straight into the built vertices instead. All nine quads point to the node's one Material, whose
 * texture render takes afresh from the frame.
 */
#include "nodes/NineGridSpriteNode.h"

#include "core/properties/CProperties.h"
#include "nodes/NodeProperties.h"
#include "video/IVideoDriver.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"

namespace qen {

namespace {

// Must equal the initial deltas in the class: a delta left out on saving comes back as that
// initial value.
const core::vector2df kDefaultDelta(10.f, 10.f);
constexpr f32 kDeltaEpsilon = 1e-6f;

// The span of a border in texels, shrunk in proportion when both borders
// together are wider than the node.
void shrinkSpans(f32 lead, f32 trail, f32 size, f32& leadSpan, f32& trailSpan) {
    // The full borders set the ratio, while the spans, already without their trimmed margins, take
    // the loss. Borders of 30 and 10 on a node of 20 are 20 too wide: the first span loses 15, the
    // second 5.
    const f32 sum = lead + trail;
    if (sum > size) {
        leadSpan += lead / sum * (size - sum);
        trailSpan += trail / sum * (size - sum);
    }
}

} // namespace

NineGridSpriteNode::NineGridSpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager), Material(makeSpriteMaterial()) {
    // Bilinear filtering, without trilinear or anisotropic, as a new layer.
    Material.textureLayers[0].wrapMode = ETW_CLAMP;
    for (SQuadBatchEntry& quad : Quads) {
        quad.material = &Material;
        for (SVertex2D& vertex : quad.vertices)
            vertex.z = 0.f;
    }
}

IVideoTexture* NineGridSpriteNode::getDriverTexture() const {
    return AtlasTexture ? AtlasTexture->getDriverTexture() : nullptr;
}

void NineGridSpriteNode::setAtlasTexture(AtlasTextureResource* texture) {
    AtlasTexture.share(texture);
    // Without a frame there is nothing to rebuild from, so no rebuild is asked for; the next
    // render sets the material's texture to null.
    if (!texture)
        return;
    Material.textureLayers[0].texture = texture->getDriverTexture();
    QuadsDirty = true;
}

void NineGridSpriteNode::setTopLeftDelta(const core::vector2df& delta) {
    TopLeftDelta = delta;
    QuadsDirty = true;
}

void NineGridSpriteNode::setBottomRightDelta(const core::vector2df& delta) {
    BottomRightDelta = delta;
    QuadsDirty = true;
}

void NineGridSpriteNode::getHoleRect(SGrid&) {}

void NineGridSpriteNode::updateQuads() {
    const IVideoTexture* texture = getDriverTexture();
    if (!texture)
        return;
    const f32 width = getBounds().x;
    const f32 height = getBounds().y;
    const core::rectf& uv = AtlasTexture->getUVRect();
    const core::vector2df& before = AtlasTexture->getOffsetBefore();
    const core::vector2df& after = AtlasTexture->getOffsetAfter();
    const f32 textureWidth = static_cast<f32>(texture->getSize().Width);
    const f32 textureHeight = static_cast<f32>(texture->getSize().Height);

    // The borders in texels: the deltas without the trimmed margins.
    f32 left = TopLeftDelta.x - before.x;
    f32 right = BottomRightDelta.x - after.x;
    f32 top = TopLeftDelta.y - before.y;
    f32 bottom = BottomRightDelta.y - after.y;
    // With borders of 10 on a node 16 wide and margins of 2 and 3, the spans 8 and 7 lose 2 each
    // and become 6 and 5, so both inner lines meet at x = 8.
    shrinkSpans(TopLeftDelta.x, BottomRightDelta.x, width, left, right);
    shrinkSpans(TopLeftDelta.y, BottomRightDelta.y, height, top, bottom);

    // The outer lines lie on the frame's trimmed edges.
    const f32 innerWidth = width - (before.x + after.x);
    const f32 innerHeight = height - (before.y + after.y);
    // A node 100 wide with margins of 2 and 3 and borders of 10 gets its vertical lines at 2, 10,
    // 90 and 97.
    SGrid grid;
    grid.points[0] = before;
    grid.points[1] = core::vector2df(before.x + left, before.y + top);
    grid.points[2] = core::vector2df(before.x + innerWidth - right, before.y + innerHeight - bottom);
    grid.points[3] = core::vector2df(before.x + innerWidth, before.y + innerHeight);
    getHoleRect(grid);

    const f32 xs[4] = {grid.points[0].x, grid.points[1].x, grid.points[2].x, grid.points[3].x};
    const f32 ys[4] = {grid.points[0].y, grid.points[1].y, grid.points[2].y, grid.points[3].y};
    // The spans are in texels, so they are divided by the texture's size: 8 texels of a texture
    // 256 wide are 0.03125.
    const f32 us[4] = {uv.x1, uv.x1 + left / textureWidth, uv.x2 - right / textureWidth, uv.x2};
    const f32 vs[4] = {uv.y1, uv.y1 + top / textureHeight, uv.y2 - bottom / textureHeight, uv.y2};
    const core::matrix4& m = getAbsoluteTransform();
    const core::color color = getAbsoluteColor();
    for (u32 row = 0; row < 3; ++row) {
        for (u32 column = 0; column < 3; ++column) {
            SVertex2D* vertices = Quads[3 * row + column].vertices;
            const u32 corners[4][2] = {{column, row}, {column + 1, row}, {column + 1, row + 1}, {column, row + 1}};
            for (u32 i = 0; i < 4; ++i) {
                const f32 x = xs[corners[i][0]];
                const f32 y = ys[corners[i][1]];
                // The translation is in m[12] and m[13]. The vertices hold absolute positions,
                // which is why a transform change makes them stale.
                vertices[i].x = x * m[0] + y * m[4] + m[12];
                vertices[i].y = x * m[1] + y * m[5] + m[13];
                vertices[i].z = 0.f;
                vertices[i].u = us[corners[i][0]];
                vertices[i].v = vs[corners[i][1]];
                vertices[i].color = color;
            }
        }
    }
}

void NineGridSpriteNode::collectRenderItems(RenderList& list) {
    IVideoTexture* texture = getDriverTexture();
    collectItemAndChildren(list, texture, texture != nullptr);
}

void NineGridSpriteNode::render(IVideoDriver* driver) {
    if (!driver)
        return;
    if (QuadsDirty) {
        updateQuads();
        QuadsDirty = false;
    }
    // The frame's image texture gets a new driver texture when the driver
    // changes; the material must never name the released one.
    Material.textureLayers[0].texture = getDriverTexture();
    CQuadBatch2D* batch = driver->getQuadBatch();
    for (const SQuadBatchEntry& quad : Quads)
        batch->addQuadVertices(&quad);
}

bool NineGridSpriteNode::isHitAt(const core::vector2df& point) const {
    // Alpha 20 misses and 21 can hit; the tint counts here, not the absolute colour the quads are
    // drawn with.
    if (!isVisible() || !canBeHit() || getTintColor().getAlpha() <= kHitAlphaThreshold)
        return false;
    return isPointInside(point);
}

void NineGridSpriteNode::updateAbsoluteTransform() {
    BaseNode::updateAbsoluteTransform();
    QuadsDirty = true;
}

void NineGridSpriteNode::updateAbsoluteColor() {
    BaseNode::updateAbsoluteColor();
    const core::color color = getAbsoluteColor();
    // Positions do not depend on colour, so no rebuild is marked; one already due reads the same
    // absolute colour.
    for (SQuadBatchEntry& quad : Quads) {
        for (SVertex2D& vertex : quad.vertices)
            vertex.color = color;
    }
}

void NineGridSpriteNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const NineGridSpriteNode* other = nodeCast<NineGridSpriteNode>(source);
    // A source of another kind gives only its base values. Of the material just the blending is
    // copied.
    if (other) {
        Material.additiveBlending = other->Material.additiveBlending;
        setAtlasTexture(other->getAtlasTexture());
        TopLeftDelta = other->TopLeftDelta;
        BottomRightDelta = other->BottomRightDelta;
    }
    QuadsDirty = true;
}

void NineGridSpriteNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (Material.additiveBlending)
        out.setBool("AdditiveBlending", true);
    if (AtlasTexture)
        writeAtlasTexture(out, "AtlasTexture", AtlasTexture.get());
    if (!TopLeftDelta.equals(kDefaultDelta, kDeltaEpsilon))
        out.setVector2d("TopLeftDelta", TopLeftDelta);
    if (!BottomRightDelta.equals(kDefaultDelta, kDeltaEpsilon))
        out.setVector2d("BottomRightDelta", BottomRightDelta);
}

void NineGridSpriteNode::readProperties(const CProperties& in) {
    // BaseNode reads the own rows with the rest.
    BaseNode::readProperties(in);
    QuadsDirty = true;
}

} // namespace qen
