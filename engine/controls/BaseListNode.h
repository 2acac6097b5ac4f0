#pragma once

#include "scene/ControlNode.h"

namespace qen {

// The common base of list controls: items shown through element nodes
// copied from the template, with previous and next buttons and a slider.
// Not created by name.
class BaseListNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(BaseListNode, ControlNode, 14, L"BaseListNode")
    QEN_NODE_CLONE(BaseListNode)

public:
    explicit BaseListNode(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);
};

} // namespace qen
