// The work of an on-road location: the request, the rounds of action
// animations while the workers work, the progressive drops, the work led by
// a tutorial, the appear move of a thrown pickup and the workers a finished
// location sets free.

#include "game/buildings/GOnRoadLocationNode.h"

#include "controls/BaseProgressBarNode.h"
#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/IObjectTutorialHost.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/GWorkerNode.h"
#include "game/level/IResidentOffice.h"
#include "scene/KeyFrameAnimator.h"
#include "scene/NodeState.h"

#include <algorithm>
#include <cstdlib>

namespace qen {

namespace {

// The building sound stops this long before the work ends.
constexpr s32 kSoundStopBeforeEnd = 600;

// Built on first use and shared, so adding the move state and playing it use the same name.
const SNameId& appearMoveState() {
    static const SNameId name("AppearMove");
    return name;
}

} // namespace

// --- Requests ---------------------------------------------------------------------------

void GOnRoadLocationNode::prepareWorkRound() {
    // Resets the counters that updateWork advances, so each work starts with its first action due.
    // The last call may take part of the store for progressive drops, which updateWork then
    // releases.
    ActionsDone = 0;
    RoundIndex = 0;
    ActionIndex = 0;
    ActionTimer = 0;
    ActionDue = true;
    ActionThreshold = workStepTime(0);
    collectActionStates();
    beginProgressiveDrops();
}

// The states of the visual's direct children (of the location's own
// children without a visual) whose names hold "Action", each once, by id.
void GOnRoadLocationNode::collectActionStates() {
    ActionStates.clear();
    const BaseNode* owner = getTemplateRoot();
    if (!owner)
        owner = this;
    for (const BaseNode* child : owner->getChildren()) {
        for (auto state = child->getStates().getIterator(); !state.atEnd(); ++state) {
            const SNameId name = SNameId::fromId(state->getKey());
            // Several children may have the same state; the search keeps each name once, so the
            // size of the list is the number of different actions.
            if (name.getName().find("Action") >= 0 && ActionStates.linearSearch(name) < 0)
                ActionStates.push_back(name);
        }
    }
    // playAction picks states by their index in this list, so the sort decides which action an
    // index means.
    std::sort(ActionStates.begin(), ActionStates.end());
}

// Asks the main office for workers and, if they are sent, leaves the location waiting for them. It
// returns false without sending anyone when the location isn't available, can't be reached, lacks
// what the work needs while a common tutorial exists, or when the office refuses.
bool GOnRoadLocationNode::requestWorkBy(IObjectTutorialHost* scene, GGameLevelScene* level, SNameId kind) {
    if (WorkState != GORW_AVAILABLE)
        return false;
    if (!level)
        level = getLevel();
    // A first tutorial that hasn't been shown yet passes by the common tutorial and makes the work
    // free.
    const bool firstPending = !FirstTutorialFileName.empty() && !FirstTutorialShown;
    SWorkDemand demand = workDemand();
    if (!kind.isEmpty())
        demand.WorkerKind = kind;
    const bool canStart = level && level->canStartWork(demand);
    if (!CommonTutorialFileName.empty() && !canStart && !firstPending) {
        showCommonTutorial(scene);
        return false;
    }
    if (!isReachable())
        return false;
    if (!kind.isEmpty()) {
        // The kind asked for replaces the usual one for this work. The old one is saved so that a
        // refusal can put it back, with Worker1 standing for none.
        SavedWorkerKind = BuildWorkerKind.isEmpty() ? GameNameConstants::Worker1 : BuildWorkerKind;
        BuildWorkerKind = kind;
    }
    RequiredWorkerCount = buildWorkers();
    auto* office = level ? dynamic_cast<IWorkerDispatcher*>(level->getMainOffice()) : nullptr;
    // The first tutorial's work costs nothing.
    const GResourceAmounts costs = firstPending ? GResourceAmounts() : buildCosts();
    const bool sent = office && office->dispatchWorkers(this, costs, RequiredWorkerCount, InfiniteMode, true);
    if (!sent) {
        if (!kind.isEmpty()) {
            BuildWorkerKind = SavedWorkerKind;
            SavedWorkerKind = SNameId();
        }
        return false;
    }
    WorkTime = 0;
    const GBuildingConfiguration* record = getConfiguration();
    // A separate build time counts only when different work states are on; -1 means none is set,
    // and the configured time is used.
    if (DifferentWorkStates && DifferentBuildTime != -1)
        WorkDuration = DifferentBuildTime;
    else
        WorkDuration = record ? record->Build.Time : 0;
    setFirstOnRoad(false);
    setSelected(true);
    WorkState = GORW_TUTORIAL_AWAITING_WORKERS;
    // Keeps the amounts as they are when the request is accepted, before the work drops any of
    // them.
    ReportedResources = getResourceAmounts();
    return true;
}

void GOnRoadLocationNode::showCommonTutorial(IObjectTutorialHost* scene) {
    // Refused requests alternate: one shows the tutorial, the next only plays the click sound, so
    // repeated clicks don't bring the tutorial up each time.
    if (TutorialToggle) {
        const GBuildingConfiguration* record = getConfiguration();
        if (scene)
            scene->showTutorialAtHint(CommonTutorialFileName, record ? record->Name : SNameId());
    } else {
        playClickSound();
    }
    TutorialToggle = !TutorialToggle;
}

// --- The level's highlights ---------------------------------------------------------------

bool GOnRoadLocationNode::isHighlightAble() const {
    return isCraftGnome() ? isChosenCraftItemReady() : isWorkAffordable();
}

bool GOnRoadLocationNode::isWorkAffordable() const {
    const GGameLevelScene* level = getLevel();
    return level && level->canAfford(currentWorkCosts());
}

// --- The work rounds --------------------------------------------------------------------

void GOnRoadLocationNode::startWork() {
    WorkState = GORW_WORKING;
    ActionIndex = 0;
    // Must be set before the first updateWork, which compares the work time with it to end a
    // round.
    NextPhaseEnd = workAnimTime(0);
    startWorkerAnimations(hasPendingTutorial(false));
    playBuildingSound(SNameId());
    if (PendingSteps.empty())
        return;
    // The current step is the last one in the list. Its state goes to the location and also to the
    // visual's own states.
    const SNameId step = PendingSteps[PendingSteps.size() - 1];
    setState(step);
    if (ControlNode* visual = getTemplateRoot())
        visual->setOwnState(step);
}

s32 GOnRoadLocationNode::workStep(s32 elapsed) const {
    const GGameLevelScene* level = getLevel();
    const GLevelConfiguration* configuration = level ? level->getLevelConfiguration() : nullptr;
    if (!configuration)
        return elapsed;
    // With a modifier of 1.5, 16 becomes 24. With 0.05 it is cut to 0, and the plain elapsed time
    // is used instead, so that the work can't stall.
    const s32 step = static_cast<s32>(static_cast<f32>(elapsed) * configuration->ModifierValues.OnRoadTimeM);
    return step > 0 ? step : elapsed;
}

void GOnRoadLocationNode::playAction(s32 index) {
    // The index must lie within ActionStates; updateWork compares it with the size of the list
    // before each call.
    setState(ActionStates[static_cast<u32>(index)], &actionStateFallback);
}

void GOnRoadLocationNode::checkProgressiveDrop(s32 distance) {
    if (!ProgressiveDrops)
        return;
    const s32 drops = dropCount();
    const s32 containers = containerCount();
    // With no more drops than containers, every check releases one. With 5 drops and 2 containers,
    // only a distance of 3 or more does, since there are not enough containers for each action.
    if (drops <= containers || distance >= drops - containers)
        releaseProduce();
}

// Each round of the workers' animation may hold several actions; d counts
// how many drops are still to come beyond the action states, so that the
// first actions of a long work press and the last ones play the states.
void GOnRoadLocationNode::updateWork(s32 elapsed) {
    static const SNameId kPress("Press");
    const s32 step = workStep(elapsed);
    WorkTime += step;
    ActionTimer += step;
    BaseProgressBarNode* bar = findProgressBar(SNameId("ProgressBar"));
    // A duration of 0 skips the bar to avoid dividing by zero; such work ends on its first update,
    // at the last check below.
    if (bar && WorkDuration != 0) {
        bar->setValue(static_cast<f32>(WorkTime) / static_cast<f32>(WorkDuration));
        bar->setVisible(true);
    }
    const s32 actionCount = static_cast<s32>(ActionStates.size());
    // With 8 drops and 3 action states the distance starts at 5, so the first five actions play
    // Press. It then goes 0, -1, -2, and its absolute value picks states 0, 1 and 2.
    const s32 distance = dropCount() - ActionsDone - actionCount;
    const s32 absolute = std::abs(distance);

    // Plays an action within the round once its step time has passed, then arms the next step.
    if (ActionTimer >= ActionThreshold && ActionDue) {
        ++ActionIndex;
        if (distance > 0 && actionCount > 0) {
            setState(kPress);
        } else {
            checkProgressiveDrop(absolute);
            if (absolute < actionCount)
                playAction(absolute);
        }
        ActionThreshold = workStepTime(ActionIndex);
        // A step time of 0 means the round holds no further action, so nothing more is due until
        // the next round starts.
        ActionDue = ActionThreshold != 0;
        ActionTimer = 0;
        ++ActionsDone;
    }

    if (WorkTime >= NextPhaseEnd) {
        // Added to the old end and not to the current time, so an update that overshoots doesn't
        // shift later rounds: a round due at 1000 but noticed at 1030 still counts the next one
        // from 1000.
        NextPhaseEnd += workAnimTime(RoundIndex);
        // The workers start another animation only if the time left covers a step of it. The index
        // is capped at the last step, as it may have run past the end.
        if (WorkDuration - WorkTime >= workStepTime(std::min(ActionIndex, workStepCount() - 1)))
            startWorkerAnimations(!hasPendingTutorial(false));
        // An action whose time didn't come within the round is played now, so the count of
        // actions, and the drops tied to it, don't fall behind.
        if (ActionDue) {
            checkProgressiveDrop(absolute);
            if (distance > 0 || absolute >= actionCount)
                setState(kPress);
            else
                playAction(absolute);
            ++ActionsDone;
        }
        // The next round starts again from the first step, while ActionsDone keeps counting over
        // the whole work.
        ActionIndex = 0;
        ActionTimer = 0;
        ActionThreshold = workStepTime(0);
        ActionDue = true;
        ++RoundIndex;
    }

    const GBuildingConfiguration* record = getConfiguration();
    // A location with a building cue of its own isn't silenced early; this applies to the sound
    // played without one.
    if (WorkTime + kSoundStopBeforeEnd >= WorkDuration && (!record || record->BuildingSoundCueName.isEmpty()))
        stopBuildingSound();
    if (WorkTime >= WorkDuration) {
        // The step isn't completed here: the state and the pending flag leave that to a later
        // stage.
        ActivationPending = true;
        WorkState = GORW_STEP_FINISHED;
        if (bar)
            bar->setVisible(false);
    }
}

// Looks the bar up by name on each call, first among the location's own children and then in the
// visual, so it doesn't depend on the pointers bound by applyTemplate.
BaseProgressBarNode* GOnRoadLocationNode::findProgressBar(SNameId name) const {
    BaseNode* found = findChildByName(name, 1);
    if (!found)
        if (ControlNode* visual = getTemplateRoot())
            found = visual->findChildByName(name);
    return nodeCast<BaseProgressBarNode>(found);
}

void GOnRoadLocationNode::updateRespawn(s32 elapsed) {
    RespawnTimer += elapsed;
    const GBuildingConfiguration* record = getConfiguration();
    // The timer runs for every location, but only an infinite one with a configuration comes back.
    if (!InfiniteMode || !record)
        return;
    BaseProgressBarNode* bar = findProgressBar(SNameId("RewindProgressBar"));
    if (RespawnTimer >= record->RewindTime) {
        if (bar)
            bar->setVisible(false);
        respawn();
    } else if (bar && record->RewindTime > 0) {
        // Sets only the value; whether the bar is seen while waiting is decided by the hover look.
        // A rewind time of 0 has already led to the respawn above.
        bar->setValue(static_cast<f32>(RespawnTimer) / static_cast<f32>(record->RewindTime));
    }
}

// --- Appearing with a move ---------------------------------------------------------------

void GOnRoadLocationNode::addAppearMoveState(const core::vector3df& from, const core::vector3df& to, s32 duration) {
    ActivationPending = true;
    ActivationTimeLeft = duration;
    core::refptr<CProperties> set(new CProperties());
    set->setVector3d("Position", from);
    core::refptr<KeyFrameAnimator> move(new KeyFrameAnimator());
    move->setProperties(set.get());
    SKeyFrame start;
    start.values.push_back(core::refptr<IPropertyData>(new CPropertyDataVector3d(from)));
    SKeyFrame end;
    // A negative duration becomes 0, since the cast to unsigned would turn it into a huge time.
    end.t = duration > 0 ? static_cast<u32>(duration) : 0;
    end.i = SKeyFrame::kLinear;
    end.values.push_back(core::refptr<IPropertyData>(new CPropertyDataVector3d(to)));
    move->addKeyFrame(start);
    move->addKeyFrame(end);
    NodeState* state = findState(appearMoveState());
    if (state) {
        // A state left from an earlier move is reused, and its old animators are removed so that
        // two moves don't compete for the position.
        state->clearAnimators();
    } else {
        state = new NodeState(appearMoveState());
        addState(state);
        // Gives up the reference held since creation; the state lives on through the node it was
        // added to, which is why it can still be used below.
        state->releaseRef();
    }
    state->addAnimator(move.get());
}

void GOnRoadLocationNode::appearWithMove(SNameId jumpState) {
    setState(randomLookState(), nullptr, 2);
    setOwnState(appearMoveState());
    setState(jumpState, nullptr, 3);
    // An available pickup is locked while it flies, so clicks and work requests, which need the
    // available state, are turned away. The lock time counts from 0.
    if (WorkState == GORW_AVAILABLE) {
        WorkState = GORW_LOCKED;
        LockTimer = 0;
    }
}

// --- Unlocking and finishing -----------------------------------------------------------------

void GOnRoadLocationNode::refreshHover() {
    CQENDevice* device = getDevice();
    ICursor* cursor = device ? device->CursorControl.get() : nullptr;
    if (!cursor)
        return;
    const core::vector2di position = cursor->getPosition();
    // Sends the location a move event at the cursor's present position, so hover is worked out
    // again although the pointer itself hasn't moved.
    core::refptr<CEventMouseInputMove> move(new CEventMouseInputMove(position.x, position.y));
    onMouseMove(move.get());
}

// Frees the workers a location held by making one copy of a present worker for each kind held.
// Without a present worker to copy or an office to receive them, nothing is made.
void GOnRoadLocationNode::rescueHeldWorkers() {
    if (HeldWorkerKinds.empty())
        return;
    GWorkerNode* model = nullptr;
    // Takes the first worker of the first list that isn't empty; its kind doesn't matter, as each
    // copy gets a new one.
    for (auto list = getPresentWorkers().getIterator(); !list.atEnd() && !model; ++list)
        if (!list->getValue().empty())
            model = list->getValue()[0];
    GGameLevelScene* level = getLevel();
    IResidentOffice* office = level ? residentOfficeOf(level->getMainOffice()) : nullptr;
    if (!model || !office)
        return;
    // The copies live beside the worker they are made from.
    BaseNode* parent = model->getParent();
    if (!parent) {
        core::log(ELL_WARNING, "On-road location %s: no layer for the workers it held", getName().getName().c_str());
        return;
    }
    const GObjectsConfiguration* objects = level->getObjectsConfiguration();
    for (SNameId kind : HeldWorkerKinds) {
        auto* rescued = nodeCast<GWorkerNode>(model->cloneNode(parent, getSceneManager()));
        if (!rescued)
            continue;
        // The copy starts out as the model's double, so its description, kind and template name
        // are replaced with those of the held worker.
        if (objects)
            rescued->setDescription(objects->findWorkerDescription(kind));
        rescued->setWorkerKind(kind);
        rescued->setTemplateName(kind);
        rescued->setLevel(level);
        // Whatever the model carries was copied too; clearing it keeps those resources from being
        // counted twice.
        rescued->getResourceAmounts().clear();
        // The copy joins the location's present workers and the office's residents, so both know
        // of it.
        addPresentWorker(rescued);
        office->addResident(rescued);
    }
}

} // namespace qen
