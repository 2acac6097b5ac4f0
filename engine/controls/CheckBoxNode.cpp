#include "controls/CheckBoxNode.h"

namespace qen {

CheckBoxNode::CheckBoxNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ButtonNode(key, parent, manager) {}

} // namespace qen
