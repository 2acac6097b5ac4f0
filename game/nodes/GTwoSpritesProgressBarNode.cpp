/*
 * Shows a value as two images that meet at a moving border. The constructor creates both sprites,
 * onLoaded measures the optional sliding area into margins and scale factors, and updateFromValue
 * turns the current fraction into sprite positions and sizes. The margins and factors persist
 * between calls, so a value change needs no new search for the child. The other overrides pass
 * transform, colour, scene manager and drawing on to the sprites once the base class has done its
 * own part.
 */
#include "game/nodes/GTwoSpritesProgressBarNode.h"

#include "game/nodes/GPartNodes.h"
#include "nodes/SpriteNode.h"

#include <algorithm>

namespace qen {

namespace {

SpriteNode* makePartSprite(BaseNode* owner, SceneManager* manager) {
    // The sprite is made without a parent and attached by adoptPartNode. The pointer returned is
    // the one the destructor later hands to releasePartNode.
    SpriteNode* sprite = new SpriteNode(SContentKey(), nullptr, manager);
    adoptPartNode(owner, sprite);
    return sprite;
}

// The sprite's place, size (its depth kept) and image pivot.
void placeSprite(SpriteNode& sprite, f32 pivotX, f32 pivotY, f32 width, f32 height, f32 x, f32 y, f32 z) {
    sprite.setImagePivotPoint(core::vector2df(pivotX, pivotY));
    sprite.setBounds(core::vector3df(width, height, sprite.getBounds().z));
    sprite.setPosition(core::vector3df(x, y, z));
}

} // namespace

GTwoSpritesProgressBarNode::GTwoSpritesProgressBarNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseProgressBarNode(key, parent, manager) {
    Sprite1 = makePartSprite(this, manager);
    Sprite2 = makePartSprite(this, manager);
}

GTwoSpritesProgressBarNode::~GTwoSpritesProgressBarNode() {
    releasePartNode(Sprite1);
    releasePartNode(Sprite2);
}

// The frame goes straight to the sprite and needs no new layout, since updateFromValue reads the
// bounds and the fraction, not the frame.
void GTwoSpritesProgressBarNode::setAtlasTexture1(AtlasTextureResource* frame) { Sprite1->setAtlasTexture(frame); }
AtlasTextureResource* GTwoSpritesProgressBarNode::getAtlasTexture1() const { return Sprite1->getAtlasTexture(); }
void GTwoSpritesProgressBarNode::setAtlasTexture2(AtlasTextureResource* frame) { Sprite2->setAtlasTexture(frame); }
AtlasTextureResource* GTwoSpritesProgressBarNode::getAtlasTexture2() const { return Sprite2->getAtlasTexture(); }

// --- Layout ------------------------------------------------------------------------

void GTwoSpritesProgressBarNode::onLoaded() {
    BaseProgressBarNode::onLoaded();
    const f32 width = getBounds().x;
    const f32 height = getBounds().y;
    // Without this child the margins and factors keep their values, initially 0 and 1, which let
    // the border travel the whole bar.
    if (const BaseNode* area = findChildByName(QEN_NAME_ID("SlidingArea"), 1)) {
        const core::vector3df& at = area->getPosition();
        const core::vector3df& size = area->getBounds();
        // An area that reaches past an edge of the bar counts as touching it: negative margins are
        // cut to 0.
        LeftMargin = std::max(0.f, at.x);
        const f32 right = std::max(0.f, width - at.x - size.x);
        // Bar length over sliding length. With a width of 200, at.x 10 and size.x 170, LeftMargin
        // is 10, right is 20 and the factor is 200 / 170.
        HorizontalFactor = width / (width - LeftMargin - right);
        const f32 top = std::max(0.f, at.y);
        BottomMargin = std::max(0.f, height - at.y - size.y);
        VerticalFactor = height / (height - top - BottomMargin);
    }
    // Along the bar the frames are cropped to the sprites; across it the
    // sprites take the frames' size.
    const bool horizontal = isHorizontal();
    for (SpriteNode* sprite : {Sprite1, Sprite2}) {
        sprite->setImageStretchX(horizontal ? SpriteNode::EIS_CROPPED : SpriteNode::EIS_FIT_BOUNDS);
        sprite->setImageStretchY(horizontal ? SpriteNode::EIS_FIT_BOUNDS : SpriteNode::EIS_CROPPED);
    }
    // Comes last because it divides by the factors and adds the margins set above.
    updateFromValue();
}

void GTwoSpritesProgressBarNode::updateFromValue() {
    if (!Sprite1 || !Sprite2)
        return;
    const f32 width = getBounds().x;
    const f32 height = getBounds().y;
    f32 share = getFraction();
    // Both sprites are given the depth of Sprite2.
    const f32 z = Sprite2->getPosition().z;
    if (isHorizontal()) {
        // The reached part grows from the left.
        share /= HorizontalFactor;
        // With width 200, margins 10 and 20 and a fraction of 0.5, share becomes 0.425 and border
        // 95, the middle of the sliding area. Sprite1 then gets a width of 105, so the two widths
        // add up to 200.
        const f32 border = width * share + LeftMargin;
        placeSprite(*Sprite1, border, 0.f, (1.f - share) * width - LeftMargin, height, border, 0.f, z);
        placeSprite(*Sprite2, 0.f, 0.f, border, height, 0.f, 0.f, z);
    } else {
        // The reached part grows from the bottom.
        share /= VerticalFactor;
        // Measured from the top, so it shrinks as the value grows. With height 100, top margin 5
        // and BottomMargin 15 the factor is 1.25; a fraction of 0.5 gives share 0.4, border 45 and
        // a reached part 55 high. A fraction of 1 puts the border at 5, the top margin.
        const f32 border = (1.f - share) * height - BottomMargin;
        const f32 previousX = Sprite2->getPosition().x;
        placeSprite(*Sprite2, 0.f, border, width, share * height + BottomMargin, 0.f, border, z);
        placeSprite(*Sprite1, 0.f, 0.f, width, border, previousX, 0.f, z);
    }
}

// --- Parts ---------------------------------------------------------------------------

void GTwoSpritesProgressBarNode::updateAbsoluteTransform() {
    // The bar's own transform is brought up to date before those of its sprites.
    BaseProgressBarNode::updateAbsoluteTransform();
    Sprite1->updateAbsoluteTransform();
    Sprite2->updateAbsoluteTransform();
}

void GTwoSpritesProgressBarNode::updateAbsoluteColor() {
    BaseProgressBarNode::updateAbsoluteColor();
    Sprite1->updateAbsoluteColor();
    Sprite2->updateAbsoluteColor();
}

void GTwoSpritesProgressBarNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    BaseProgressBarNode::setSceneManager(manager, scene);
    Sprite1->setSceneManager(manager, scene);
    Sprite2->setSceneManager(manager, scene);
}

void GTwoSpritesProgressBarNode::collectPartRenderItems(RenderList& list) {
    BaseProgressBarNode::collectPartRenderItems(list);
    Sprite1->collectRenderItems(list);
    Sprite2->collectRenderItems(list);
}

// --- Saving ----------------------------------------------------------------------------

} // namespace qen
