#include "controls/BaseListNode.h"

namespace qen {

BaseListNode::BaseListNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

} // namespace qen
