#pragma once

#include "core/events/CEventSystemFlow.h"

namespace qen {

// The device's system-flow events beside the update step: the render step
// and the activation pair. An activation change is sent as
// CEventSystemFlowApplicationActive first, then CEventSystemFlowWindowFocus,
// both with the same state.

// One render step of the frame; the device keeps one instance for the run.
class CEventSystemFlowRender : public CEventSystemFlow {
    QEN_EVENT_REFLECTION(EET_SYSTEM_FLOW_RENDER, EET_SYSTEM_FLOW)
};

// The window gained (active) or lost the input focus.
class CEventSystemFlowWindowFocus : public CEventSystemFlow {
    QEN_EVENT_REFLECTION(EET_SYSTEM_FLOW_WINDOW_FOCUS, EET_SYSTEM_FLOW)

    explicit CEventSystemFlowWindowFocus(bool isActive) : active(isActive) {}

    bool active;
};

// The application became active or inactive.
class CEventSystemFlowApplicationActive : public CEventSystemFlow {
    QEN_EVENT_REFLECTION(EET_SYSTEM_FLOW_APPLICATION_ACTIVE, EET_SYSTEM_FLOW)

    explicit CEventSystemFlowApplicationActive(bool isActive) : active(isActive) {}

    bool active;
};

} // namespace qen
