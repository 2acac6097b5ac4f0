#pragma once

#include "scene/BaseNode.h"

namespace qen {

// A closed polygon in the node's local space: an exact hit area, and an
// outline it can draw.
class PolygonNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(PolygonNode, BaseNode, 5, L"PolygonNode")
    QEN_NODE_CLONE(PolygonNode)

public:
    explicit PolygonNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
};

} // namespace qen
