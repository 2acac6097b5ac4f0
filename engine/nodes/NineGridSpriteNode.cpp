#include "nodes/NineGridSpriteNode.h"

namespace qen {

NineGridSpriteNode::NineGridSpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

} // namespace qen
