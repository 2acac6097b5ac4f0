#include "controls/ProgressBarNode.h"

namespace qen {

ProgressBarNode::ProgressBarNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseProgressBarNode(key, parent, manager) {}

} // namespace qen
