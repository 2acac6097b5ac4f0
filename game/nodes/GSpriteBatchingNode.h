#pragma once

#include "scene/BaseNode.h"

namespace qen {

// An invisible container that, when loaded, switches its direct sprite
// children to batched drawing: each then hands its quad to the driver's quad
// batch instead of flushing it and drawing alone, so that neighbouring
// sprites of one material go out in one draw call. The choice is made once,
// at load time (and for each clone); sprites added later, or grandchildren,
// stay as they are, and nothing is ever switched back. Costs nothing per
// frame.
class GSpriteBatchingNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GSpriteBatchingNode,
                         BaseNode,
                         2029,
                         L"GSpriteBatchingNode",
                         QEN_PROPERTY_FIELD("UseBatchingForChildren", UseBatchingForChildren).byDefault(true))
    QEN_NODE_CLONE(GSpriteBatchingNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    using BaseNode::BaseNode;

    // With UseBatchingForChildren, marks every direct SpriteNode child (of
    // any sprite class) batched.
    void onLoaded() override;

    bool getUseBatchingForChildren() const { return UseBatchingForChildren; }
    // Acts at the next onLoaded.
    void setUseBatchingForChildren(bool use) { UseBatchingForChildren = use; }

private:
    bool UseBatchingForChildren = true;
};

} // namespace qen
