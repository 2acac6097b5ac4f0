#pragma once

#include "scene/ControlNode.h"

namespace qen {

// A control choosing a value along a track by dragging its thumb or
// clicking its buttons.
class SliderNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(SliderNode, ControlNode, 18, L"SliderNode")
    QEN_NODE_CLONE(SliderNode)

public:
    explicit SliderNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);
};

} // namespace qen
