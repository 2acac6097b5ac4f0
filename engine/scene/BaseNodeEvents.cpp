/*
 * Carries events along the node tree, either routed at once to a parent or child or handed to the
 * scene manager. Routing to a child goes through routeHeld, which keeps the child alive during its
 * handlers. The state handlers form a chain: a node whose state ends reports to its parent, the
 * parent counts reports, and at zero it raises its own finished event.
 */
#include "scene/BaseNode.h"

#include "core/events/RouteEvent.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"

// The node's event map, forwarding along the tree, posting through the
// scene manager and the handlers of the state protocol.

namespace qen {

const EventMap& BaseNode::getEventMap() {
    // Built on the first call and then shared. The forwarded-state row names its event type
    // because its handler takes a plain CEvent.
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&BaseNode::onAttachedToScene>(),
                                  EventMap::row<&BaseNode::onTemplatesChanged>(),
                                  EventMap::row<&BaseNode::onLocaleChanged>(),
                                  EventMap::row<&BaseNode::onForwardedStateEvent>(EET_NODE_FORWARDED_STATE),
                                  EventMap::row<&BaseNode::onAnimatorFinished>(),
                                  EventMap::row<&BaseNode::onStateStarted>(),
                                  EventMap::row<&BaseNode::onStateEnded>(),
                                  EventMap::row<&BaseNode::onChildStateFinished>(),
                                  EventMap::row<&BaseNode::onStateFinished>(),
                              });
    return map;
}

bool BaseNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// --- Forwarding -----------------------------------------------------------------

bool BaseNode::forwardToParent(u32 mode, CEvent* event) { return Parent && RouteEventIfWanted(Parent, mode, event); }

bool BaseNode::forwardToChildren(u32 mode, CEvent* event) {
    if (!event)
        return false;
    const u32 count = Children.size();
    // Runs from the last child to the first and stops at the first that handles the event. With
    // five children, if the handler of index 4 removes three, indexes 3 and 2 are skipped and the
    // walk resumes at 1.
    for (u32 i = count; i-- > 0;) {
        // A handler may have removed children meanwhile: skip the slots that
        // are gone rather than read past the array. The mask is the node's
        // copy, so a child that does not want the event is not touched.
        if (i < Children.size() && (ChildMasks[i] & event->category) != 0 && routeHeld(Children[i], mode, event))
            return true;
    }
    return false;
}

bool BaseNode::routeToChild(BaseNode* child, u32 mode, CEvent* event) {
    // Asks the child itself instead of the mask copy, as no index is known here. The child must
    // not be null.
    return child->wantsEvent(*event) && routeHeld(child, mode, event);
}

bool BaseNode::routeHeld(BaseNode* child, u32 mode, CEvent* event) {
    // The reference keeps the child alive if a handler detaches it; the result is stored before
    // the release.
    child->grab();
    const bool handled = RouteEvent(child, mode, event);
    child->releaseRef();
    return handled;
}

// --- Posting ------------------------------------------------------------------------

void BaseNode::postEvent(IEventHandler* receiver, u32 mode, CEvent* event) {
    // Without a receiver, an event or a scene manager, the post is dropped silently. A root node's
    // postEventToParent ends here too.
    if (!receiver || !event || !SceneManagerPtr || !receiver->wantsEvent(*event))
        return;
    SceneManagerPtr->postEvent(receiver, mode, event);
}

void BaseNode::postEventToParent(u32 mode, CEvent* event) { postEvent(Parent, mode, event); }

void BaseNode::postEventToChildren(u32 mode, CEvent* event) {
    if (!SceneManagerPtr)
        return;
    for (u32 i = Children.size(); i-- > 0;)
        postEvent(Children[i], mode, event);
}

// --- Handlers -----------------------------------------------------------------------

bool BaseNode::onAttachedToScene(CEventNodeAttachedToScene*) { return false; }
bool BaseNode::onTemplatesChanged(CEventNodeTemplatesChanged*) { return false; }
bool BaseNode::onLocaleChanged(CEventNodeLocaleChanged*) { return false; }
bool BaseNode::onForwardedStateEvent(CEvent*) { return false; }
bool BaseNode::onAnimatorFinished(CEventAnimatorFinished*) { return false; }
bool BaseNode::onStateStarted(CEventNodeStateStarted*) { return false; }
bool BaseNode::onStateFinished(CEventNodeStateFinished*) { return false; }

u32 BaseNode::stateReportMode() const { return BubbleAnimStateEvents ? ERM_BUBBLE : ERM_DIRECT; }

bool BaseNode::onStateEnded(CEventNodeStateEnded* event) {
    if (!CurrentState || event->state != CurrentState)
        return false;
    // Read before reporting, since handlers run by the report may change or remove the current
    // state.
    const SNameId nextState = CurrentState->getNextStateId();
    // The parent's handlers may drop the last other reference to this node.
    grab();

    CEventNodeChildStateFinished* finished = new CEventNodeChildStateFinished(this, event->reportedStateId);
    bool handled = forwardToParent(ERM_DIRECT, finished);
    // Bubbling starts above the parent, which already got the event directly and would otherwise
    // count it twice.
    if (BubbleAnimStateEvents && Parent)
        handled = Parent->forwardToParent(ERM_BUBBLE, finished) || handled;
    finished->releaseRef();

    // A count of 1 means only the reference taken above is left, so the node is about to go and
    // enters no further state. A handled report or an interruption also cancels the follow-up.
    if (getReferenceCount() > 1 && !handled && !event->interrupted && !nextState.isEmpty())
        setOwnState(nextState);
    releaseRef();
    return false;
}

bool BaseNode::onChildStateFinished(CEventNodeChildStateFinished* event) {
    // Only the state part and direct children count, so reports bubbling up from deeper nodes are
    // ignored.
    if (!event->node || (event->node != getStatePart() && Children.linearSearch(event->node) < 0))
        return false;
    auto* counter = StateChildCounters.find(event->stateId);
    if (!counter || counter->getValue() <= 0)
        return false;
    // setState sets the counter to the children plus the part: with three children and a part, the
    // fourth report reaches zero. Later reports stop at the check above.
    if (--counter->getValue() == 0) {
        CEventNodeStateFinished* finished = new CEventNodeStateFinished(this, event->stateId);
        if (!handleEvent(finished))
            forwardToParent(stateReportMode(), finished);
        finished->releaseRef();
    }
    return false;
}

} // namespace qen
