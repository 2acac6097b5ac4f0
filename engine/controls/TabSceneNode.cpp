#include "controls/TabSceneNode.h"

namespace qen {

TabSceneNode::TabSceneNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : SceneNode(key, parent, manager) {}

} // namespace qen
