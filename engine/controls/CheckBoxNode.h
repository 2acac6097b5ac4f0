#pragma once

#include "controls/ButtonNode.h"

namespace qen {

// A button that toggles a checked state with each click and tells its parent
// of the change.
class CheckBoxNode : public ButtonNode {
    QEN_REFLECTIVE_CLASS(CheckBoxNode, ButtonNode, 12, L"CheckBoxNode")
    QEN_NODE_CLONE(CheckBoxNode)

public:
    explicit CheckBoxNode(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);
};

} // namespace qen
