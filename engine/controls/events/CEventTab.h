#pragma once

#include "scene/events/CEventNode.h"

namespace qen {

class BaseNode;

// A tab scene switches its active tab: the tab that was active (null when
// none was) and the tab that becomes active. Routed at once to both tabs
// when the switch starts; the start and end events derive from it and are
// posted to both, bubbling. The pointers hold no references.
class CEventTabSwitch : public CEventNode {
    QEN_EVENT_REFLECTION(EET_TAB_SWITCH, EET_NODE)

    CEventTabSwitch(BaseNode* oldTab, BaseNode* newTab) : from(oldTab), to(newTab) {}

    BaseNode* from;
    BaseNode* to;
};

// A switch begins; the tabs start their transition states.
class CEventTabSwitchStart : public CEventTabSwitch {
    QEN_EVENT_REFLECTION(EET_TAB_SWITCH_START, EET_TAB_SWITCH, EET_NODE)
    using CEventTabSwitch::CEventTabSwitch;
};

// Every transition state of the switch has finished.
class CEventTabSwitchEnd : public CEventTabSwitch {
    QEN_EVENT_REFLECTION(EET_TAB_SWITCH_END, EET_TAB_SWITCH, EET_NODE)
    using CEventTabSwitch::CEventTabSwitch;
};

} // namespace qen
