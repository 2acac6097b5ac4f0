/*
 * Takes the node off its parent when the awaited state is over, with ListenToChildrens choosing
 * which of the two state events may trigger it; the other handler then declines the event or
 * leaves it to the base class.
 */
#include "game/nodes/GSelfDestructNode.h"

#include "scene/NodeState.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventNodeState.h"

namespace qen {

void GSelfDestructNode::setState(SNameId stateId, StateFallback fallback, s32 depth) {
    grab();
    BaseNode::setState(stateId, fallback, depth);
    // This may drop the last reference, so no member may be touched after it.
    releaseRef();
}

bool GSelfDestructNode::onStateFinished(CEventNodeStateFinished* event) {
    if (!ListenToChildrens || SNameId::fromId(event->stateId) != DestructStateName)
        return false;
    destruct();
    return true;
}

bool GSelfDestructNode::onStateEnded(CEventNodeStateEnded* event) {
    if (ListenToChildrens || !event->state || event->state->getNameId() != DestructStateName)
        return BaseNode::onStateEnded(event);
    destruct();
    return true;
}

void GSelfDestructNode::destruct() { setParent(nullptr); }

} // namespace qen
