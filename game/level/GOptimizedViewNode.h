#pragma once

#include "core/math/Size2d.h"
#include "scene/ControlNode.h"

namespace qen {

class BaseNode;

// A container for large scenes (a level's buildings and characters): it
// hands to the render list only the children that can be on the screen, so
// the ones outside the view are not collected at all. A game object is
// judged by its screen rectangle, any other child by its origin and the far
// corner of its Bounds (only those two corners, so a rotated child can be
// passed over while part of it shows); a nested view always collects, as it
// judges its own children. The view itself draws nothing, not even its
// template root. Without a video driver every child is collected.
class GOptimizedViewNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(GOptimizedViewNode, ControlNode, 2066, L"GOptimizedViewNode")
    QEN_NODE_CLONE(GOptimizedViewNode)

public:
    using ControlNode::ControlNode;

    void collectRenderItems(RenderList& list) override;

    // Whether the child can be on a screen of the size.
    static bool canBeOnScreen(const BaseNode& child, const core::size2du& screen);
};

} // namespace qen
