#pragma once

#include "scene/ControlNode.h"

namespace qen {

// A scene whose child scenes are tabs, one active at a time, switched by
// its tab buttons.
// Derives from ControlNode until SceneNode exists; it then becomes
// SceneNode's subclass and answers to SceneNode's id 7 as well.
class TabSceneNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(TabSceneNode, ControlNode, 9, L"TabSceneNode")
    QEN_NODE_CLONE(TabSceneNode)

public:
    explicit TabSceneNode(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);
};

} // namespace qen
