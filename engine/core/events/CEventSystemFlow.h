#pragma once

#include "core/events/CEvent.h"

namespace qen {

// Family of the frame rhythm and activation events (category EEC_SYSTEM_FLOW).
// Never instantiated itself; eventCast<CEventSystemFlow> accepts its members.
class CEventSystemFlow : public CEvent {
public:
    static constexpr u32 StaticTypeId = EET_SYSTEM_FLOW;

protected:
    CEventSystemFlow() : CEvent(EEC_SYSTEM_FLOW) {}
};

// One update step of the frame. The device keeps a single instance for the
// whole run and rewrites `elapsed` before each step; schedulers tick on it.
class CEventSystemFlowUpdate : public CEventSystemFlow {
    QEN_EVENT_REFLECTION(EET_SYSTEM_FLOW_UPDATE, EET_SYSTEM_FLOW)

    explicit CEventSystemFlowUpdate(u32 elapsedMs) : elapsed(elapsedMs) {}

    // Milliseconds since the previous update step.
    u32 elapsed;
};

} // namespace qen
