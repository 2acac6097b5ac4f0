#pragma once

#include "scene/BaseNode.h"

namespace qen {

// Draws one atlas frame as a nine-patch: the corners keep their size, the
// edges and the centre stretch to the node's bounds.
class NineGridSpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(NineGridSpriteNode, BaseNode, 4, L"NineGridSpriteNode")
    QEN_NODE_CLONE(NineGridSpriteNode)

public:
    explicit NineGridSpriteNode(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);
};

} // namespace qen
