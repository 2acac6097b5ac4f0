#pragma once

#include "controls/ButtonNode.h"

namespace qen {

class CEventControlClicked;

// A button that, when clicked, takes the scene stack one scene back; the
// click still rises to the scene.
class BackButtonNode : public ButtonNode {
    QEN_REFLECTIVE_CLASS(BackButtonNode, ButtonNode, 11, L"BackButtonNode")
    QEN_NODE_CLONE(BackButtonNode)

public:
    using ButtonNode::ButtonNode;

    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // Any click that reaches the button, its own included: the manager's
    // current scene goes back to the previous one. Not handled.
    virtual bool onClicked(CEventControlClicked* event);
};

} // namespace qen
