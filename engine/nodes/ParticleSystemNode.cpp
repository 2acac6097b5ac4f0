#include "nodes/ParticleSystemNode.h"

namespace qen {

ParticleSystemNode::ParticleSystemNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

bool ParticleSystemNode::tick(u32) { return true; }

} // namespace qen
