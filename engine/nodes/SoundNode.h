#pragma once

#include "scene/BaseNode.h"

namespace qen {

// Lets a scene play a sound cue without code: the cue is named in the scene
// file and switched by a property that states and animators can set.
class SoundNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(SoundNode, BaseNode, 20, L"SoundNode")
    QEN_NODE_CLONE(SoundNode)

public:
    explicit SoundNode(const SContentKey& key = SContentKey(),
                       BaseNode* parent = nullptr,
                       SceneManager* manager = nullptr);
};

} // namespace qen
