#pragma once

#include "controls/BaseListNode.h"

namespace qen {

// A scrolling list of selectable items.
class ListNode : public BaseListNode {
    QEN_REFLECTIVE_CLASS(ListNode, BaseListNode, 15, L"ListNode")
    QEN_NODE_CLONE(ListNode)

public:
    explicit ListNode(const SContentKey& key = SContentKey(),
                      BaseNode* parent = nullptr,
                      SceneManager* manager = nullptr);
};

} // namespace qen
