#pragma once

#include "scene/ControlNode.h"

#include <initializer_list>

namespace qen {

// Offers the event to the control's children (ControlNode's forwarding),
// then to the given parts of its template in order (null parts skipped,
// each held while it handles the event), until one takes it. Input
// reaches no part while the control keeps it from its subtree.
inline bool
forwardToChildrenAndParts(ControlNode& control, u32 mode, CEvent* event, std::initializer_list<BaseNode*> parts) {
    if (control.ControlNode::forwardToChildren(mode, event))
        return true;
    if (!event || !control.letsInputThrough(event))
        return false;
    for (BaseNode* part : parts)
        if (part && BaseNode::routeToChild(part, mode, event))
            return true;
    return false;
}

} // namespace qen
