#pragma once

#include "controls/ButtonNode.h"

namespace qen {

// A button that, when clicked, takes the scene stack one scene back; the
// click still rises to the scene.
class BackButtonNode : public ButtonNode {
    QEN_REFLECTIVE_CLASS(BackButtonNode, ButtonNode, 11, L"BackButtonNode")
    QEN_NODE_CLONE(BackButtonNode)

public:
    explicit BackButtonNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
};

} // namespace qen
