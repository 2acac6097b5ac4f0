/*
 * When loaded, turns on batched drawing for the direct children that are sprites, if its flag
 * allows.
 */
#include "game/nodes/GSpriteBatchingNode.h"

#include "nodes/SpriteNode.h"

namespace qen {

void GSpriteBatchingNode::onLoaded() {
    if (!UseBatchingForChildren)
        return;
    for (BaseNode* child : getChildren())
        if (SpriteNode* sprite = nodeCast<SpriteNode>(child))
            sprite->setBatched(true);
}

} // namespace qen
