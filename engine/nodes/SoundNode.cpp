#include "nodes/SoundNode.h"

namespace qen {

SoundNode::SoundNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

} // namespace qen
