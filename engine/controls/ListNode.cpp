#include "controls/ListNode.h"

namespace qen {

ListNode::ListNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseListNode(key, parent, manager) {}

} // namespace qen
