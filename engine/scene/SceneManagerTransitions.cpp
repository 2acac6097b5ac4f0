/*
 * Runs a scene switch as a record kept in Transitions until the states it waits for have finished.
 * The opening calls refuse or settle a conflicting switch, link the scene into the tree with its
 * scheduler and with focus off, store the record and only then start the states. When a state
 * ends, onStateFinished matches scene and state id against the record and hands over to
 * enterFinished, which gives focus, or to leaveFinished, which removes, keeps or hides the scene
 * left. A switch in which both scenes play a state stores the record twice, one copy for each
 * half.
 */
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventMouseInput.h"
#include "scene/MessageBoxLinks.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventScene.h"

#include <initializer_list>

// The scene manager's transitions: opening, switching and closing scenes
// and message boxes, and the completion of each half of a switch.

namespace qen {

namespace {

// Back links are followed at most this far: a chain that long is a cycle.
constexpr u32 kMaxBackLinks = 1024;

// A null target is skipped, so callers can pass an optional scene without checking it.
void routeTo(BaseNode* target, u32 mode, CEvent* event) {
    if (target)
        RouteEvent(target, mode, event);
}

SNameId orDefault(SNameId state, SNameId fallback) { return state.isEmpty() ? fallback : state; }

// The two flags decide what leaveFinished does with `from`: without keepFrom it is removed, and
// keepFromVisible counts only when keepFrom is set.
SceneManager::STransition
makeRecord(SceneNode* from, SNameId fromState, SceneNode* to, SNameId toState, bool keepFrom, bool keepFromVisible) {
    SceneManager::STransition record;
    record.from = from;
    record.fromState = fromState;
    record.to = to;
    record.toState = toState;
    record.keepFrom = keepFrom;
    record.keepFromVisible = keepFromVisible;
    return record;
}

// EET_SCENE_NAVIGATION and then EET_SCENE_NAVIGATION_START with the same payload, each to its targets in order.
void sendNavigationPair(SceneNode* from,
                        SceneNode* to,
                        bool forward,
                        std::initializer_list<SceneNode*> targets,
                        u32 navigationMode,
                        u32 startMode) {
    // Both events are made once and shared by the targets. With targets {from, to}, both scenes
    // get the navigation event before either gets the start event. The references from creation
    // are dropped only after the last routing.
    CEventSceneNavigation* navigation = new CEventSceneNavigation(from, to, forward);
    CEventSceneNavigationStart* start = new CEventSceneNavigationStart(from, to, forward);
    for (SceneNode* target : targets)
        routeTo(target, navigationMode, navigation);
    for (SceneNode* target : targets)
        routeTo(target, startMode, start);
    navigation->releaseRef();
    start->releaseRef();
}

void sendAttached(SceneNode* scene, SceneManager* manager) {
    CEventNodeAttachedToScene* attached = new CEventNodeAttachedToScene(manager);
    RouteEvent(scene, ERM_TUNNEL, attached);
    attached->releaseRef();
}

} // namespace

// --- Records ------------------------------------------------------------------------------

s32 SceneManager::indexOfTransition(const SceneNode* scene) const {
    // Finds the first record naming the scene on either side. Which of two equal copies is found
    // does not matter, as they hold the same values.
    for (u32 i = 0; i < Transitions.size(); ++i) {
        if (Transitions[i].from == scene || Transitions[i].to == scene)
            return static_cast<s32>(i);
    }
    return -1;
}

SceneManager::STransition SceneManager::findTransition(const SceneNode* scene) const {
    const s32 index = indexOfTransition(scene);
    return index >= 0 ? Transitions[static_cast<u32>(index)] : STransition();
}

// The null check matters: a scene opened by setScene has a record with a null `from`, so a search
// for null would find it and setScene(nullptr) would be refused.
bool SceneManager::isInTransition(const SceneNode* scene) const { return scene && indexOfTransition(scene) >= 0; }

// Erases one record only. In a switch from A to B the first half to finish takes one copy, and the
// other copy lets the second half still be recognised. Until then both A and B count as in
// transition.
void SceneManager::removeTransitionOf(const SceneNode* scene) {
    const s32 index = indexOfTransition(scene);
    if (index >= 0)
        Transitions.eraseUnordered(static_cast<u32>(index));
}

// Cuts a running switch short by stopping its states, so that their finish events can complete it
// in the usual way. With A to B under way and B asked to leave, B's enter state is stopped first;
// if a record still names B as entering, A's leave state is stopped too. The record is looked up
// again because the first stop may have erased it.
void SceneManager::stopTransitionStates(SceneNode* scene) {
    const STransition record = findTransition(scene);
    scene->stopStateOnChildren(record.from == scene ? record.fromState : record.toState);
    // Stopping may have ended the transition already.
    if (!isInTransition(scene))
        return;
    const STransition entering = findTransition(scene);
    if (entering.to == scene && entering.from)
        entering.from->stopStateOnChildren(entering.fromState);
}

// --- Opening and switching ---------------------------------------------------------------

bool SceneManager::setScene(SceneNode* scene, SNameId enterState) {
    if (isInTransition(scene))
        return false;
    // Defaults are filled in before the record is made, since onStateFinished compares the
    // recorded id with the id of the state that really ran.
    enterState = orDefault(enterState, defaultEnterState());
    // By index, re-reading the size: the events may change the tree.
    for (u32 i = 0; i < getChildren().size(); ++i) {
        BaseNode* child = getChildren()[i];
        // The scene being opened stays, should it be open already.
        if (child == scene)
            continue;
        queueRemoval(child);
        if (SceneNode* leaving = nodeCast<SceneNode>(child))
            sendNavigationPair(leaving, nullptr, true, {leaving}, ERM_DIRECT, ERM_DIRECT);
    }
    // A state of a dropped scene that finishes later finds no record and so completes nothing.
    // With a null scene this is where the call ends: everything is closed and there is no current
    // scene.
    Transitions.clear();
    CurrentScene = nullptr;
    if (!scene)
        return true;

    attachSceneScheduler(scene);
    addChild(scene);
    scene->setSceneManager(this, scene);
    scene->setFocused(false);
    sendAttached(scene, this);
    sendNavigationPair(nullptr, scene, true, {scene}, ERM_DIRECT, ERM_BUBBLE);

    CurrentScene = scene;
    // Stored before the state starts: a state that ended at once would otherwise find no record,
    // and the scene would never get its focus. There is no leaving scene, so one record is enough.
    Transitions.push_back(makeRecord(nullptr, SNameId(), scene, enterState, true, false));
    scene->setState(enterState, nullptr, 1);
    return true;
}

// Opens `to` in front of `from` and keeps `from` in the tree for going back. The check on `to`
// comes before any change, so a refused call leaves both scenes as they were. A switch that `from`
// is still part of is not a reason to refuse; its states are stopped instead.
bool SceneManager::navigate(SceneNode* from, SceneNode* to, SNameId leaveState, SNameId enterState, bool keepVisible) {
    if (!to || isInTransition(to))
        return false;
    leaveState = orDefault(leaveState, defaultLeaveState());
    enterState = orDefault(enterState, defaultEnterState());
    if (from && isInTransition(from))
        stopTransitionStates(from);

    BaseNode* parent = this;
    BaseNode* after = nullptr;
    if (from) {
        from->setFocused(false);
        sendNavigationPair(from, to, true, {from}, ERM_DIRECT, ERM_BUBBLE);
        // The new scene becomes the next sibling of the one it leaves. If `from` is null or has no
        // parent, it goes behind the last child of the manager.
        if (from->getParent()) {
            parent = from->getParent();
            after = from;
        }
    }
    if (!after && !getChildren().empty())
        after = getChildren().getLast();

    attachSceneScheduler(to);
    // This link is the path navigateBack walks later. It is null when there is no scene to go back
    // to.
    to->setBackLink(from);
    parent->insertChildAfter(to, after);
    to->setFocused(false);
    to->setSceneManager(this, to);
    sendAttached(to, this);
    sendNavigationPair(from, to, true, {to}, ERM_DIRECT, ERM_BUBBLE);

    if (from)
        CurrentScene = to;
    const STransition record = makeRecord(from, leaveState, to, enterState, true, keepVisible);
    Transitions.push_back(record);
    // One record for each half when both scenes play a state.
    if (from) {
        // Both copies are in place before either state starts. With a single one, the first state
        // to finish would erase it and the end of the other would go unnoticed.
        Transitions.push_back(record);
        from->setState(leaveState, nullptr, 1);
    }
    to->setState(enterState, nullptr, 1);
    return true;
}

// Goes back to a scene that must lie on the back chain of `from`, dropping the scenes skipped on
// the way. Unlike navigate, it refuses when either scene is in transition and stops nothing.
bool SceneManager::navigateBack(SceneNode* from, SceneNode* to, SNameId leaveState, SNameId enterState) {
    if (!from || !to || isInTransition(from) || isInTransition(to))
        return false;
    core::array<SceneNode*> between;
    SceneNode* walk = from->getBackLink();
    // With links D to C to B to A, going back from D to B collects C and ends at B. The walk also
    // ends at null, on returning to `from`, or at the hop limit; then `to` was not reached and the
    // call fails before anything is changed.
    for (u32 hops = 0; walk && walk != to && walk != from && hops < kMaxBackLinks; ++hops) {
        between.push_back(walk);
        walk = walk->getBackLink();
    }
    if (walk != to)
        return false;
    leaveState = orDefault(leaveState, defaultBackLeaveState());
    enterState = orDefault(enterState, defaultBackEnterState());

    for (SceneNode* skipped : between)
        queueRemoval(skipped);
    // The link now jumps over the scenes being removed and leads straight to the target.
    from->setBackLink(to);
    from->setFocused(false);
    to->setFocused(false);
    // Undoes what hideBackChain did when this scene was left: it is shown again and its scheduler
    // runs, which its enter state needs.
    to->setVisible(true);
    if (CScheduler* scheduler = to->getScheduler())
        scheduler->setEnabled(true);
    // A message box closes by its leave state alone: the scene behind it
    // never left.
    const bool messageBox = isMessageBox(from);
    if (!messageBox)
        sendNavigationPair(from, to, false, {from, to}, ERM_DIRECT, ERM_BUBBLE);

    CurrentScene = to;
    const STransition record = makeRecord(from, leaveState, to, enterState, false, false);
    Transitions.push_back(record);
    // One record, because only the box plays a state. The record still names `to`, which is where
    // leaveFinished posts the result of the box.
    if (messageBox) {
        from->setState(leaveState, nullptr, 1);
        return true;
    }
    Transitions.push_back(record);
    from->setState(leaveState, nullptr, 1);
    to->setState(enterState, nullptr, 1);
    return true;
}

SceneNode* SceneManager::showMessageBox(SceneNode* over,
                                        SNameId templateName,
                                        const core::array<core::stringw>& buttonTexts,
                                        const core::stringw& titleText,
                                        const core::stringw& bodyText) {
    // A null or busy scene, a missing template collection and an unknown template name all end in
    // null here, before anything is created.
    BaseNode* boxTemplate =
        over && !isInTransition(over) && Templates ? Templates->findTemplate(templateName) : nullptr;
    if (!boxTemplate)
        return nullptr;
    const SMessageBoxLinks& links = getMessageBoxLinks();
    if (!links.createMessageBox) {
        core::log(ELL_ERROR,
                  L"No message box class is registered: message box %ls not opened",
                  templateName.getName().c_str());
        return nullptr;
    }
    SceneNode* box = links.createMessageBox(templateName, buttonTexts, titleText, bodyText);
    if (!box)
        return nullptr;
    // The size comes from the template and must be set before the position, which is worked out
    // from it.
    box->setBounds(boxTemplate->getBounds());

    const core::vector3df& at = over->getPosition();
    const core::vector3df& overSize = over->getBounds();
    const core::vector3df& boxSize = box->getBounds();
    // Centres the box and keeps the depth of the scene. A scene at x 100 with width 800 and a box
    // of width 300 give 100 + (800 - 300) * 0.5 = 350. A box wider than the scene sticks out
    // equally on both sides.
    box->setPosition(
        core::vector3df(at.x + (overSize.x - boxSize.x) * 0.5f, at.y + (overSize.y - boxSize.y) * 0.5f, at.z));

    over->setFocused(false);
    attachSceneScheduler(box);
    box->setBackLink(over);
    BaseNode* parent = over->getParent() ? over->getParent() : this;
    BaseNode* after = over->getParent() ? over : (getChildren().empty() ? nullptr : getChildren().getLast());
    parent->insertChildAfter(box, after);
    box->setFocused(false);
    box->setSceneManager(this, box);
    sendAttached(box, this);

    CurrentScene = box;
    // The scene below plays no state, so its state id is empty and one record is enough. It is
    // marked as kept and visible.
    Transitions.push_back(makeRecord(over, SNameId(), box, defaultEnterState(), true, true));
    box->setState(defaultEnterState(), nullptr, 1);
    // The parent holds the box now.
    box->releaseRef();
    return box;
}

// --- Completion ----------------------------------------------------------------------------

bool SceneManager::onStateFinished(CEventNodeStateFinished* event) {
    SceneNode* scene = nodeCast<SceneNode>(event->node);
    if (!scene || scene->getSceneManager() != this)
        return false;
    // A copy, not a reference into the array: the completion methods erase the record first and go
    // on reading it afterwards.
    const STransition record = findTransition(scene);
    if (record.to == scene && record.toState.getId() == event->stateId)
        enterFinished(record);
    else if (record.from == scene && record.fromState.getId() == event->stateId)
        leaveFinished(record);
    return false;
}

void SceneManager::enterFinished(const STransition& record) {
    SceneNode* scene = record.to;
    // Erased before the event is posted, so whoever answers it finds this half already done.
    removeTransitionOf(scene);
    CEventSceneNavigationEnd* end = new CEventSceneNavigationEnd(record.from, record.to, record.keepFrom);
    postEvent(scene, ERM_BUBBLE, end);
    end->releaseRef();
    // Focus was taken away when the scene was opened and returns only now, once its enter state
    // has ended.
    scene->setFocused(true);
    // Hover states follow the pointer that did not move while input was off.
    if (ICursor* cursor = getDevice()->CursorControl) {
        const core::vector2di position = cursor->getPosition();
        CEventMouseInputMove* move = new CEventMouseInputMove(position.x, position.y);
        postEvent(scene, ERM_CHILDREN_FIRST, move);
        move->releaseRef();
    }
}

void SceneManager::leaveFinished(const STransition& record) {
    SceneNode* scene = record.from;
    removeTransitionOf(scene);
    const SMessageBoxLinks& links = getMessageBoxLinks();
    s32 boxResult = 0;
    // A message box reports its result to the scene it returns to, in place of the navigation end
    // event that other scenes get.
    if (links.readMessageBoxResult && links.readMessageBoxResult(scene, boxResult)) {
        CEventSceneMessageBoxResult* result = new CEventSceneMessageBoxResult(boxResult);
        if (record.to)
            postEvent(record.to, ERM_DIRECT, result);
        result->releaseRef();
    } else {
        CEventSceneNavigationEnd* end = new CEventSceneNavigationEnd(record.from, record.to, record.keepFrom);
        postEvent(scene, ERM_BUBBLE, end);
        end->releaseRef();
    }
    if (!record.keepFrom)
        queueRemoval(scene);
    else if (record.keepFromVisible)
        scene->setVisible(true);
    else
        hideBackChain(scene);
}

// Hides the scene and everything behind it, and halts their schedulers. If A was kept visible
// behind B, leaving B for C without keepVisible hides both B and A. The walk ends on coming back
// to its start, and the hop limit stops it in a loop that does not include the start.
void SceneManager::hideBackChain(SceneNode* scene) {
    SceneNode* walk = scene;
    for (u32 hops = 0; walk && hops < kMaxBackLinks; ++hops) {
        walk->setVisible(false);
        if (CScheduler* scheduler = walk->getScheduler())
            scheduler->setEnabled(false);
        walk = walk->getBackLink();
        if (walk == scene)
            break;
    }
}

} // namespace qen
