#include "controls/SliderNode.h"

namespace qen {

SliderNode::SliderNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

} // namespace qen
