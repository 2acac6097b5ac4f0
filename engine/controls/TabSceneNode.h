#pragma once

#include "scene/SceneNode.h"

namespace qen {

// A scene whose child scenes are tabs, one active at a time, switched by
// its tab buttons.
class TabSceneNode : public SceneNode {
    QEN_REFLECTIVE_CLASS(TabSceneNode, SceneNode, 9, L"TabSceneNode")
    QEN_NODE_CLONE(TabSceneNode)

public:
    explicit TabSceneNode(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);
};

} // namespace qen
