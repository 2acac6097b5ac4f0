#include "controls/EditNode.h"

namespace qen {

EditNode::EditNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

} // namespace qen
