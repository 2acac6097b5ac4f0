#pragma once

#include "core/refptr.h"
#include "scene/BaseNode.h"
#include "video/CQuadBatch2D.h"
#include "video/SVideoMaterial.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class IVideoTexture;

// Shows one frame of an atlas texture as a single textured quad: the base of
// nearly everything visible that is not text (button and list images, video
// frames, bar fills, tutorial holes).
//
// The node turns the frame, its stretch modes, its image pivot and its flips
// into four vertices in screen space, rebuilt whenever one of them or the
// absolute transform changes (colour changes only rewrite the vertex
// colours). It draws them alone, or hands them to the driver's quad batch
// when a batching parent marked it batched, and answers hit tests by the
// alpha of the frame's pixel under the point. Holds one reference of its
// frame; a few hundred bytes per sprite, no allocation per frame.
class SpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(SpriteNode,
                         BaseNode,
                         3,
                         L"SpriteNode",
                         QEN_PROPERTY("ImageStretchX", setImageStretchX, getImageStretchX),
                         QEN_PROPERTY("ImageStretchY", setImageStretchY, getImageStretchY),
                         QEN_PROPERTY("ImagePivotPoint", setImagePivotPoint, getImagePivotPoint),
                         QEN_PROPERTY("WrapType", setWrapType, getWrapType),
                         QEN_PROPERTY("FlipX", setFlipX, getFlipX),
                         QEN_PROPERTY("FlipY", setFlipY, getFlipY),
                         QEN_PROPERTY("BlendType", setBlendType, getBlendType),
                         QEN_PROPERTY("AdditiveBlending", setAdditiveBlending, getAdditiveBlending),
                         QEN_PROPERTY("AtlasTexture", setAtlasTexture, getAtlasTexture))
    QEN_NODE_CLONE(SpriteNode)
    QEN_NODE_READ_BY_TABLE()

public:
    // How the frame meets the node's Bounds along one axis.
    enum EImageStretch : s32 {
        // The frame at its own size.
        EIS_NATURAL = 0,
        // The frame scaled to the Bounds.
        EIS_SCALED = 1,
        // The Bounds take the frame's full size (the default).
        EIS_FIT_BOUNDS = 2,
        // The frame at its own size, cropped to the Bounds.
        EIS_CROPPED = 3,
    };
    enum EBlendType : s32 {
        EBT_MODULATE = 0,
        EBT_ADD = 1,
    };

    // Tint alpha at or below which a sprite is never hit, and pixel alpha
    // at or below which a pixel does not count as hit.
    static constexpr u32 kHitAlphaThreshold = 20;

    explicit SpriteNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);

    // Holds the frame (null only drops the old one: the quad and the
    // material's texture stay as they were) and rebuilds the quad.
    void setAtlasTexture(AtlasTextureResource* texture);
    AtlasTextureResource* getAtlasTexture() const { return AtlasTexture.get(); }

    // The low four bits of the mode are kept; the quad is rebuilt.
    void setImageStretchX(s32 mode);
    s32 getImageStretchX() const { return StretchX; }
    void setImageStretchY(s32 mode);
    s32 getImageStretchY() const { return StretchY; }

    // The point of the frame's full image, in pixels, that is placed on the
    // node's origin; takes effect with the next transform update.
    void setImagePivotPoint(const core::vector2df& pivot);
    const core::vector2df& getImagePivotPoint() const { return ImagePivot; }

    // TextureWrapMode of the frame's texture; values above 4 are ignored.
    void setWrapType(s32 wrap);
    s32 getWrapType() const { return Material.textureLayers[0].wrapMode; }

    void setFlipX(bool flip);
    bool getFlipX() const { return FlipX; }
    void setFlipY(bool flip);
    bool getFlipY() const { return FlipY; }

    // EBlendType; any other value means EBT_MODULATE.
    void setBlendType(s32 blend);
    s32 getBlendType() const { return BlendType; }
    void setAdditiveBlending(bool additive) { Material.additiveBlending = additive; }
    bool getAdditiveBlending() const { return Material.additiveBlending; }

    // Set by a batching parent: the quad goes to the quad batch instead of
    // being drawn alone.
    void setBatched(bool batched) { Batched = batched; }
    bool isBatched() const { return Batched; }

    const SVideoMaterial& getMaterial() const { return Material; }
    // The quad as last built: screen positions, colours, texture
    // coordinates, in the order upper left, upper right, lower right, lower
    // left.
    const SQuadBatchEntry& getQuad() const { return Quad; }

    // Rebuilds the quad from the frame; nothing without a frame whose image
    // texture has a driver texture. Derived sprites call it after changing
    // the frame themselves.
    void updateQuad();

    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    bool isHitAt(const core::vector2df& point) const override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;

private:
    // The frame's driver texture, or null when the frame, its image texture
    // or the driver texture is missing.
    IVideoTexture* getDriverTexture() const;
    // The margins that lead and trail along each axis after the flips.
    void getLeadingMargins(f32& leadX, f32& leadY) const;

    core::refptr<AtlasTextureResource> AtlasTexture;
    SVideoMaterial Material;
    s32 BlendType = EBT_MODULATE;
    SQuadBatchEntry Quad;
    core::vector2df ImagePivot;
    s32 StretchX = EIS_FIT_BOUNDS;
    s32 StretchY = EIS_FIT_BOUNDS;
    bool FlipX = false;
    bool FlipY = false;
    bool Batched = false;
};

} // namespace qen
