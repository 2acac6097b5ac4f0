#include "nodes/SpawnerNode.h"

namespace qen {

SpawnerNode::SpawnerNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

bool SpawnerNode::tick(u32) { return true; }

} // namespace qen
