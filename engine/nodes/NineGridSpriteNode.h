#pragma once

#include "core/refptr.h"
#include "scene/BaseNode.h"
#include "video/CQuadBatch2D.h"
#include "video/SVideoMaterial.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class IVideoTexture;

// Draws one atlas frame as a nine-patch: two vertical and two horizontal
// grid lines cut the frame into nine cells; the corners keep their texel
// size, the edges stretch along one axis and the centre along both, so a
// framed panel fits any node size without distorting its border. When the
// borders are wider than the node they shrink in proportion.
//
// The nine quads share one material and persist between frames: they are
// rebuilt at the next draw after the frame, a delta or the transform
// changed; a colour change rewrites the vertex colours. Holds one reference
// of its frame. The spotlight overlay of the tutorial derives from it and
// moves the inner grid lines onto its hole through getHoleRect.
class NineGridSpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(NineGridSpriteNode,
                         BaseNode,
                         4,
                         L"NineGridSpriteNode",
                         QEN_PROPERTY("AdditiveBlending", setAdditiveBlending, getAdditiveBlending),
                         QEN_PROPERTY("AtlasTexture", setAtlasTexture, getAtlasTexture),
                         QEN_PROPERTY("TopLeftDelta", setTopLeftDelta, getTopLeftDelta),
                         QEN_PROPERTY("BottomRightDelta", setBottomRightDelta, getBottomRightDelta),
                         QEN_PROPERTY("Reset", setReset, getReset))
    QEN_NODE_CLONE(NineGridSpriteNode)
    QEN_NODE_READ_BY_TABLE()

public:
    static constexpr u32 kQuadCount = 9;
    // Tint alpha at or below which the node is never hit.
    static constexpr u32 kHitAlphaThreshold = 20;

    // The four grid points in node units: the frame's outer corner, the two
    // inner corners and the opposite outer corner.
    struct SGrid {
        core::vector2df points[4];
    };

    explicit NineGridSpriteNode(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);

    // Holds the frame; a frame (not null) also becomes the material's
    // texture and marks the quads for rebuilding.
    void setAtlasTexture(AtlasTextureResource* texture);
    AtlasTextureResource* getAtlasTexture() const { return AtlasTexture.get(); }

    // From the node's left and top edges to the left and top grid lines.
    void setTopLeftDelta(const core::vector2df& delta);
    const core::vector2df& getTopLeftDelta() const { return TopLeftDelta; }
    // From the node's right and bottom edges to the right and bottom lines.
    void setBottomRightDelta(const core::vector2df& delta);
    const core::vector2df& getBottomRightDelta() const { return BottomRightDelta; }

    void setAdditiveBlending(bool additive) { Material.additiveBlending = additive; }
    bool getAdditiveBlending() const { return Material.additiveBlending; }

    // For tools that reset the grid; it does nothing, and reads false.
    void setReset(bool) {}
    bool getReset() const { return false; }

    const SVideoMaterial& getMaterial() const { return Material; }
    // The quads in rows, top left first, as last built.
    const SQuadBatchEntry* getQuads() const { return Quads; }
    bool areQuadsDirty() const { return QuadsDirty; }

    // Rebuilds the nine quads; nothing without a frame whose image texture
    // has a driver texture.
    void updateQuads();

    void collectRenderItems(RenderList& list) override;
    // Rebuilds the quads when they are marked, then hands them to the quad
    // batch.
    void render(IVideoDriver* driver) override;
    bool isHitAt(const core::vector2df& point) const override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

protected:
    // Called with the grid after the deltas were applied and before the
    // vertices are built; may move the two inner points. Texture
    // coordinates keep to the deltas.
    virtual void getHoleRect(SGrid& grid);
    // The quads are rebuilt at the next draw.
    void markQuadsDirty() { QuadsDirty = true; }

private:
    IVideoTexture* getDriverTexture() const;

    core::refptr<AtlasTextureResource> AtlasTexture;
    SVideoMaterial Material;
    SQuadBatchEntry Quads[kQuadCount];
    core::vector2df TopLeftDelta{10.f, 10.f};
    core::vector2df BottomRightDelta{10.f, 10.f};
    bool QuadsDirty = true;
};

} // namespace qen
