#pragma once

#include "scene/ControlNode.h"

namespace qen {

// A one-line text entry field with a caret, editing its text part from the
// keyboard while it holds the focus.
class EditNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(EditNode, ControlNode, 13, L"EditNode")
    QEN_NODE_CLONE(EditNode)

public:
    explicit EditNode(const SContentKey& key = SContentKey(),
                      BaseNode* parent = nullptr,
                      SceneManager* manager = nullptr);
};

} // namespace qen
