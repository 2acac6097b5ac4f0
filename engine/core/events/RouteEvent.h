#pragma once

#include "core/events/IEventHandler.h"

namespace qen {

// How RouteEvent walks a receiver and its neighbours. With tree receivers
// that forward to their neighbours through RouteEventIfWanted, visiting
// children from the last to the first:
enum E_ROUTE_MODE : u32 {
    ERM_DIRECT = 0,         // the receiver alone
    ERM_TUNNEL = 1,         // the receiver, then its subtree in pre-order
    ERM_CHILDREN_FIRST = 2, // the subtree in post-order, the receiver last
    ERM_BUBBLE = 3,         // the receiver, then its ancestors up to the root
    ERM_FROM_ROOT = 4,      // the root-most ancestor first, down to the receiver
    ERM_COUNT
};

// Delivers the event to the receiver in the routing mode; true when some
// receiver handled it. Delivery stops at the first receiver that handles it.
// An unknown mode, a null receiver or a null event delivers nothing and
// returns false. Does not test the receiver's category mask.
bool RouteEvent(IEventHandler* receiver, u32 mode, CEvent* event);

// RouteEvent for a neighbour that is offered the event only when its category
// mask wants it: the test every forwarding operation makes first.
bool RouteEventIfWanted(IEventHandler* receiver, u32 mode, CEvent* event);

} // namespace qen
