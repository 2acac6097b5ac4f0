#pragma once

#include "core/events/CEvent.h"

namespace qen {

// Family of user input events: the keyboard and the mouse families below it.
// Every input event is created fresh, delivered and released; a receiver that
// wants to keep one grabs it.
class CEventInput : public CEvent {
public:
    static constexpr u32 StaticTypeId = EET_INPUT;

protected:
    explicit CEventInput(u32 eventCategory) : CEvent(eventCategory) {}
};

} // namespace qen
