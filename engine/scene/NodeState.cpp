#include "scene/NodeState.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/refptr.h"
#include "scene/Animator.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"

// A state's runs, its events and its animator lists. Reading and writing the
// scene-file elements lives in NodeStateXml.cpp.

namespace qen {

namespace {

// Keeps a state and its owner alive while the state talks to the owner:
// handlers of its events may drop the last references to either.
class RunGuard {
public:
    RunGuard(NodeState* state, BaseNode* owner) : State(state), Owner(owner) {
        State->grab();
        if (Owner)
            Owner->grab();
    }
    ~RunGuard() {
        if (Owner)
            Owner->releaseRef();
        State->releaseRef();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    NodeState* State;
    BaseNode* Owner;
};

// Empties the list first, so that nothing reached while the animators go
// sees them half released.
void releaseList(core::array<Animator*>& list, bool stopFirst) {
    core::array<Animator*> released;
    released.swap(list);
    for (Animator* animator : released) {
        if (stopFirst)
            animator->stop(false, false);
        // An animator someone else still holds must not report to a state
        // that is gone.
        animator->setState(nullptr);
        animator->releaseRef();
    }
}

} // namespace

NodeState::NodeState(SNameId name) : NameId(name) { addCategories(kStateCategories); }

NodeState::~NodeState() { clearAnimators(); }

// --- Owner and animators ----------------------------------------------------------

void NodeState::bind(BaseNode* owner) {
    Owner = owner;
    for (Animator* animator : Animators)
        animator->bind(owner);
    for (Animator* animator : StartAnimators)
        animator->bind(owner);
    for (Animator* animator : EndAnimators)
        animator->bind(owner);
}

void NodeState::adopt(core::array<Animator*>& list, Animator* animator) {
    if (!animator)
        return;
    animator->grab();
    animator->setState(this);
    animator->bind(Owner);
    list.push_back(animator);
}

void NodeState::addAnimator(Animator* animator) { adopt(Animators, animator); }
void NodeState::addStartAnimator(Animator* animator) { adopt(StartAnimators, animator); }
void NodeState::addEndAnimator(Animator* animator) { adopt(EndAnimators, animator); }

void NodeState::clearAnimators() {
    releaseList(Animators, true);
    releaseList(StartAnimators, false);
    releaseList(EndAnimators, false);
}

void NodeState::applyAll(const core::array<Animator*>& list) {
    // Applying may run handlers (a set-states animator sends nodes into
    // states), so the length is read on every pass.
    for (u32 i = 0; i < list.size(); ++i)
        list[i]->apply(true, 0.f);
}

void NodeState::applyEndAnimators() {
    Ended = true;
    applyAll(EndAnimators);
}

// --- Runs -----------------------------------------------------------------------------

void NodeState::start(CScheduler* scheduler, SNameId reportedId) {
    RunGuard guard(this, Owner);
    const u32 run = ++RunSerial;
    ReportedId = reportedId.isEmpty() ? NameId : reportedId;

    CEventNodeStateStarted* started = new CEventNodeStateStarted(this, ReportedId.getId());
    forwardToParent(ERM_DIRECT, started);
    started->releaseRef();
    // A handler of the start (or an animator applied below) that stopped or
    // restarted the state has ended this run already.
    if (run != RunSerial)
        return;

    Ended = false;
    applyAll(StartAnimators);
    applyAll(Animators);
    if (run != RunSerial)
        return;

    if (!scheduler) {
        RunningAnimators = 0;
        return;
    }
    RunningAnimators = static_cast<s32>(Animators.size());
    for (u32 i = 0; i < Animators.size(); ++i)
        Animators[i]->start(scheduler);
    if (RunningAnimators == 0)
        sendEndedEvent(false);
}

void NodeState::stop(bool finish) {
    RunGuard guard(this, Owner);
    const u32 run = ++RunSerial;
    for (u32 i = 0; i < Animators.size(); ++i)
        Animators[i]->stop(finish, false);
    if (!Ended)
        applyEndAnimators();
    // An end animator that restarted the state opened a new run, which is
    // not the one being stopped.
    if (run != RunSerial)
        return;
    if (RunningAnimators != 0) {
        RunningAnimators = 0;
        sendEndedEvent(true);
    }
}

void NodeState::sendEndedEvent(bool interrupted) {
    CEventNodeStateEnded* ended = new CEventNodeStateEnded(this, ReportedId.getId(), interrupted);
    forwardToParent(ERM_DIRECT, ended);
    ended->releaseRef();
}

NodeState* NodeState::clone(BaseNode* newOwner, SceneManager* manager) const {
    NodeState* copy = new NodeState(NameId);
    copy->NextStateId = NextStateId;
    copy->adoptCopies(copy->Animators, Animators, newOwner, manager);
    copy->adoptCopies(copy->StartAnimators, StartAnimators, newOwner, manager);
    copy->adoptCopies(copy->EndAnimators, EndAnimators, newOwner, manager);
    return copy;
}

void NodeState::adoptCopies(core::array<Animator*>& list,
                            const core::array<Animator*>& originals,
                            BaseNode* newOwner,
                            SceneManager* manager) {
    for (const Animator* original : originals) {
        Animator* animatorCopy = original->clone(newOwner, manager);
        adopt(list, animatorCopy);
        if (animatorCopy)
            animatorCopy->releaseRef();
    }
}

// --- Events -----------------------------------------------------------------------------

const EventMap& NodeState::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&NodeState::onForwardedStateEvent>(EET_NODE_FORWARDED_STATE),
                                  EventMap::row<&NodeState::onAnimatorFinished>(),
                              });
    return map;
}

bool NodeState::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool NodeState::forwardToParent(u32 mode, CEvent* event) { return Owner && RouteEventIfWanted(Owner, mode, event); }

bool NodeState::forwardToChildren(u32, CEvent*) { return false; }

bool NodeState::onForwardedStateEvent(CEvent* event) { return Owner && RouteEvent(Owner, ERM_DIRECT, event); }

bool NodeState::onAnimatorFinished(CEventAnimatorFinished* event) {
    RunGuard guard(this, Owner);
    forwardToParent(ERM_DIRECT, event);
    if (RunningAnimators == 0)
        return false;
    if (--RunningAnimators != 0)
        return false;
    const u32 run = RunSerial;
    // A looping animator keeps going: its run's end animators wait for stop.
    if (!event->looped)
        applyEndAnimators();
    if (run == RunSerial)
        sendEndedEvent(false);
    return false;
}

} // namespace qen
