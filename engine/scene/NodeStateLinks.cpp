#include "scene/NodeStateLinks.h"

// Stand-ins until NodeState is built: remove this file when NodeState's own
// source defines the functions of NodeStateLinks.h.

namespace qen {

void grabNodeState(NodeState*) {}
void releaseNodeState(NodeState*) {}
SNameId getNodeStateName(const NodeState*) { return SNameId(); }
SNameId getNodeStateNext(const NodeState*) { return SNameId(); }
void bindNodeState(NodeState*, BaseNode*) {}
void startNodeState(NodeState*, CScheduler*, SNameId) {}
void stopNodeState(NodeState*, bool) {}
NodeState* cloneNodeState(const NodeState*, BaseNode*, SceneManager*) { return nullptr; }

} // namespace qen
