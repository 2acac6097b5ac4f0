/*
 * Moves the level through its stages as events arrive: preparing a stage rebuilds the list of
 * active places and picks the main office, starting it loads the limits, recipes and stock, and
 * completing it records whether the time was kept. Objective groups and objectives then hide,
 * reveal, retire or finish places along the way. Finished work is written to the history before
 * the objectives are updated, so that they can count it. The handlers share the stage flags, the
 * main office and the active places, which makes the order of assignments inside them matter.
 */
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/threads/CScheduler.h"
#include "game/app/GRandomEventList.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/ILevelPlace.h"
#include "game/level/IResidentOffice.h"
#include "game/level/IWalkSite.h"
#include "game/level/events/GameEvents.h"

// The level's reactions to its objective tree and its tasks: stages
// prepared, started and completed, objectives groups and objectives, and
// the finished work that the objectives count.

namespace qen {

namespace {

const SNameId kNormalState("Normal");
const SNameId kPlaceState("Place");
const SNameId kBuiltState("Built");
const SNameId kDestinationPoint("DestinationPoint");
// The completed objective with this name is what ends a stage in onObjectiveCompleted.
const SNameId kUserStageComplete("UserStageCompleteObjective");

// Objects that are not walk sites are passed over, so callers can hand in a whole list of mixed
// places.
void setStageActive(GObjectNode* place, bool active) {
    if (IWalkSite* site = walkSiteOf(place))
        site->setStageActive(active);
}

} // namespace

// --- Stage offices --------------------------------------------------------------------

void GGameLevelScene::setLevelObjective(ILevelObjective* objective) {
    LevelObjective.share(objective);
    // The list is emptied before the null check, so a null objective leaves no offices of the
    // former one behind.
    StageOffices.clear();
    if (!objective)
        return;
    StageCount = static_cast<s32>(objective->getStageCount());
    for (SNameId group : objective->getStageBuildingsGroups()) {
        const auto* places = PlacesByGroup.find(group);
        if (!places)
            continue;
        bool found = false;
        for (GObjectNode* place : places->getValue()) {
            if (stageOfficeOf(place)) {
                StageOffices.push_back(place);
                found = true;
            }
        }
        // A known group without an office leaves a null entry, while a group missing from
        // PlacesByGroup leaves none. Readers must therefore check entries for null and cannot take
        // an index for a stage number.
        if (!found)
            StageOffices.push_back(nullptr);
    }
    // Offices start collapsed in the Place state. The first real one becomes the main office
    // unless one is already set.
    for (GObjectNode* office : StageOffices) {
        if (!office)
            continue;
        office->setState(kPlaceState, nullptr, 2);
        stageOfficeOf(office)->setExpanded(false);
        if (!MainOffice)
            setMainOffice(office);
    }
    // A level entered again opens its first office at once. This has to follow the loop above,
    // which would otherwise put the office back into the Place state and collapse it.
    if (Reentered && !StageOffices.empty() && StageOffices[0]) {
        GObjectNode* first = StageOffices[0];
        if (!MainOffice)
            setMainOffice(first);
        IStageOffice* office = stageOfficeOf(first);
        office->spawnInitialCharacters();
        first->setState(kNormalState, nullptr, 1);
        office->setExpanded(true);
    }
}

// --- Stages ---------------------------------------------------------------------------

bool GGameLevelScene::onStagePrepared(GEventStagePrepared* event) {
    // The first stage counts as running from its preparation on; later stages wait for
    // onStageStarted.
    if (event->FirstStage)
        StageRunning = true;
    // These are reset before the ready event or the stagecoach is sent, because onStageReady sets
    // StageReady and a later reset would lose it.
    StageReady = false;
    StageFinishing = false;
    StageElapsed = 0;
    StageCountedTime = 0;
    CompressOffice = event->CompressMajorOffice;
    ExpandingOffice = event->ExpandingMajorOffice;

    // Both the list and the state must be given; locations in HiddenOnRoadByGroup are not looked
    // at.
    if (!event->PreStartLocations.empty() && !event->PreStartState.isEmpty())
        for (GObjectNode* location : OnRoadLocations)
            if (event->PreStartLocations.linearSearch(location->getName()) >= 0)
                location->setOwnState(event->PreStartState);

    // A level entered again skips the first stage's visit.
    const bool skipVisit = StageIndex < 0 && Reentered;
    // The index is still negative because onStageStarted has not run yet. In place of the
    // stagecoach the level sends the ready event itself.
    if (skipVisit) {
        core::refptr<GEventStageReady> ready(new GEventStageReady());
        RouteEvent(this, ERM_BUBBLE, ready.get());
    } else {
        spawnStagecoach(event->BuildingsGroup);
    }

    // Retires the outgoing places while the list still holds them. They stay active only when the
    // index is -1, before any stage has started, and they lose their hits either way;
    // onStageStarted gives hits back to the places in the new list.
    for (GObjectNode* place : ActivePlaces) {
        setStageActive(place, StageIndex == -1);
        if (!isInactivePlace(place))
            place->setCanBeHit(false);
    }
    ActivePlaces.clear();
    if (LevelConfiguration && !LevelConfiguration->CommonBuildingGroup.isEmpty())
        appendGroupPlaces(LevelConfiguration->CommonBuildingGroup);
    // The stage's own group joins the common group, which belongs to the active places in
    // whichever stage is being prepared.
    appendGroupPlaces(event->BuildingsGroup);
    prepareStageOffice(*event, skipVisit);

    if (!event->StageName.isEmpty() && SceneLayer) {
        // The stagecoach's visit unpauses the level; a stage that was
        // announced ready at once (no visit) must not wait for one.
        if (!skipVisit && !StageReady)
            Paused = true;
        SceneLayer->setOwnState(event->StageName);
    }
    return false;
}

// Makes the stage's office the main one and staffs it: the first stage spawns the configured
// workers, a later stage matches them to the previous office. If the group holds several offices,
// each becomes the main one in turn and the last remains.
void GGameLevelScene::prepareStageOffice(const GEventStagePrepared& event, bool skipVisit) {
    const auto* places = PlacesByGroup.find(event.BuildingsGroup);
    if (!places)
        return;
    for (GObjectNode* place : places->getValue()) {
        IStageOffice* office = stageOfficeOf(place);
        if (!office)
            continue;
        // Read before setMainOffice replaces it, since the workers are matched against the old
        // office.
        GObjectNode* previous = MainOffice.get();
        setMainOffice(place);
        if (event.FirstStage) {
            if (LevelConfiguration && LevelConfiguration->WorkersCount > 0)
                office->spawnMainWorkers(LevelConfiguration->WorkersCount);
        } else if (previous && previous != place) {
            office->matchWorkersOfOffice(previous);
        }
        office->updateWorkerCounter();
        // The office starts collapsed only if the event asks for an expansion and the visit takes
        // place. With ExpandingMajorOffice set and skipVisit true it is open at once.
        const bool expanded = !event.ExpandingMajorOffice || skipVisit;
        place->setState(expanded ? kNormalState : kPlaceState, nullptr, 2);
        office->setExpanded(expanded);
    }
}

// Starts the stage that onStagePrepared set up. Clearing the completion comes first because it
// lets pickups collect themselves, and those still listed are thrown away further down.
bool GGameLevelScene::onStageStarted(GEventStageStarted* event) {
    StageRunning = true;
    setStageCompleted(false);
    for (GObjectNode* place : ActivePlaces)
        if (!isInactivePlace(place))
            place->setCanBeHit(true);

    StageIndex = event->StageIndex;
    StageTimeLimit = event->TimeLimitMs;
    StageWithoutTime = event->WithoutTime;
    CraftGnomeName = event->CraftGnome;
    NotUpgradePlaces = event->NotUpgradePlaces;
    CraftGnome = findObjectByName(CraftGnomeName);

    // Disables the on-road object that a location manages, if the location asks for the lock.
    // onOnRoadMaterialsTaken enables it again once the location is done.
    auto lockManaged = [this](GObjectNode* location) {
        IOnRoadSite* site = onRoadSiteOf(location);
        if (!site || site->getManagedOnRoad().empty() || !site->isLockRoadForManaged())
            return;
        if (GObjectNode* managed = findObjectByName(SNameId(core::stringc(site->getManagedOnRoad()))))
            managed->setEnabled(false);
    };
    for (GObjectNode* location : OnRoadLocations)
        lockManaged(location);
    // Hidden locations are locked too, so the lock already holds when one is revealed during the
    // stage.
    for (auto group = HiddenOnRoadByGroup.getIterator(); !group.atEnd(); ++group)
        for (GObjectNode* location : group->getValue())
            lockManaged(location);

    // The list owns a reference to each pickup. A pickup leaves its parent first and is released
    // afterwards, and the list is cleared last so that no released pointer stays in it.
    for (GObjectNode* pickup : ResourcePickups) {
        if (BaseNode* parent = pickup->getParent())
            parent->removeChild(pickup);
        pickup->releaseRef();
    }
    ResourcePickups.clear();

    // A recipe counts if the gnome's amounts have an entry for it, even an entry of zero. Without
    // a gnome or a configuration the list stays empty.
    StageRecipes.clear();
    if (GObjectNode* gnome = CraftGnome.get(); gnome && LevelConfiguration) {
        const GResourceAmounts& store = gnome->getResourceAmounts();
        for (auto recipe = LevelConfiguration->CollectedItems.getIterator(); !recipe.atEnd(); ++recipe)
            if (store.find(recipe->getKey()))
                StageRecipes.push_back(recipe->getKey());
    }

    // The stage's starting amounts replace what the stock held.
    if (event->InitResources)
        for (auto entry = event->InitResources->getIterator(); !entry.atEnd(); ++entry)
            Stock[entry->getKey()] = entry->getValue();

    // These come last so that they work with the new index, limits, recipes and stock. The change
    // of resources is queued, not delivered on the spot.
    updateHittability();
    updateObjectives(false);
    deliverGameEvent(this, new GEventResourcesChanged(), EGD_QUEUED, ERM_BUBBLE);
    return false;
}

bool GGameLevelScene::onStageCompleted(GEventStageCompleted* event) {
    StageRunning = false;
    // A stage passes if the limit was kept, if the clock is off or if the stage has no time. The
    // limit itself still passes: at 120000 ms, an elapsed 120000 is in time and 120001 is not.
    // Without a configuration no result is added.
    if (LevelConfiguration)
        StageResults.push_back(event->TimeLimitMs >= StageElapsed || !LevelConfiguration->IsClockOn ||
                               StageWithoutTime);
    return false;
}

bool GGameLevelScene::onStageReady(GEventStageReady*) {
    StageReady = true;
    updateObjectives(false);
    return false;
}

// Reached when the office started in onObjectiveCompleted has compressed. The index counts from
// zero, so with 3 stages index 2 is the last, and the stagecoach is then called with no buildings
// group.
bool GGameLevelScene::onOfficeCompressed(GEventMajorOfficeCompressed*) {
    StageFinishing = true;
    updateObjectives(false);
    if (LevelObjective && static_cast<s32>(LevelObjective->getStageCount()) == StageIndex + 1)
        spawnStagecoach(SNameId());
    return true;
}

// Called with true at the end of a stage and with false at the start of the next. Pickups, drops
// and modifiers are handled both times; the request for the next stage and the end-stage modifiers
// need true.
void GGameLevelScene::setStageCompleted(bool completed) {
    StageCompleted = completed;
    if (completed)
        deliverGameEvent(this, new GEventNextStageRequested());
    // One on-road location that is both visible and enabled is enough to let the pickups collect
    // themselves.
    bool locationShown = false;
    for (GObjectNode* location : OnRoadLocations)
        locationShown = locationShown || (location->isVisible() && location->isEnabled());
    if (locationShown) {
        // A pickup that collects itself leaves the list.
        const core::array<GObjectNode*> pickups = ResourcePickups;
        for (GObjectNode* pickup : pickups) {
            IOnRoadSite* site = onRoadSiteOf(pickup);
            if (site && pickup->isEnabled() && site->isResourcePickup())
                site->autoPickUp();
        }
    }
    for (GObjectNode* object : AllObjects)
        if (ILevelPlace* place = levelPlaceOf(object))
            place->removeCollectedDrops();
    if (completed && LevelConfiguration && GlobalConfig)
        for (const core::refptr<GLevelModifier>& modifier : GlobalConfig->endStageModifiers)
            modifier->apply(LevelConfiguration->ModifierValues);
    applyLevelModifiers();
    updateObjectives(false);
}

// --- Objectives groups and objectives ----------------------------------------------------

bool GGameLevelScene::leavesStageAtFinalGroup(GObjectNode* place) const {
    // Offices and the destination point stay, and so does a building that still has free main
    // workers. A place that is no building has no workers to wait for and leaves at once.
    const ILevelPlace* building = levelPlaceOf(place);
    return !stageOfficeOf(place) && (!building || building->freeMainWorkerCount() == 0) &&
           place->getName() != kDestinationPoint;
}

bool GGameLevelScene::onGroupStarted(GEventObjectiveGroupStarted* event) {
    GroupId = event->GroupName;
    hideObjects(core::stringc(event->ObjectsToHide));
    revealGroups(core::stringc(event->AppearGroup));
    GroupNames = parseNameIdList(core::stringc(event->CollectedItems), true);

    FinalTutorialGroup = event->StageCompleteTutorialGroup;
    if (FinalTutorialGroup) {
        IStageOffice* office = stageOfficeOf(MainOffice.get());
        if (office)
            office->setClickLock(true);
        // Places are retired here if they can leave now; onObjectivesChanged retires the rest
        // later. Hits are then taken from the whole list, including places that stay active.
        for (GObjectNode* place : ActivePlaces)
            if (leavesStageAtFinalGroup(place))
                setStageActive(place, false);
        for (GObjectNode* place : ActivePlaces)
            place->setCanBeHit(false);
        if (office)
            office->setCharacterJoy(true);
    }
    if (event->RandomEvents)
        event->RandomEvents->start(this, SceneNode::getScheduler());
    return false;
}

bool GGameLevelScene::onGroupCompleted(GEventObjectiveGroupCompleted*) {
    // With the flag down, onObjectivesChanged stops retiring places.
    FinalTutorialGroup = false;
    clearGroupHistory();
    return false;
}

bool GGameLevelScene::onObjectivesChanged(GEventObjectivesChanged*) {
    if (!FinalTutorialGroup)
        return false;
    // Follows up on onGroupStarted: a building with one free worker stayed active then and is
    // retired once its count is 0. The test for being active keeps it from being retired twice.
    for (GObjectNode* place : ActivePlaces) {
        const ILevelPlace* building = levelPlaceOf(place);
        if (building && building->isStageActive() && leavesStageAtFinalGroup(place))
            setStageActive(place, false);
    }
    return false;
}

bool GGameLevelScene::onPressClickDismissed(GEventPressClickDismissed*) {
    // Undoes the retirement of the final group, but not the loss of hits.
    for (GObjectNode* place : ActivePlaces)
        setStageActive(place, true);
    return true;
}

bool GGameLevelScene::onObjectiveCompleted(GEventObjectiveCompleted* event) {
    if (event->ObjectiveName == kUserStageComplete) {
        setClockStopped(true);
        if (LevelConfiguration)
            LevelConfiguration->ModifierValues.reset();
        IStageOffice* office = stageOfficeOf(MainOffice.get());
        // Exactly one branch runs. With compression, onOfficeCompressed sets StageFinishing and
        // calls the stagecoach; without it, the same two steps happen here.
        if (CompressOffice && office) {
            // The task tells the level at once that the office compressed.
            office->startCompressing();
        } else {
            StageFinishing = true;
            if (LevelObjective && static_cast<s32>(LevelObjective->getStageCount()) == StageIndex + 1)
                spawnStagecoach(SNameId());
        }
    }
    if (!event->OnRoadsForBuiltState.empty()) {
        const core::array<SNameId> built = parseNameIdList(event->OnRoadsForBuiltState, true);
        for (GObjectNode* location : OnRoadLocations) {
            if (built.linearSearch(location->getName()) < 0)
                continue;
            location->setState(kBuiltState, nullptr, 1);
            if (event->BuiltToHistory)
                addHistory(EHA_BUILD, location, 0);
        }
        // Hidden locations take the Built state as well but get no history record, even with
        // BuiltToHistory set.
        for (auto group = HiddenOnRoadByGroup.getIterator(); !group.atEnd(); ++group)
            for (GObjectNode* location : group->getValue())
                if (built.linearSearch(location->getName()) >= 0)
                    location->setState(kBuiltState, nullptr, 1);
    }
    hideObjects(core::stringc(event->ObjectsToHide));
    revealGroups(core::stringc(event->AppearGroup));
    if (!event->ObjectiveName.isEmpty())
        CompletedObjectives.push_back(event->ObjectiveName);
    return false;
}

// --- Finished work ------------------------------------------------------------------------

void GGameLevelScene::addHistory(s32 action, GObjectNode* object, s32 amount) {
    // The object must not be null, because its name is read without a check. The building type is
    // filled in only for a place with a configuration, and actions without a quantity pass an
    // amount of 0.
    GHistoryRecord record;
    record.Action = action;
    if (const ILevelPlace* place = levelPlaceOf(object))
        if (const GBuildingConfiguration* configuration = place->getConfiguration())
            record.BuildingType = configuration->Name;
    record.Place = object->getName();
    record.Amount = amount;
    History.push_back(record);
}

bool GGameLevelScene::onBuildingCompleted(GEventBuildingCompleted* event) {
    GObjectNode* building = event->Place;
    if (!building)
        return true;
    addHistory(EHA_BUILD, building, 0);
    // Restarts the time that a building must run before a random event may break it or set it on
    // fire.
    if (ILevelPlace* place = levelPlaceOf(building))
        place->setRunningTime(0);
    updateObjectives(false);
    rebuildWalkCosts();
    return false;
}

bool GGameLevelScene::onBuildingRepaired(GEventBuildingRepaired* event) {
    GObjectNode* building = event->Place;
    if (!building)
        return false;
    addHistory(EHA_REPAIR, building, 0);
    // A repair also returns the condition to 0, which ends a break or a fire. Walk costs are left
    // alone, unlike after a completed building.
    if (ILevelPlace* place = levelPlaceOf(building)) {
        place->setRunningTime(0);
        place->setPlaceCondition(0);
    }
    updateObjectives(false);
    return false;
}

bool GGameLevelScene::onFirePutOut(GEventFirePutOut* event) {
    if (!event->Place)
        return false;
    addHistory(EHA_PUT_OUT_FIRE, event->Place, 0);
    updateObjectives(false);
    return false;
}

bool GGameLevelScene::onOnRoadMaterialsTaken(GEventOnRoadMaterialsTaken* event) {
    GObjectNode* location = event->Place;
    IOnRoadSite* site = location && location->isOfType(ELT_ON_ROAD_LOCATION) ? onRoadSiteOf(location) : nullptr;
    if (!site)
        return true;
    // Each positive amount gets its own record, and the build record follows in any case: 5
    // materials and no gold give two records.
    const GResourceAmounts::Node* materials = event->Resources.find(GameNameConstants::Materials);
    if (materials && materials->getValue() > 0)
        addHistory(EHA_TAKE_ON_ROAD_MATERIALS, location, materials->getValue());
    const GResourceAmounts::Node* gold = event->Resources.find(GameNameConstants::Gold);
    if (gold && gold->getValue() > 0)
        addHistory(EHA_TAKE_ON_ROAD_GOLD, location, gold->getValue());
    addHistory(EHA_BUILD, location, 0);

    hideObjects(core::stringc(site->getObjectsToHide()));
    revealGroups(core::stringc(site->getAppearGroupName()));
    if (!site->getManagedOnRoad().empty()) {
        GObjectNode* managed = findObjectByName(SNameId(core::stringc(site->getManagedOnRoad())));
        if (IOnRoadSite* managedSite = onRoadSiteOf(managed)) {
            // The managed object is completed along with this one. If lockManaged had disabled it,
            // it is enabled now; if there was no lock, it is disabled.
            managedSite->complete(true);
            managed->setEnabled(site->isLockRoadForManaged());
        }
    }
    applyLevelModifiers();
    postRefreshEvent();
    updateObjectives(false);
    // Pickups leave the walk costs and the StockChanged flag as they are.
    if (!site->isResourcePickup()) {
        rebuildWalkCosts();
        StockChanged = true;
    }
    updateHittability();
    return false;
}

} // namespace qen
