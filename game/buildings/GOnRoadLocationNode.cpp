/*
 * Drives a place on the road that workers are sent to, from the request for work to the handing
 * out of its stock. WorkState is the hub: update acts on it once per call, and requestWork moves
 * it from available to awaiting workers after the level's main office agrees to send them.
 * PendingSteps holds the work rounds still to do; a finished round either reopens the location or,
 * on the last one, leads through updateCompleting to complete. Rounds with a tutorial take a
 * separate branch of states that joins the same ending. Values read from the scene file override
 * the building configuration, and InitialResources, recorded when the configuration is set,
 * refills the stock on respawn.
 */
#include "game/buildings/GOnRoadLocationNode.h"

#include "audio/CSoundManager.h"
#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/PropertyReading.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"

#include <utility>

namespace qen {

namespace GNC = GameNameConstants;

namespace {

// The two rows that scene files name apart from the table.
const core::stringc kPickUpRow("PickUp");
const core::stringc kPickUpKey("IsPickUp");
const core::stringc kAltAnimRow("AltAnimAndDropValue");
const core::stringc kAltAnimKey("IsAltAnimAndDropValue");

// Used on writing only; readProperties reads the same two file keys directly. A renamed row has to
// change in both places, or a saved value is not found again.
const core::stringc& savedKey(const core::stringc& row) {
    if (row == kPickUpRow)
        return kPickUpKey;
    if (row == kAltAnimRow)
        return kAltAnimKey;
    return row;
}

core::array<SNameId> nameIds(const core::stringw& list) { return parseNameIdList(core::stringc(list), true); }

// Adds to what the amounts already hold, so a name listed twice counts 2.
void countInto(GResourceAmounts& amounts, const core::array<SNameId>& items) {
    for (SNameId item : items)
        ++amounts[item];
}

// The override when 0 or more, else the configuration's produce amount.
s32 produceAmount(s32 override, const GBuildingConfiguration* configuration, SNameId resource) {
    // Zero is a real override: it makes the location produce none of the resource even when the
    // configuration names an amount. A negative value leaves the choice to the configuration.
    if (override >= 0)
        return override;
    if (!configuration)
        return 0;
    const GResourceAmounts::Node* entry = configuration->Produce.Costs.find(resource);
    return entry ? entry->getValue() : 0;
}

} // namespace

// Queues one default step so that the location can be worked on even if no properties are ever
// read into it.
GOnRoadLocationNode::GOnRoadLocationNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBuildingNode(key, parent, manager) {
    // The condition stays the base's GBC_FOREIGN (-1) until the level
    // places the location.
    PendingSteps.push_back(SNameId(kBuildingState));
}

const EventMap& GOnRoadLocationNode::getEventMap() {
    static const EventMap map(GBuildingNode::getEventMap(),
                              {
                                  EventMap::row<&GOnRoadLocationNode::onTutorialFinishedEvent>(),
                              });
    return map;
}

bool GOnRoadLocationNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// --- Saving and copying -----------------------------------------------------------

void GOnRoadLocationNode::writeProperties(CProperties& out) const {
    GBuildingNode::writeProperties(out);
    // The table's rows that differ from a fresh location's, under their
    // file keys: a value is left out only when reading it back gives it.
    for (const SPropertyDescriptor& row : getPropertyTable()) {
        // Rows declared by base classes are left to the base call above; a row without a getter
        // has no value to write.
        if (row.ownerDepth != ReflectedDepth || !row.getter)
            continue;
        const core::refptr<IPropertyData> value = row.getter(*this);
        if (!value || (row.defaultValue && value->equals(row.defaultValue.get())))
            continue;
        out.set(savedKey(row.name), value.get());
    }
}

void GOnRoadLocationNode::readProperties(const CProperties& in) {
    // The base call comes first because the fields parsed below, such as Workers and Quest, have
    // to hold their file values by then.
    GBuildingNode::readProperties(in);
    readPresent(in, kPickUpKey, PickUp);
    readPresent(in, kAltAnimKey, AltAnimAndDropValue);

    const s32 workersIndex = in.indexOf("Workers");
    // The held workers are counted into the stock only when the file names them, so reading
    // properties without that key does not count them again.
    if (workersIndex >= 0) {
        HeldWorkerKinds = nameIds(Workers);
        countInto(getResourceAmounts(), HeldWorkerKinds);
    }
    countInto(getResourceAmounts(), nameIds(Quest));
    BuildWorkerKind = BuildWorkerName.empty() ? SNameId() : SNameId(core::stringc(BuildWorkerName));
    BuildQuestItems = nameIds(BuildQuest);
    // Properties that do not mention the states leave the queue as it is, so a partly finished
    // location keeps its remaining steps.
    if (in.indexOf("BuildingStateName") >= 0 || BuildingStateName.empty())
        queueSteps();
    if (BuiltStateName.empty())
        BuiltStateName = kBuiltState;
}

// The steps run in the listed order: the first is pushed last.
void GOnRoadLocationNode::queueSteps() {
    if (BuildingStateName.empty())
        BuildingStateName = kBuildingState;
    const core::array<SNameId> steps = parseNameIdList(BuildingStateName, true);
    PendingSteps.clear();
    // Counts down from size to 1 and indexes with i - 1, since an unsigned index would wrap around
    // below zero. The states A, B, C are stored as C, B, A; finishStep removes from the end, so A
    // goes first.
    for (u32 i = steps.size(); i > 0; --i)
        PendingSteps.push_back(steps[i - 1]);
    // finishStep recognises the last round by a queue of exactly one, so a list that parses to
    // nothing still gets one step.
    if (PendingSteps.empty())
        PendingSteps.push_back(SNameId(kBuildingState));
}

void GOnRoadLocationNode::copyValuesFrom(const BaseNode* source) {
    GBuildingNode::copyValuesFrom(source);
    const GOnRoadLocationNode* other = nodeCast<GOnRoadLocationNode>(source);
    // The base has already copied its part; a source of another class or the node itself adds
    // nothing here.
    if (!other || other == this)
        return;
    copyTableValues(*this, *other, ReflectedDepth);
    // These three are parsed from text in readProperties, so they are copied as they stand instead
    // of being parsed again.
    HeldWorkerKinds = other->HeldWorkerKinds;
    BuildWorkerKind = other->BuildWorkerKind;
    BuildQuestItems = other->BuildQuestItems;
}

// --- Configuration and derived values -------------------------------------------------

void GOnRoadLocationNode::setConfiguration(GBuildingConfiguration* configuration) {
    // The base has to store the configuration first, because the record is read back from it on
    // the next line.
    GBuildingNode::setConfiguration(configuration);
    const GBuildingConfiguration* record = getConfiguration();
    const std::pair<SNameId, s32> overrides[] = {
        {GNC::Materials, Materials},
        {GNC::Gold, Gold},
        {GNC::Stone, Stone},
        {GNC::Food, Food},
    };
    GResourceAmounts& store = getResourceAmounts();
    // With Gold at -1 and a configuration that produces 5, the stock gets 5; with Gold at 0 it
    // gets none. An amount of 0 clears an existing entry but does not create one. Other entries,
    // such as counted workers and quest items, are not touched by this loop.
    for (const auto& resource : overrides) {
        const s32 amount = produceAmount(resource.second, record, resource.first);
        if (amount > 0)
            store[resource.first] = amount;
        else if (GResourceAmounts::Node* entry = store.find(resource.first))
            entry->getValue() = 0;
    }
    // Taken after the overrides are applied, so a respawn brings back the adjusted amounts and not
    // the bare configuration's.
    InitialResources = store;
}

// An assigned personage wins over the location's own worker kind, which wins over the base's
// choice. Arrival checks and costs both ask here, so they agree on who does the work.
SNameId GOnRoadLocationNode::workerTemplateId() const {
    if (!getAssignedPersonage().isEmpty())
        return getAssignedPersonage();
    if (!BuildWorkerKind.isEmpty())
        return BuildWorkerKind;
    return GBuildingNode::workerTemplateId();
}

GResourceAmounts GOnRoadLocationNode::buildCosts(const GBuildingConfiguration* configuration) const {
    GResourceAmounts costs = GBuildingNode::buildCosts(configuration);
    const std::pair<SNameId, s32> overrides[] = {
        {GNC::Materials, BuildMaterials},
        {GNC::Gold, BuildGold},
        {GNC::Stone, BuildStone},
        {GNC::Food, BuildFood},
    };
    // An override of 0 makes the resource free, while a negative one keeps the configuration's
    // cost.
    for (const auto& resource : overrides)
        if (resource.second >= 0)
            costs[resource.first] = resource.second;
    // A kind without a count of its own (a tutorial-led work puts the
    // kind back) counts the configuration's workers, never the unset -1.
    if (!BuildWorkerKind.isEmpty())
        costs[BuildWorkerKind] = BuildWorkers >= 0 ? BuildWorkers : GBuildingNode::buildWorkers(configuration);
    // Counted apart first so that repeated items add up among themselves, then written over the
    // configuration's cost for the same item. Two equal names in BuildQuest cost 2, whatever the
    // configuration asked.
    GResourceAmounts questCounts;
    countInto(questCounts, BuildQuestItems);
    for (auto item = questCounts.getIterator(); !item.atEnd(); ++item)
        costs[item->getKey()] = item->getValue();
    return costs;
}

s32 GOnRoadLocationNode::buildWorkers(const GBuildingConfiguration* configuration) const {
    // A personage works alone, whatever count the location or its configuration gives.
    if (!getAssignedPersonage().isEmpty())
        return 1;
    // Zero falls through to the configuration here, whereas buildCosts accepts it as a count.
    if (BuildWorkers > 0)
        return BuildWorkers;
    return GBuildingNode::buildWorkers(configuration);
}

GResourceAmounts GOnRoadLocationNode::currentWorkCosts() const {
    GResourceAmounts costs = buildCosts();
    // Overwrites the entry of the kind that will really be sent, so the count matches buildWorkers
    // when a personage or the base's kind does the work.
    costs[workerTemplateId()] = buildWorkers();
    return costs;
}

// The result points into the configuration's own list, so it must not be kept beyond that record.
// Null means that no personage is assigned, no configuration is set or the configuration does not
// list this personage; callers then use their ordinary values.
const GPersonageBuildEntry* GOnRoadLocationNode::personageEntry() const {
    const GBuildingConfiguration* record = getConfiguration();
    const SNameId personage = getAssignedPersonage();
    if (!record || personage.isEmpty())
        return nullptr;
    for (const GPersonageBuildEntry& entry : record->PersonagesBuild)
        if (entry.PersonageName == personage)
            return &entry;
    return nullptr;
}

core::stringc GOnRoadLocationNode::workerWorkStates() const {
    if (const GPersonageBuildEntry* entry = personageEntry())
        return AltAnimAndDropValue ? entry->AnimationNameAlt : entry->AnimationName;
    // Reached only without a personage entry: an entry's animation name takes precedence over the
    // location's own postfix.
    if (DifferentWorkStates)
        return WorkStatePostfix;
    return GBuildingNode::workerWorkStates();
}

core::stringw GOnRoadLocationNode::displayName() const {
    return DisplayName.empty() ? GBuildingNode::displayName() : DisplayName;
}

s32 GOnRoadLocationNode::containerCount() const {
    if (ContainerCount > 0)
        return ContainerCount;
    const GBuildingConfiguration* record = getConfiguration();
    // A location without a configuration counts as one container.
    return record ? record->ContainerCount : 1;
}

s32 GOnRoadLocationNode::dropCount() const {
    // The entry's count is returned even when it is 0; the location's own count and the base's are
    // not asked then.
    if (const GPersonageBuildEntry* entry = personageEntry())
        return AltAnimAndDropValue ? entry->DropCountAlt : entry->DropCount;
    if (DropCount > 0)
        return DropCount;
    return GBuildingNode::dropCount();
}

// Counts the full list of states and not PendingSteps, so the number stays the same while steps
// are finished and resourcesPerState keeps dividing by the same value.
s32 GOnRoadLocationNode::stepCount() const {
    const s32 listed = static_cast<s32>(parseNameIdList(BuildingStateName, true).size());
    return listed > 0 ? listed : 1;
}

// --- Life in the level ----------------------------------------------------------------------

bool GOnRoadLocationNode::update(u32 elapsed) {
    // The base update runs even while the level is paused or the stage inactive; only the
    // location's own timers and states below stand still.
    GBuildingNode::update(elapsed);
    GGameLevelScene* level = getLevel();
    if ((level && level->isPaused()) || !isStageActive())
        return true;
    // Signed, because the countdowns subtract it and may pass below zero.
    const s32 step = static_cast<s32>(elapsed);
    updateActivation(step);
    updateCraft(step);
    updateQuestHintNeed();
    // One case runs per call, so a state set here is acted on at the next update.
    switch (WorkState) {
    case GORW_LOCKED:
        updateLock(step);
        break;
    case GORW_AVAILABLE:
        updateAutoPickUp(step);
        break;
    case GORW_DONE:
        updateFade(step);
        break;
    case GORW_AWAITING_WORKERS:
        if (enoughWorkersPresent())
            startWork();
        break;
    case GORW_WORKING:
        updateWork(step);
        break;
    case GORW_TUTORIAL_AWAITING_WORKERS:
        if (enoughWorkersPresent()) {
            WorkState = GORW_TUTORIAL_WORK_STARTED;
            // Workers are told whether a tutorial file of this location is still to be shown; the
            // common tutorial is left out of the question.
            startWorkerAnimations(!hasPendingTutorial(false));
        }
        break;
    case GORW_TUTORIAL_WORK_STARTED:
    case GORW_TUTORIAL_WORKING:
        updateTutorialWork(step);
        break;
    case GORW_TUTORIAL_WORK_DONE:
        finishTutorialWork();
        break;
    case GORW_COMPLETING:
        updateCompleting();
        break;
    case GORW_STEP_FINISHED:
        finishStep();
        break;
    case GORW_AWAITING_RESPAWN:
        updateRespawn(step);
        break;
    default:
        break;
    }
    return true;
}

SNameId GOnRoadLocationNode::randomLookState() const {
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    // Without a random generator the first variant is used: a template named Bush then gives
    // Bush1. The name of the node stands in when there is no template name.
    const u32 variant = random ? random->randomInRange(1, 3) : 1;
    const SNameId look = getTemplateName().isEmpty() ? getName() : getTemplateName();
    return SNameId(look.getName() + core::stringc(variant));
}

void GOnRoadLocationNode::appear() {
    setState(randomLookState(), nullptr, 2);
    // An available location is locked while it appears, so requestWork refuses it until updateLock
    // opens it again. Other states are left alone, and the timer restarts for this appearance.
    if (WorkState == GORW_AVAILABLE) {
        WorkState = GORW_LOCKED;
        LockTimer = 0;
    }
    static const SNameId kAppear("Appear");
    static const SNameId kShowObject("ShowObject");
    static const SNameId kActivate("Activate");
    setState(kAppear);
    if (CSoundManager* sounds = soundManager())
        sounds->playCue(kShowObject.getId());
    setState(kActivate, nullptr, 2);
}

// A further call before the activation replaces the delay still running.
void GOnRoadLocationNode::scheduleActivation(s32 delay) {
    ActivationPending = true;
    ActivationTimeLeft = delay;
}

void GOnRoadLocationNode::updateActivation(s32 elapsed) {
    if (!ActivationPending)
        return;
    // Zero still counts as waiting, so even a delay of 0 activates no earlier than the second
    // update. A delay of 100 with steps of 40 goes 60, 20, -20, and the fourth update activates.
    if (ActivationTimeLeft >= 0) {
        ActivationTimeLeft -= elapsed;
        return;
    }
    static const SNameId kActivate("Activate");
    setCanBeHit(true);
    setState(kActivate, nullptr, 2);
    ActivationPending = false;
}

void GOnRoadLocationNode::resetCondition() {
    GBuildingNode::resetCondition();
    // All steps are queued again, so the next work starts from the first one.
    queueSteps();
    WorkState = GORW_AVAILABLE;
    WorkTime = 0;
    RespawnTimer = 0;
}

void GOnRoadLocationNode::respawn() {
    resetCondition();
    setEnabled(true);
    setCanBeHit(true);
    setVisible(true);
    static const SNameId kRespawn("Respawn");
    setState(kRespawn);
    // The stock was given away during the work, so it is refilled from the amounts recorded in
    // setConfiguration.
    getResourceAmounts() = InitialResources;
    if (GGameLevelScene* level = getLevel())
        level->rebuildWalkCosts();
}

void GOnRoadLocationNode::finishStep() {
    // The last step leaves releasing and dropping to complete, so they are not done twice. With
    // three steps, the first two pass below and make the location available again, and the third
    // ends here.
    if (PendingSteps.size() == 1) {
        PendingSteps.clear();
        WorkState = GORW_COMPLETING;
        return;
    }
    // The departure clock is set before the workers are released, as it is in the other endings of
    // a work round.
    setDepartureClock(kDepartureClockAfterWork);
    releaseWorkers(false);
    if (SpawnResource && !ProgressiveDrops)
        dropResources(true);
    if (!PendingSteps.empty())
        PendingSteps.erase(PendingSteps.size() - 1);
    // The next step does not start by itself: it needs another requestWork, with its own workers
    // and costs.
    WorkState = GORW_AVAILABLE;
    enterHoverVisualState();
}

void GOnRoadLocationNode::updateCompleting() {
    setDepartureClock(kDepartureClockAfterWork);
    complete(true);
    // Must follow complete, which disables the location and sets it to done; an infinite location
    // reverses both and waits for its respawn instead.
    if (InfiniteMode) {
        setEnabled(true);
        setCanBeHit(true);
        WorkState = GORW_AWAITING_RESPAWN;
    }
    GGameLevelScene* level = getLevel();
    // For a location named Bridge the level receives the state OnBuildBridge, which scene files
    // can react to.
    if (IsSendBuildStateOnLevel && level)
        level->setState(SNameId(core::stringc("OnBuild") + getName().getName()), nullptr, 2);
}

void GOnRoadLocationNode::complete(bool notify) {
    showTakenAmount();
    stopBuildingSound();
    setEnabled(false);
    setCanBeHit(false);
    const SNameId built(BuiltStateName);
    setState(built);
    if (ControlNode* visual = getTemplateRoot())
        visual->setOwnState(built);
    hideProducePlate(false);
    setCondition(GBC_NORMAL);
    WorkState = GORW_DONE;
    // Held workers are dealt with before the workers who did the job are sent off.
    rescueHeldWorkers();
    if (SpawnResource && !ProgressiveDrops)
        dropResources(false);
    releaseWorkers(false);
    hideQuestHint();
    // Without notify the location reaches the same finished state, but no event tells others about
    // it.
    if (!notify)
        return;
    auto* taken = new GEventOnRoadMaterialsTaken();
    taken->Location = this;
    taken->Place = this;
    taken->Configuration = getConfiguration();
    // The amounts noted in requestWork are reported, because the stock itself may already have
    // moved to a worker.
    taken->Resources = ReportedResources;
    routeWorkerEvent(taken);
}

bool GOnRoadLocationNode::requestWork() {
    if (WorkState != GORW_AVAILABLE || !isReachable())
        return false;
    // Fixed at the request, so enoughWorkersPresent compares with the number that was actually
    // sent for.
    RequiredWorkerCount = buildWorkers();
    GGameLevelScene* level = getLevel();
    // A missing level, a missing office or an office that cannot dispatch all end as not sent.
    auto* office = level ? dynamic_cast<IWorkerDispatcher*>(level->getMainOffice()) : nullptr;
    const bool sent = office && office->dispatchWorkers(this, buildCosts(), RequiredWorkerCount, InfiniteMode, true);
    // The work fields change only after the office has agreed, so a refused request leaves the
    // location available for another try.
    if (sent) {
        WorkTime = 0;
        WorkDuration = totalWorkTime(dropCount());
        setFirstOnRoad(false);
        setSelected(true);
        WorkState = GORW_AWAITING_WORKERS;
        // Noted before any worker arrives, since the first arrival can empty the stock.
        ReportedResources = getResourceAmounts();
        prepareWorkRound();
    }
    // Posted after a refusal as well as after a success.
    if (level)
        level->postRefreshEvent();
    return sent;
}

bool GOnRoadLocationNode::enoughWorkersPresent() const {
    // The kind is asked anew on each call, so changing it while workers are on their way changes
    // who is counted.
    return presentWorkerCount(workerTemplateId()) >= RequiredWorkerCount;
}

void GOnRoadLocationNode::onWorkerArrived(GWorkerNode* worker) {
    // Only a worker sent here takes the store.
    const core::array<GWorkerNode*>* incoming = worker ? incomingList(worker->getTemplateName()) : nullptr;
    // Looked up before the base call, which handles the arrival and may take the worker off the
    // incoming list.
    const bool expected = incoming && incoming->linearSearch(worker) >= 0;
    GBuildingNode::onWorkerArrived(worker);
    if (!expected)
        return;
    worker->setDispatched(false);
    // What the worker carried here is used up by the work, so its hands are free for the stock.
    worker->getResourceAmounts().clear();
    // True in the round before the first tutorial has been shown, if the work has a positive cost.
    // The stock then stays for a later round, because this one does not complete the location.
    const bool firstFreeWork = WorkState == GORW_TUTORIAL_AWAITING_WORKERS && !FirstTutorialFileName.empty() &&
                               !FirstTutorialShown && hasPositiveBuildCost();
    if (SpawnResource || firstFreeWork)
        return;
    // The first expected worker takes the whole stock; those who arrive after it get an empty
    // load.
    worker->getResourceAmounts() = getResourceAmounts();
    getResourceAmounts().clear();
}

void GOnRoadLocationNode::updateTutorialWork(s32 elapsed) {
    // The started state lasts for one update and adds no work time.
    if (WorkState == GORW_TUTORIAL_WORK_STARTED) {
        WorkState = GORW_TUTORIAL_WORKING;
        return;
    }
    WorkTime += elapsed;
    // With a tutorial file, only the tutorial's end moves the work on.
    if (WorkTime > WorkDuration && TutorialFileName.empty() && FirstTutorialFileName.empty())
        WorkState = GORW_TUTORIAL_WORK_DONE;
}

bool GOnRoadLocationNode::onTutorialFinishedEvent(GEventTutorialFinished* event) { return onTutorialEvent(event); }

// Reacts only while a tutorial round is being worked on, and returns false whether it reacted or
// not.
bool GOnRoadLocationNode::onTutorialEvent(CEvent*) {
    if (WorkState == GORW_TUTORIAL_WORK_STARTED || WorkState == GORW_TUTORIAL_WORKING) {
        swapWorkerKinds();
        WorkState = GORW_TUTORIAL_WORK_DONE;
    }
    return false;
}

void GOnRoadLocationNode::swapWorkerKinds() {
    // Needs both kinds; with one of them empty, a swap would leave the location without a worker
    // kind of its own. Two swaps cancel out.
    if (!SavedWorkerKind.isEmpty() && !BuildWorkerKind.isEmpty())
        std::swap(SavedWorkerKind, BuildWorkerKind);
}

void GOnRoadLocationNode::finishTutorialWork() {
    const bool firstPending = !FirstTutorialFileName.empty() && !FirstTutorialShown;
    const bool secondPending = !TutorialFileName.empty() && !TutorialShown;
    // One tutorial is ticked off per round, the first before the second. With both files and a
    // positive cost, the first round returns to available and the second completes.
    if (firstPending)
        FirstTutorialShown = true;
    else if (secondPending)
        TutorialShown = true;
    // If the work costs nothing, there is no paid round to wait for, so the first tutorial alone
    // completes it.
    const bool free = FirstTutorialShown && !hasPositiveBuildCost();
    if (TutorialShown || free || (!firstPending && !secondPending)) {
        WorkState = GORW_COMPLETING;
        return;
    }
    WorkState = GORW_AVAILABLE;
    enterHoverVisualState();
    static const SNameId kNormal("Normal");
    setState(kNormal);
    setDepartureClock(kDepartureClockAfterWork);
    // Undoes the swap made at the tutorial's end, so the workers are released under the kind they
    // were sent as. With B working and A saved, the kind is B during the release and A afterwards.
    swapWorkerKinds();
    releaseWorkers(false);
    // The saved kind now takes over for the next round, and clearing it turns later swaps into
    // no-ops.
    if (!SavedWorkerKind.isEmpty() && !BuildWorkerKind.isEmpty()) {
        BuildWorkerKind = SavedWorkerKind;
        SavedWorkerKind = SNameId();
    }
}

void GOnRoadLocationNode::updateLock(s32 elapsed) {
    LockTimer += elapsed;
    if (LockTimer <= LockTimeOnAppear)
        return;
    WorkState = GORW_AVAILABLE;
    // The marker is decided only when the lock ends, from whether the location can be reached by
    // then.
    setFirstOnRoad(isReachable());
    refreshHover();
}

void GOnRoadLocationNode::updateFade(s32 elapsed) {
    const GBuildingConfiguration* record = getConfiguration();
    // Only configurations that hide after building fade; HideDone stops the work once the location
    // is fully transparent.
    if (HideDone || !record || !record->HideAfterBuilt)
        return;
    const GGameLevelScene* level = getLevel();
    const GGlobalConfig defaults;
    const GGlobalConfig& global = level && level->getGlobalConfig() ? *level->getGlobalConfig() : defaults;
    if (HideDelayLeft < 0) {
        HideDelayLeft = global.TimeToHideAfterBuilt;
        HideTimeLeft = global.HidingAfterBuiltTime;
    }
    if (HideDelayLeft > 0) {
        HideDelayLeft -= elapsed;
        return;
    }
    core::color tint = getTintColor();
    if (HideTimeLeft > 0 && global.HidingAfterBuiltTime > 0) {
        // Multiplies before dividing to keep the fraction in whole numbers: 500 left of 1000 gives
        // an alpha of 127.
        tint.setAlpha(static_cast<u32>(HideTimeLeft * 255 / global.HidingAfterBuiltTime));
        HideTimeLeft -= elapsed;
    } else {
        // A hiding time of 0 also lands here, so the location vanishes at once and nothing is
        // divided by zero.
        tint.setAlpha(0);
        HideDone = true;
    }
    setTintColor(tint);
}

void GOnRoadLocationNode::setFirstOnRoad(bool shown) {
    // Repeating the same value must not set the state again, so only a change gets through.
    if (shown == FirstOnRoadShown)
        return;
    FirstOnRoadShown = shown;
    static const SNameId kShown("FirstOnRoad");
    static const SNameId kHidden("FirstOnRoadOff");
    setState(shown ? kShown : kHidden);
}

// Each row leads one step back: Action3_2 gives Action2_2, whose own row gives Action1_2.
// Action1_1 has no row and goes to the general fallback of ControlNode.
SNameId GOnRoadLocationNode::actionStateFallback(SNameId missing) {
    static const SStateFallback kActionFallbacks[] = {
        {SNameId("Action1_2"), SNameId("Action1_1")},
        {SNameId("Action1_3"), SNameId("Action1_2")},
        {SNameId("Action1_4"), SNameId("Action1_3")},
        {SNameId("Action2_1"), SNameId("Action1_1")},
        {SNameId("Action2_2"), SNameId("Action1_2")},
        {SNameId("Action2_3"), SNameId("Action1_3")},
        {SNameId("Action2_4"), SNameId("Action1_4")},
        {SNameId("Action3_1"), SNameId("Action2_1")},
        {SNameId("Action3_2"), SNameId("Action2_2")},
        {SNameId("Action3_3"), SNameId("Action2_3")},
        {SNameId("Action3_4"), SNameId("Action2_4")},
    };
    const SNameId fallback = findFallback(kActionFallbacks, missing);
    return fallback.isEmpty() ? ControlNode::fallbackState(missing) : fallback;
}

// --- Queries ------------------------------------------------------------------------------

bool GOnRoadLocationNode::isResourcePickup() const {
    // The flag alone is not enough: the template, or the node's name without one, must also be one
    // of the four listed.
    if (!PickUp)
        return false;
    static const SNameId kPickupTemplates[] = {
        SNameId("OnRoadFood"), SNameId("OnRoadGold"), SNameId("OnRoadMaterials"), SNameId("OnRoadStone")};
    const SNameId name = getTemplateName().isEmpty() ? getName() : getTemplateName();
    for (SNameId pickup : kPickupTemplates)
        if (name == pickup)
            return true;
    return false;
}

// Worker counts are part of buildCosts, so a location with its own worker kind and a count above 0
// has a positive cost even without resources.
bool GOnRoadLocationNode::hasPositiveBuildCost() const {
    const GResourceAmounts costs = buildCosts();
    for (auto entry = costs.getIterator(); !entry.atEnd(); ++entry)
        if (entry->getValue() > 0)
            return true;
    return false;
}

// Looks among the kinds held at the location from its Workers list, not at the kind that does the
// building.
bool GOnRoadLocationNode::needsWorkerKind(SNameId kind) const {
    for (SNameId held : HeldWorkerKinds)
        if (held == kind)
            return true;
    return false;
}

bool GOnRoadLocationNode::isHeroBuild() const {
    const GBuildingConfiguration* record = getConfiguration();
    const bool hero = BuildWorkerKind == GNC::Player1 || BuildWorkerKind == GNC::CharacterTroll1 ||
                      BuildWorkerKind == GNC::CharacterWizard1;
    // Both are needed: a hero kind on the location and a configuration that lists personages.
    return hero && record && !record->PersonagesBuild.empty();
}

bool GOnRoadLocationNode::hasPendingTutorial(bool includeCommon) const {
    if (!FirstTutorialFileName.empty() && !FirstTutorialShown)
        return true;
    if (!TutorialFileName.empty() && !TutorialShown)
        return true;
    // The common tutorial has no shown flag here, so it counts as pending whenever it is named and
    // asked for.
    return includeCommon && !CommonTutorialFileName.empty();
}

GResourceAmounts GOnRoadLocationNode::resourcesPerState() const {
    const GResourceAmounts& store = getResourceAmounts();
    const s32 steps = stepCount();
    // With a single step the stock is returned whole, including entries of 0 that the division
    // below leaves out.
    if (steps <= 1)
        return store;
    GResourceAmounts share;
    for (auto entry = store.getIterator(); !entry.atEnd(); ++entry) {
        const s32 amount = entry->getValue();
        if (amount > 0)
            share[entry->getKey()] = amount > steps ? amount / steps : 1;
    }
    return share;
}

} // namespace qen
