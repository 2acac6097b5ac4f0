#include "scene/BaseNode.h"

#include "core/Log.h"
#include "scene/NodeState.h"
#include "scene/SceneNode.h"

// Scene membership and the node's states: entering, applying to children,
// reporting, the state list. What a state does with its animators is the
// state's own business (NodeState).

namespace qen {

namespace {

// Fallbacks that keep mapping to states the node lacks stop after this many
// steps (a fallback that maps a state to itself would never end).
constexpr u32 kMaxFallbackSteps = 16;

} // namespace

void BaseNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    SceneManagerPtr = manager;
    Scene = scene;
    if (scene)
        applyDefaultState();
    for (u32 i = 0; i < Children.size(); ++i)
        Children[i]->setSceneManager(manager, scene);
}

// --- Entering states -------------------------------------------------------------

void BaseNode::setState(SNameId stateId, StateFallback fallback, s32 depth) {
    BaseNode* part = getStatePart();
    if (Children.empty() && !part) {
        sendStateEvents(stateId, true);
        return;
    }
    CEventNodeStateSet* set = new CEventNodeStateSet(this, stateId.getId());
    handleEvent(set);
    set->releaseRef();

    StateChildCounters[stateId.getId()] = static_cast<s32>(Children.size()) + (part ? 1 : 0);
    // The part is asked first: it may finish at once and report before the
    // children are asked, which the counter set above already allows for.
    if (part)
        part->setState(stateId, fallback, depth);
    // Indexes are checked on every pass: entering a state runs handlers that
    // may change the children.
    for (u32 i = 0; i < Children.size(); ++i)
        Children[i]->setOwnState(stateId, fallback);
    s32 nextDepth = 0;
    if (descend(depth, nextDepth))
        for (u32 i = 0; i < Children.size(); ++i)
            Children[i]->setState(stateId, fallback, nextDepth);
}

void BaseNode::setOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId) {
    enterOwnState(stateId, fallback, reportedId, 0);
}

void BaseNode::enterOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId, u32 fallbackSteps) {
    if (stateId.isEmpty())
        return;
    if (reportedId.isEmpty())
        reportedId = stateId;
    NodeState* state = findState(stateId);
    if (!state) {
        const SNameId instead = fallback ? fallback(stateId) : SNameId();
        if (!instead.isEmpty() && fallbackSteps < kMaxFallbackSteps) {
            enterOwnState(instead, fallback, reportedId, fallbackSteps + 1);
            return;
        }
        if (!instead.isEmpty())
            core::log(ELL_WARNING, "BaseNode: state fallback of '%s' does not settle", stateId.getName().c_str());
        // Waiting parents must not be blocked by a state this node lacks.
        sendStateEvents(reportedId, false);
        return;
    }
    if (CurrentState)
        CurrentState->stop(false);
    CurrentState = state;
    state->start(Scene ? Scene->getScheduler() : nullptr, reportedId);
}

void BaseNode::sendStateEvents(SNameId stateId, bool toItself) {
    CEvent* set = nullptr;
    CEvent* finished = nullptr;
    if (toItself) {
        set = new CEventNodeStateSet(this, stateId.getId());
        finished = new CEventNodeStateFinished(this, stateId.getId());
        handleEvent(set);
        handleEvent(finished);
    } else {
        set = new CEventNodeChildStateSet(this, stateId.getId());
        finished = new CEventNodeChildStateFinished(this, stateId.getId());
        forwardToParent(stateReportMode(), set);
        forwardToParent(stateReportMode(), finished);
    }
    set->releaseRef();
    finished->releaseRef();
}

void BaseNode::stopChildStates(bool finish) {
    for (u32 i = 0; i < Children.size(); ++i) {
        BaseNode* child = Children[i];
        if (!child->CurrentState)
            continue;
        child->CurrentState->stop(finish);
        child->CurrentState = nullptr;
    }
}

s32 BaseNode::getStateChildCounter(SNameId stateId) const {
    const auto* counter = StateChildCounters.find(stateId.getId());
    return counter ? counter->getValue() : -1;
}

// --- The state list ---------------------------------------------------------------

void BaseNode::addState(NodeState* state) {
    if (!state)
        return;
    const u32 name = state->getNameId().getId();
    if (States.find(name))
        return;
    States.insert(name, state);
    state->grab();
    state->bind(this);
}

NodeState* BaseNode::findState(SNameId name) const {
    const auto* found = States.find(name.getId());
    return found ? found->getValue() : nullptr;
}

void BaseNode::stopState(SNameId name, bool finish) {
    if (NodeState* state = findState(name))
        state->stop(finish);
}

void BaseNode::stopAllStates(bool finish) {
    for (auto it = States.getIterator(); !it.atEnd(); ++it)
        it->getValue()->stop(finish);
}

void BaseNode::clearCurrentState(bool finish) {
    NodeState* running = CurrentState;
    if (!running)
        return;
    // Stopped while still current, so that the parent hears of its end.
    running->stop(finish);
    if (CurrentState == running)
        CurrentState = nullptr;
}

void BaseNode::removeAllStates() {
    CurrentState = nullptr;
    for (auto it = States.getIterator(); !it.atEnd(); ++it) {
        // A state someone else still holds must not point back at this node.
        it->getValue()->bind(nullptr);
        it->getValue()->releaseRef();
    }
    States.clear();
}

void BaseNode::applyDefaultState() {
    if (DefaultState.isEmpty())
        return;
    if (CurrentState) {
        CurrentState->stop(false);
        CurrentState = nullptr;
    }
    setOwnState(DefaultState);
}

} // namespace qen
