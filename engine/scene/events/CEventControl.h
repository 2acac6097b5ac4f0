#pragma once

#include "scene/events/CEventNode.h"

namespace qen {

class BaseNode;
class ControlNode;

// The notifications controls send about focus, hover, press and clicks.
// Transfer events name the node that gave something up and the node that
// took it (either may be null); control events name the control concerned.
// No payload pointer holds a reference. The kinds EET_CONTROL_PRESS_GAINED, EET_CONTROL_PRESS_LOST and
// EET_CONTROL_CLICK_START have no class of their own: they are ids that the concrete classes accept. A class that
// answers to another class's id derives from it, so casts by id stay sound; maps still select rows by the exact id
// alone.

class CEventControlTransfer : public CEventNode {
public:
    BaseNode* lost;
    BaseNode* gained;

protected:
    CEventControlTransfer(BaseNode* lostNode, BaseNode* gainedNode) : lost(lostNode), gained(gainedNode) {}
};

class CEventControlPressed : public CEventControlTransfer {
    QEN_EVENT_REFLECTION(EET_CONTROL_PRESSED, EET_CONTROL_PRESS_GAINED, EET_NODE)
    explicit CEventControlPressed(BaseNode* control) : CEventControlTransfer(nullptr, control) {}
};

class CEventControlReleased : public CEventControlTransfer {
    QEN_EVENT_REFLECTION(EET_CONTROL_RELEASED, EET_CONTROL_PRESS_LOST, EET_NODE)
    explicit CEventControlReleased(BaseNode* control) : CEventControlTransfer(control, nullptr) {}
};

class CEventControlHoverGained : public CEventControlTransfer {
    QEN_EVENT_REFLECTION(EET_CONTROL_HOVER_GAINED, EET_NODE)
    explicit CEventControlHoverGained(BaseNode* control) : CEventControlTransfer(nullptr, control) {}
};

class CEventControlHoverIn : public CEventControlHoverGained {
    QEN_EVENT_REFLECTION(EET_CONTROL_HOVER_IN, EET_CONTROL_HOVER_GAINED, EET_NODE)
    explicit CEventControlHoverIn(BaseNode* control) : CEventControlHoverGained(control) {}
};

class CEventControlHoverMoved : public CEventControlTransfer {
    QEN_EVENT_REFLECTION(EET_CONTROL_HOVER_MOVED, EET_NODE)
    CEventControlHoverMoved(BaseNode* lostNode, BaseNode* gainedNode) : CEventControlTransfer(lostNode, gainedNode) {}
};

class CEventControlHoverOut : public CEventControlHoverMoved {
    QEN_EVENT_REFLECTION(EET_CONTROL_HOVER_OUT, EET_CONTROL_HOVER_MOVED, EET_NODE)
    explicit CEventControlHoverOut(BaseNode* control) : CEventControlHoverMoved(control, nullptr) {}
};

// Also offered to a default child with both nodes null.
class CEventControlFocusGained : public CEventControlTransfer {
    QEN_EVENT_REFLECTION(EET_CONTROL_FOCUS_GAINED, EET_NODE)
    CEventControlFocusGained(BaseNode* lostNode, BaseNode* gainedNode) : CEventControlTransfer(lostNode, gainedNode) {}
};

class CEventControlFocusIn : public CEventControlFocusGained {
    QEN_EVENT_REFLECTION(EET_CONTROL_FOCUS_IN, EET_CONTROL_FOCUS_GAINED, EET_NODE)
    explicit CEventControlFocusIn(BaseNode* control) : CEventControlFocusGained(nullptr, control) {}
};

class CEventControlFocusMoved : public CEventControlTransfer {
    QEN_EVENT_REFLECTION(EET_CONTROL_FOCUS_MOVED, EET_NODE)
    CEventControlFocusMoved(BaseNode* lostNode, BaseNode* gainedNode) : CEventControlTransfer(lostNode, gainedNode) {}
};

class CEventControlFocusOut : public CEventControlFocusMoved {
    QEN_EVENT_REFLECTION(EET_CONTROL_FOCUS_OUT, EET_CONTROL_FOCUS_MOVED, EET_NODE)
    explicit CEventControlFocusOut(BaseNode* control) : CEventControlFocusMoved(control, nullptr) {}
};

class CEventControlClickStarted : public CEventNode {
    QEN_EVENT_REFLECTION(EET_CONTROL_CLICK_STARTED, EET_CONTROL_CLICK_START, EET_NODE)
    explicit CEventControlClickStarted(ControlNode* source) : control(source) {}
    ControlNode* control;
};

class CEventControlClickDone : public CEventNode {
    QEN_EVENT_REFLECTION(EET_CONTROL_CLICK_DONE, EET_NODE)
    explicit CEventControlClickDone(ControlNode* source) : control(source) {}
    ControlNode* control;
};

class CEventControlClicked : public CEventControlClickDone {
    QEN_EVENT_REFLECTION(EET_CONTROL_CLICKED, EET_CONTROL_CLICK_DONE, EET_NODE)
    explicit CEventControlClicked(ControlNode* source) : CEventControlClickDone(source) {}
};

} // namespace qen
