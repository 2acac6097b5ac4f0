/*
 * Carries out the delivery picked for a game event and gives up the sender's reference whichever
 * way it went.
 */
#include "game/level/events/GameEvents.h"

#include "scene/BaseNode.h"

namespace qen {

bool deliverGameEvent(BaseNode* node, CEvent* event, u32 delivery, u32 mode) {
    if (!event)
        return false;
    bool handled = false;
    if (node) {
        switch (delivery) {
        case EGD_AT_ONCE:
            handled = RouteEvent(node, mode, event);
            break;
        // Every mode but ERM_TUNNEL goes to the parent.
        case EGD_QUEUED:
            if (mode == ERM_TUNNEL)
                node->postEventToChildren(mode, event);
            else
                node->postEventToParent(mode, event);
            break;
        case EGD_HANDED:
            handled = node->onEvent(event);
            break;
        default:
            break;
        }
    }
    // Also reached for a null node or an unknown delivery. A sender that reads an answer
    // afterwards needs a reference of its own.
    event->releaseRef();
    return handled;
}

} // namespace qen
