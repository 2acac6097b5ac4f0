#include "controls/TabSceneNode.h"

namespace qen {

TabSceneNode::TabSceneNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

} // namespace qen
