#include "controls/BackButtonNode.h"

namespace qen {

BackButtonNode::BackButtonNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ButtonNode(key, parent, manager) {}

} // namespace qen
