#pragma once

#include "controls/BaseProgressBarNode.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class SpriteNode;

// A progress bar of two sprites sharing the bar's rectangle: the "reached"
// image (AtlasTexture2) on one side of a border that moves with the value,
// the "not yet reached" image (AtlasTexture1) on the other. A horizontal
// bar (at least as wide as high) fills from the left, a vertical one from
// the bottom; an optional direct child "SlidingArea" gives where the border
// starts and ends. The sprites are part nodes the bar makes, holds (one
// reference each), places, updates and draws; they are never saved.
class GTwoSpritesProgressBarNode : public BaseProgressBarNode {
    QEN_REFLECTIVE_CLASS(GTwoSpritesProgressBarNode,
                         BaseProgressBarNode,
                         2033,
                         L"GTwoSpritesProgressBarNode",
                         QEN_PROPERTY("AtlasTexture1", setAtlasTexture1, getAtlasTexture1),
                         QEN_PROPERTY("AtlasTexture2", setAtlasTexture2, getAtlasTexture2))
    QEN_NODE_CLONE(GTwoSpritesProgressBarNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    explicit GTwoSpritesProgressBarNode(const SContentKey& key = SContentKey(),
                                        BaseNode* parent = nullptr,
                                        SceneManager* manager = nullptr);
    ~GTwoSpritesProgressBarNode() override;

    // The margins of the "SlidingArea" child, the sprites' stretch modes for
    // the bar's orientation, then the border for the value.
    void onLoaded() override;
    // Moves the border to the value; the sprites crop their frames to it.
    void updateFromValue() override;
    void updateAbsoluteTransform() override;
    void updateAbsoluteColor() override;
    void setSceneManager(SceneManager* manager, SceneNode* scene) override;

    void setAtlasTexture1(AtlasTextureResource* frame);
    AtlasTextureResource* getAtlasTexture1() const;
    void setAtlasTexture2(AtlasTextureResource* frame);
    AtlasTextureResource* getAtlasTexture2() const;

    // The part not yet reached and the part reached.
    SpriteNode* getEmptySprite() const { return Sprite1; }
    SpriteNode* getFullSprite() const { return Sprite2; }

protected:
    // The template root, then the two sprites.
    void collectPartRenderItems(RenderList& list) override;

private:
    bool isHorizontal() const { return getBounds().x >= getBounds().y; }

    SpriteNode* Sprite1 = nullptr;
    SpriteNode* Sprite2 = nullptr;
    f32 BottomMargin = 0.f;
    f32 LeftMargin = 0.f;
    f32 VerticalFactor = 1.f;
    f32 HorizontalFactor = 1.f;
};

} // namespace qen
