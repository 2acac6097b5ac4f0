#pragma once

#include "core/math/Rect.h"
#include "core/refptr.h"
#include "scene/BaseNode.h"
#include "video/SVideoMaterial.h"
#include "video/Vertex.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class IVideoTexture;

// One quad with two texture layers: the main frame gives the quad its shape
// and size like a sprite's (with stretch modes), and a two-texture sprite
// material combines it with a secondary frame, which repeats over the node
// at its own pixel size when it fills its whole texture. Each layer has its
// own wrap mode and flips.
//
// The quad is kept in screen units and rebuilt only when a frame, a stretch
// mode or the absolute transform changes; colour changes rewrite the vertex
// colours. It is drawn directly as a triangle fan, one draw call after a
// flush of the quad batch. Holds one reference of each frame.
class GMultiTexturedSpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GMultiTexturedSpriteNode,
                         BaseNode,
                         2039,
                         L"GMultiTexturedSpriteNode",
                         QEN_PROPERTY("BlendType", setBlendType, getBlendType),
                         QEN_PROPERTY("MainImageStretchX", setMainImageStretchX, getMainImageStretchX),
                         QEN_PROPERTY("MainImageStretchY", setMainImageStretchY, getMainImageStretchY),
                         QEN_PROPERTY("MainImageWrapType", setMainImageWrapType, getMainImageWrapType),
                         QEN_PROPERTY("SecondaryImageWrapType", setSecondaryImageWrapType, getSecondaryImageWrapType),
                         QEN_PROPERTY("MainImageFlipX", setMainImageFlipX, getMainImageFlipX),
                         QEN_PROPERTY("MainImageFlipY", setMainImageFlipY, getMainImageFlipY),
                         QEN_PROPERTY("SecondaryImageFlipX", setSecondaryImageFlipX, getSecondaryImageFlipX),
                         QEN_PROPERTY("SecondaryImageFlipY", setSecondaryImageFlipY, getSecondaryImageFlipY),
                         QEN_PROPERTY("MainAtlasTexture", setMainAtlasTexture, getMainAtlasTexture),
                         QEN_PROPERTY("SecondaryAtlasTexture", setSecondaryAtlasTexture, getSecondaryAtlasTexture))
    QEN_NODE_CLONE(GMultiTexturedSpriteNode)

public:
    // How the two layers combine, by the material drawing them.
    enum EBlendType : s32 {
        EBT_MODULATE = 0,
        EBT_ADD = 1,
        EBT_MODULATE2 = 2,
    };
    // How the main frame meets the node's Bounds along one axis.
    enum EStretch : s32 {
        ES_NATURAL = 0,
        ES_SCALED = 1,
        ES_BOUNDS_FOLLOW_IMAGE = 2,
        ES_CROPPED = 3,
    };
    enum ELayer : u32 {
        EL_MAIN = 0,
        EL_SECONDARY = 1,
    };
    static constexpr u32 kLayerCount = 2;
    static constexpr u32 kQuadVertices = 4;
    // Tint and pixel alpha at or below which the node is not hit.
    static constexpr u32 kHitAlphaThreshold = 20;

    explicit GMultiTexturedSpriteNode(const SContentKey& key = SContentKey(),
                                      BaseNode* parent = nullptr,
                                      SceneManager* manager = nullptr);

    // --- BaseNode operations ----------------------------------------------

    // Itself whenever visible and not transparent, even without frames.
    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    // As render, with the quad cut to the screen rectangle by four user
    // clip planes.
    void renderClippedTo(IVideoDriver* driver, const core::rectf& clip);
    // The main frame's pixel under the point decides.
    bool isHitAt(const core::vector2df& point) const override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;

    // --- Layers -------------------------------------------------------------

    // Holds the layer's frame (nothing for an index past the layers); a new
    // frame's texture goes into the material layer and the quad is rebuilt.
    // Null only drops the old frame.
    void setLayerFrame(u32 layer, AtlasTextureResource* frame);
    AtlasTextureResource* getLayerFrame(u32 layer) const;

    // Rebuilds the quad; nothing until both frames have driver textures.
    void updateQuad();

    // EBlendType; any other value is EBT_MODULATE.
    void setBlendType(s32 blend);
    s32 getBlendType() const { return BlendType; }
    // The low four bits are kept; the quad is rebuilt.
    void setMainImageStretchX(s32 mode);
    s32 getMainImageStretchX() const { return StretchX; }
    void setMainImageStretchY(s32 mode);
    s32 getMainImageStretchY() const { return StretchY; }
    // TextureWrapMode values; others are ignored.
    void setMainImageWrapType(s32 wrap) { setWrap(EL_MAIN, wrap); }
    s32 getMainImageWrapType() const { return Material.textureLayers[EL_MAIN].wrapMode; }
    void setSecondaryImageWrapType(s32 wrap) { setWrap(EL_SECONDARY, wrap); }
    s32 getSecondaryImageWrapType() const { return Material.textureLayers[EL_SECONDARY].wrapMode; }
    // Flips take effect at the next quad rebuild.
    void setMainImageFlipX(bool flip) { Layers[EL_MAIN].flipX = flip; }
    bool getMainImageFlipX() const { return Layers[EL_MAIN].flipX; }
    void setMainImageFlipY(bool flip) { Layers[EL_MAIN].flipY = flip; }
    bool getMainImageFlipY() const { return Layers[EL_MAIN].flipY; }
    void setSecondaryImageFlipX(bool flip) { Layers[EL_SECONDARY].flipX = flip; }
    bool getSecondaryImageFlipX() const { return Layers[EL_SECONDARY].flipX; }
    void setSecondaryImageFlipY(bool flip) { Layers[EL_SECONDARY].flipY = flip; }
    bool getSecondaryImageFlipY() const { return Layers[EL_SECONDARY].flipY; }
    void setMainAtlasTexture(AtlasTextureResource* frame) { setLayerFrame(EL_MAIN, frame); }
    AtlasTextureResource* getMainAtlasTexture() const { return getLayerFrame(EL_MAIN); }
    void setSecondaryAtlasTexture(AtlasTextureResource* frame) { setLayerFrame(EL_SECONDARY, frame); }
    AtlasTextureResource* getSecondaryAtlasTexture() const { return getLayerFrame(EL_SECONDARY); }

    const SVideoMaterial& getMaterial() const { return Material; }
    // The quad as last built: upper left, upper right, lower right, lower
    // left, in screen units.
    const SVertex2DTwoCoords* getQuad() const { return Quad; }

    // The material type that draws a blend type. The two-texture types the
    // OpenGL driver cannot draw fall back to the modulating one, with a log
    // line.
    static s32 materialTypeFor(s32 blend);

private:
    struct GSpriteLayer {
        core::refptr<AtlasTextureResource> frame;
        bool flipX = false;
        bool flipY = false;
    };

    void setWrap(ELayer layer, s32 wrap);
    IVideoTexture* getDriverTexture(u32 layer) const;
    void drawQuad(IVideoDriver* driver);

    s32 BlendType = EBT_MODULATE;
    s32 StretchX = ES_NATURAL;
    s32 StretchY = ES_NATURAL;
    GSpriteLayer Layers[kLayerCount];
    SVideoMaterial Material;
    SVertex2DTwoCoords Quad[kQuadVertices];
};

} // namespace qen
