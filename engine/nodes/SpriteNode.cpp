#include "nodes/SpriteNode.h"

namespace qen {

SpriteNode::SpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

} // namespace qen
