/*
 * Turns a routing mode into an order of two steps, the receiver's own onEvent and its forwarding,
 * joined by || so that a true result from the first keeps the second from running.
 */
#include "core/events/RouteEvent.h"

namespace qen {

bool RouteEvent(IEventHandler* receiver, u32 mode, CEvent* event) {
    if (!receiver || !event)
        return false;
    switch (mode) {
    case ERM_DIRECT:
        return receiver->onEvent(event);
    case ERM_TUNNEL:
        return receiver->onEvent(event) || receiver->forwardToChildren(mode, event);
    case ERM_CHILDREN_FIRST:
        return receiver->forwardToChildren(mode, event) || receiver->onEvent(event);
    case ERM_BUBBLE:
        return receiver->onEvent(event) || receiver->forwardToParent(mode, event);
    case ERM_FROM_ROOT:
        return receiver->forwardToParent(mode, event) || receiver->onEvent(event);
    default:
        return false;
    }
}

bool RouteEventIfWanted(IEventHandler* receiver, u32 mode, CEvent* event) {
    // The null tests stand first because wantsEvent is called on the receiver and reads the event.
    if (!receiver || !event || !receiver->wantsEvent(*event))
        return false;
    return RouteEvent(receiver, mode, event);
}

} // namespace qen
