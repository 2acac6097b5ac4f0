#include "game/nodes/GSpriteBatchingNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "nodes/SpriteNode.h"

namespace qen {

GSpriteBatchingNode::GSpriteBatchingNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

void GSpriteBatchingNode::onLoaded() {
    if (!UseBatchingForChildren)
        return;
    for (BaseNode* child : getChildren())
        if (SpriteNode* sprite = nodeCast<SpriteNode>(child))
            sprite->setBatched(true);
}

void GSpriteBatchingNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (!UseBatchingForChildren)
        out.setBool("UseBatchingForChildren", false);
}

void GSpriteBatchingNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    readPresent(in, "UseBatchingForChildren", UseBatchingForChildren);
}

void GSpriteBatchingNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    if (const GSpriteBatchingNode* other = nodeCast<GSpriteBatchingNode>(source))
        UseBatchingForChildren = other->UseBatchingForChildren;
}

} // namespace qen
