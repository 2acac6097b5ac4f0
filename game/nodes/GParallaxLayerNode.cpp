#include "game/nodes/GParallaxLayerNode.h"

namespace qen {

void GParallaxLayerNode::onLoaded() {
    BaseNode::onLoaded();
    Strip = getChildren();
}

bool GParallaxLayerNode::ownsTile(BaseNode* tile) const { return getChildren().linearSearch(tile) >= 0; }

void GParallaxLayerNode::moveBy(core::vector2df& delta, f32 edge) {
    delta.x *= VelocityRatio.x;
    delta.y *= VelocityRatio.y;
    // The strip holds no references: a tile taken out of the layer since
    // loading is dropped from it before anything touches it.
    for (u32 i = Strip.size(); i-- > 0;)
        if (!ownsTile(Strip[i]))
            Strip.erase(i);

    f32 stripWidth = 0.f;
    for (u32 i = 0; i < Strip.size(); ++i) {
        BaseNode* tile = Strip[i];
        const core::vector3df& at = tile->getPosition();
        tile->setPosition(core::vector3df(at.x - delta.x, at.y - delta.y, static_cast<f32>(i)));
        stripWidth += tile->getBounds().x;
    }
    const u32 count = Strip.size();
    if (count < 2)
        return;
    BaseNode* first = Strip[0];
    BaseNode* last = Strip[count - 1];
    const core::vector3df& firstAt = first->getPosition();
    if (delta.x >= 0.f && edge > firstAt.x + first->getBounds().x) {
        // The first tile lies wholly before the edge: it goes after the last.
        first->setPosition(core::vector3df(firstAt.x + stripWidth, firstAt.y, static_cast<f32>(count)));
        Strip.erase(0);
        Strip.push_back(first);
    } else if (delta.x <= 0.f && firstAt.x >= edge) {
        // A gap opens before the first tile: the last one fills it.
        last->setPosition(core::vector3df(firstAt.x - last->getBounds().x, firstAt.y, -1.f));
        Strip.erase(count - 1);
        Strip.insert(last, 0);
    }
}

} // namespace qen
