#include "controls/BaseProgressBarNode.h"

namespace qen {

BaseProgressBarNode::BaseProgressBarNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

} // namespace qen
