#pragma once

#include "scene/BaseNode.h"

namespace qen {

// Shows one frame of an atlas texture as a single textured quad.
class SpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(SpriteNode, BaseNode, 3, L"SpriteNode")
    QEN_NODE_CLONE(SpriteNode)

public:
    explicit SpriteNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);
};

} // namespace qen
