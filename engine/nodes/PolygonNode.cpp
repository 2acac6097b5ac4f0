#include "nodes/PolygonNode.h"

namespace qen {

PolygonNode::PolygonNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

} // namespace qen
