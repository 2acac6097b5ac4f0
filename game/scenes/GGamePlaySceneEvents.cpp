// The gameplay scene's answers to the level's game events and to the
// pointer: hovers and clicks on the level's objects turned into work.

#include "game/scenes/GGamePlayScene.h"

#include "audio/CSoundManager.h"
#include "controls/ButtonNode.h"
#include "core/events/EventMap.h"
#include "core/events/RouteEvent.h"
#include "device/CQENDevice.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GGameApplication.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GGameTaskCapture.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GCraftWindowNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GInventoryNode.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GNineGridHoleNode.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/objectives/GObjectiveBase.h"
#include "game/objectives/GObjectiveContainers.h"
#include "game/objectives/GTutorialController.h"
#include "scene/events/CEventControl.h"

namespace qen {

namespace {

// Objectives of the stage's own course, which announce no task of their own.
bool isStageFlowObjective(SNameId kind) {
    static const SNameId kinds[] = {
        SNameId("UserStageCompleteObjective"),
        SNameId("LeaveDilizhansObjectiveName"),
        SNameId("MajorCompressedObjectiveName"),
        SNameId("FirstPhantomObjective"),
    };
    for (SNameId flow : kinds)
        if (kind == flow)
            return true;
    return false;
}

// A null objective gives a default SNameId, so handlers can pass event->Objective on without
// testing it first.
SNameId kindOf(const GObjectiveBase* objective) { return objective ? objective->getKindId() : SNameId(); }

} // namespace

// The map is a function-local static, built on the first call from the base class's map plus these
// rows, and shared by all scenes of this class. A handler has to have a row here for
// dispatchThroughMap to find it through this map.
const EventMap& GGamePlayScene::getEventMap() {
    static const EventMap map(GBaseSceneNode::getEventMap(),
                              {
                                  EventMap::row<&GGamePlayScene::onBuildingCompleted>(),
                                  EventMap::row<&GGamePlayScene::onLevelCompletedEvent>(),
                                  EventMap::row<&GGamePlayScene::onResourcesChanged>(),
                                  EventMap::row<&GGamePlayScene::onInventoryChanged>(),
                                  EventMap::row<&GGamePlayScene::onWorkerArrived>(),
                                  EventMap::row<&GGamePlayScene::onStageReady>(),
                                  EventMap::row<&GGamePlayScene::onStageStarted>(),
                                  EventMap::row<&GGamePlayScene::onStageCompleted>(),
                                  EventMap::row<&GGamePlayScene::onGroupStarted>(),
                                  EventMap::row<&GGamePlayScene::onObjectiveActivated>(),
                                  EventMap::row<&GGamePlayScene::onObjectiveCompleted>(),
                                  EventMap::row<&GGamePlayScene::onTutorialFinished>(),
                                  EventMap::row<&GGamePlayScene::onObjectiveTutorialRequest>(),
                                  EventMap::row<&GGamePlayScene::onStagePrepared>(),
                                  EventMap::row<&GGamePlayScene::onGroupCompleted>(),
                                  EventMap::row<&GGamePlayScene::onWorkersSent>(),
                                  EventMap::row<&GGamePlayScene::onInventoryItemUnhover>(),
                                  EventMap::row<&GGamePlayScene::onInventoryClick>(),
                                  EventMap::row<&GGamePlayScene::onHoleOverlayEnter>(),
                                  EventMap::row<&GGamePlayScene::onInventoryItemHover>(),
                                  EventMap::row<&GGamePlayScene::onCraftNoRecipes>(),
                                  EventMap::row<&GGamePlayScene::onPauseRequest>(),
                                  EventMap::row<&GGamePlayScene::onTimeStopRequest>(),
                                  EventMap::row<&GGamePlayScene::onLocationFinished>(),
                              });
    return map;
}

bool GGamePlayScene::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

// Used by the stage, group and objective handlers, which do their own work first or last and then
// return false. Without a craft window the event is dropped here and the handler carries on.
void GGamePlayScene::forwardToCraftWindow(CEvent* event) {
    if (CraftWindow)
        RouteEvent(CraftWindow, ERM_DIRECT, event);
}

// --- Game events -------------------------------------------------------------------

bool GGamePlayScene::onBuildingCompleted(GEventBuildingCompleted*) {
    refreshPanels();
    return true;
}

bool GGamePlayScene::onLevelCompletedEvent(GEventLevelCompleted*) {
    OnLevelCompleted();
    return true;
}

bool GGamePlayScene::onResourcesChanged(GEventResourcesChanged*) {
    refreshPanels();
    return true;
}

// The inventory panel gets the same event object, sent to it directly. The answer is true whether
// or not a panel exists.
bool GGamePlayScene::onInventoryChanged(GEventInventoryChanged* event) {
    if (Inventory)
        RouteEvent(Inventory, ERM_DIRECT, event);
    return true;
}

bool GGamePlayScene::onWorkerArrived(GEventWorkerArrived* event) {
    // The worker is matched against the fixed template name "Player1" here, while
    // showArrivalTutorial compares with the configuration's WorkersName. The two tests are
    // independent, so one arrival can send the leave event and also open a tutorial.
    if (Level && Level->isStagecoachStarted() && event->Worker &&
        event->Worker->getTemplateName() == SNameId("Player1")) {
        // The refptr keeps the event alive while it is routed through the level and releases it
        // when the block ends.
        core::refptr<GEventDilizhansLeave> leave(new GEventDilizhansLeave());
        RouteEvent(Level.get(), ERM_TUNNEL, leave.get());
    }
    showArrivalTutorial(event);
    return true;
}

void GGamePlayScene::showArrivalTutorial(GEventWorkerArrived* event) {
    // The main worker reaching an on-road object that still has a tutorial
    // to tell starts its first tutorial, or then its second.
    auto* location = core::reflectCast<GOnRoadLocationNode>(event->Building);
    const GLevelConfiguration* configuration = Level ? Level->getLevelConfiguration() : nullptr;
    // The configuration is null whenever Level is, so testing it before Level->getMainOffice()
    // guards that call too. The main office is excluded even though it may pass the cast to a
    // location.
    if (!location || !event->Worker || !configuration || location == Level->getMainOffice() ||
        !location->hasPendingTutorial(true) || event->Worker->getTemplateName() != configuration->WorkersName)
        return;
    // Without a record the name stays a default SNameId, and
    // GGamePlayTutorials::showTutorialAtHint returns early on such a name.
    const GBuildingConfiguration* record = location->getConfiguration();
    const SNameId name = record ? record->Name : SNameId();
    // One arrival opens at most one tutorial. If the first has already been shown, or has no file,
    // the second gets its turn; with neither left nothing opens.
    if (!location->isFirstTutorialShown() && !location->getFirstTutorialFileName().empty())
        showTutorialAtHint(location->getFirstTutorialFileName(), name);
    else if (!location->isTutorialShown() && !location->getTutorialFileName().empty())
        showTutorialAtHint(location->getTutorialFileName(), name);
}

bool GGamePlayScene::onStageReady(GEventStageReady*) {
    if (GMajorOfficeNode* office = mainOffice()) {
        office->restoreResidentDescriptions();
        // The stage's end held clicks on the level's objects until now.
        office->setClickLock(false);
    }
    return true;
}

bool GGamePlayScene::onStageStarted(GEventStageStarted* event) {
    // Only a stage with a time limit gets the caption. On a paused level it is not shown now:
    // CaptionPending remembers it, and onTutorialFinished shows it later.
    if (event->TimeLimitMs > 0 && Level) {
        if (Level->isPaused()) {
            CaptionPending = true;
        } else if (PressClickPrompt) {
            showCaption(PressClickPrompt, event->StageIndex);
            PressClickPrompt->setVisible(true);
        }
    }
    forwardToCraftWindow(event);
    return false;
}

bool GGamePlayScene::onStageCompleted(GEventStageCompleted* event) {
    // The level records whether the stage ended within its time.
    forwardToCraftWindow(event);
    hideGameHint();
    return false;
}

bool GGamePlayScene::onGroupStarted(GEventObjectiveGroupStarted* event) {
    // Cleared for each group that starts, not just for the group that closes a stage.
    TimeOverPlayed = false;
    if (event->StageCompleteTutorialGroup)
        Tutorials->resetStageCompleteReminder();
    // The time bar is settled only for the group flagged as the stage-complete one; ordinary
    // groups leave the checkpoints alone.
    GLevelObjective* objective = levelObjective();
    if (event->StageCompleteTutorialGroup && TimeBar && Level && objective) {
        const s32 stage = objective->getCurrentStage();
        // With no running stage the limit falls back to 0.
        GStageObjective* running = stage >= 0 ? objective->getStage(static_cast<u32>(stage)) : nullptr;
        const s32 limit = running ? running->getTimeLimitMs() : 0;
        const GLevelConfiguration* configuration = Level->getLevelConfiguration();
        // A checkpoint fails only when the elapsed time is strictly over the limit and the level's
        // clock is on. Finishing exactly on the limit passes, and with IsClockOn false a late
        // stage passes as well.
        if (Level->getStageElapsed() > limit && configuration && configuration->IsClockOn) {
            TimeBar->passCheckpointFail(static_cast<u32>(stage));
        } else {
            TimeBar->passCheckpointOk(static_cast<u32>(stage));
            // The bar is moved to the counted time plus what was left of this stage's limit,
            // divided by 1000 to turn milliseconds into seconds. With 120000 counted, a limit of
            // 60000 and 45000 elapsed, the value is 135000 / 1000 = 135.
            TimeBar->setValue(static_cast<f32>(Level->getStageCountedTime() + limit - Level->getStageElapsed()) /
                              1000.f);
        }
        // The stage's timing is decided by now, so the "TimeOver" cue is stopped on the passed and
        // the failed path alike.
        if (CSoundManager* sounds = getDevice()->SoundManager.get())
            sounds->stopCue(SNameId("TimeOver").getId(), 500);
    }
    if (!event->TutorialFile.empty())
        showTutorialFile(event->TutorialFile, event->StageCompleteTutorialGroup);
    forwardToCraftWindow(event);
    return false;
}

bool GGamePlayScene::onObjectiveActivated(GEventObjectiveActivated* event) {
    // This test reads the objective's name, while the sound test below reads its kind. An
    // objective whose kind is in the stage-flow list plays no "NewTask" on top of "EndTask".
    if (event->ObjectiveName == SNameId("UserStageCompleteObjective")) {
        if (NextStageButton)
            NextStageButton->setState(SNameId("Show"));
        playSound(SNameId("EndTask"));
    }
    if (!isStageFlowObjective(kindOf(event->Objective)))
        playSound(SNameId("NewTask"));
    forwardToCraftWindow(event);
    return false;
}

bool GGamePlayScene::onObjectiveCompleted(GEventObjectiveCompleted* event) {
    // Counterpart of the "Show" state that onObjectiveActivated gives this button.
    if (event->ObjectiveName == SNameId("MajorCompressedObjectiveName") && NextStageButton)
        NextStageButton->setState(SNameId("Hide"));
    // The objective's hint file tells what its completion brought.
    const GObjectiveBase* objective = event->Objective;
    // Objectives of the kind "TypedHistoryActionsCountWithTutorial" are left out, so their hint
    // file is not opened on completion even when it is set.
    if (objective && !objective->getHint().empty() &&
        objective->getKindId() != SNameId("TypedHistoryActionsCountWithTutorial"))
        showTutorialFile(objective->getHint(), false);
    if (!isStageFlowObjective(kindOf(event->Objective)))
        playSound(SNameId("TaskComplete"));
    forwardToCraftWindow(event);
    return false;
}

GBuildingNode* GGamePlayScene::getWatchedObject() const { return WatchedObject.get(); }

bool GGamePlayScene::onTutorialFinished(GEventTutorialFinished*) {
    // A stage caption held back while a tutorial ran.
    if (PressClickPrompt && !PressClickPrompt->isVisible() && CaptionPending && Level) {
        const GLevelObjective* objective = levelObjective();
        // The event carries no stage index, unlike GEventStageStarted, so the index is read from
        // the level objective, or taken as 0 when there is none.
        showCaption(PressClickPrompt, objective ? objective->getCurrentStage() : 0);
        PressClickPrompt->setVisible(true);
        CaptionPending = false;
    }
    return true;
}

bool GGamePlayScene::onObjectiveTutorialRequest(GEventObjectiveTutorialRequest* event) {
    if (!event->TutorialFile.empty()) {
        showTutorialFile(event->TutorialFile, false);
        // The flag has to be lowered after the file is shown. Showing a file in GGamePlayTutorials
        // first closes a running tip, and closeTipTutorial sets this same flag to true, which
        // would undo an earlier call.
        if (Level)
            Level->setTutorialFinished(false);
    }
    return true;
}

bool GGamePlayScene::onStagePrepared(GEventStagePrepared* event) {
    hideGameHint();
    forwardToCraftWindow(event);
    return false;
}

bool GGamePlayScene::onGroupCompleted(GEventObjectiveGroupCompleted* event) {
    // The tip is told to skip its hints but is not closed here; GGamePlayTutorials::update closes
    // it once its tick returns false.
    if (event->StageCompleteTutorialGroup) {
        if (GTutorialController* tip = Tutorials->getTipTutorial())
            tip->skipAllHints();
    }
    forwardToCraftWindow(event);
    return false;
}

bool GGamePlayScene::onWorkersSent(GEventWorkersSent* event) {
    BaseNode* bottom = findDirectChild<BaseNode>(GameMenu, "BottomPanel");
    // Only workers of the "Worker1" template reset the bottom panel. Each direct child gets
    // "NotPress", whichever of them was pressed.
    if (bottom && event->WorkerTemplate == SNameId("Worker1")) {
        for (BaseNode* child : bottom->getChildren())
            child->setState(SNameId("NotPress"));
    }
    return false;
}

bool GGamePlayScene::onInventoryItemUnhover(GEventInventoryItemUnhover*) {
    if (InventoryHint)
        InventoryHint->setState(SNameId("Disappear"));
    return true;
}

bool GGamePlayScene::onInventoryClick(GEventInventoryClick*) {
    if (InventoryHint)
        InventoryHint->setState(SNameId("Disappear"));
    return true;
}

bool GGamePlayScene::onHoleOverlayEnter(GEventHoleOverlayEnter*) {
    // The pointer is now over the overlay, so the object beneath must lose its highlight.
    // WatchedObject still names it, because onControlHoverOut leaves that field as it was.
    if (GBuildingNode* watched = WatchedObject.get())
        watched->setHovered(false);
    return true;
}

bool GGamePlayScene::onInventoryItemHover(GEventInventoryItemHover* event) {
    GGameApplication* game = GGameApplication::instance;
    GObjectsConfiguration* objects = game ? game->getObjectsConfiguration() : nullptr;
    const GBuildingConfiguration* item = objects ? objects->findBuildingTemplate(event->Item) : nullptr;
    // An item without a template, or an event without a slot, shows no hint, yet the event is
    // still answered with true.
    if (!item || !event->Slot)
        return true;
    // A template without a display name is shown under its internal name, so the hint is not blank
    // for that reason.
    const core::stringw text =
        !item->DisplayName.empty() ? item->DisplayName : core::stringw(item->Name.getName().c_str());
    Hints->showInventoryHint(text, event->Slot->getAbsoluteTransform().getTranslation(), event->Slot->getBounds());
    return true;
}

bool GGamePlayScene::onCraftNoRecipes(GEventCraftNoRecipes*) {
    // Opening a tutorial file closes the level, tip and object tutorials, so this notice waits for
    // a moment when none is running instead of replacing one.
    if (!Tutorials->anyTutorial())
        showTutorialFile(L"NoItemsToCraftTutorial.xml", true);
    return true;
}

// The event's own fields are not read. This handler and onTimeStopRequest both have
// updatePauseIndicators work the indicators out afresh.
bool GGamePlayScene::onPauseRequest(GEventPauseRequest*) {
    updatePauseIndicators();
    return true;
}

bool GGamePlayScene::onTimeStopRequest(GEventTimeStopRequest*) {
    updatePauseIndicators();
    return true;
}

bool GGamePlayScene::onLocationFinished(GEventOnRoadMaterialsTaken* event) {
    if (GOnRoadLocationNode* location = event->Location) {
        // Undoes for this one location what registerHandlers did for the level's whole object
        // list. Closing a tutorial later walks that list again, and would miss a location that had
        // left it by then.
        for (GTutorialController* tutorial :
             {Tutorials->getLevelTutorial(), Tutorials->getTipTutorial(), Tutorials->getObjectTutorial()})
            location->removePreHandler(tutorial);
    }
    return false;
}

// --- The path hint -----------------------------------------------------------------

void GGamePlayScene::showPathHint(GBuildingNode* building, bool clicked) {
    if (!Level || !building)
        return;
    // What gets marked is the obstacle in the way, not the object pointed at. Its state is changed
    // before the path is looked at, so the player sees it even when no path can be split.
    GObjectNode* obstacle = Level->findBlockingObstacle(building);
    if (auto* location = core::reflectCast<GOnRoadLocationNode>(obstacle)) {
        SWorkDemand demand;
        demand.Costs = location->buildCosts();
        demand.Workers = location->buildWorkers();
        demand.WorkerKind = location->workerTemplateId();
        // "Impending" tells that work on the obstacle could start now with the present stock and
        // workers, "DeficitHover" that something is lacking.
        location->setState(SNameId(Level->canStartWork(demand) ? "Impending" : "DeficitHover"));
    }
    GPointPath towardsOffice;
    GPointPath towardsTarget;
    // The two halves are filled only when an obstacle exists, because the path is split at it;
    // without one there is nothing to draw.
    if (!obstacle || !Level->splitObstaclePath(towardsOffice, towardsTarget))
        return;
    // Collects the glow borders of the obstacle and the target, and both marker calls get the same
    // list. An object without a border is left out, so the list can hold zero, one or two entries.
    core::array<PolygonNode*> borders;
    for (const GObjectNode* object :
         {static_cast<const GObjectNode*>(obstacle), static_cast<const GObjectNode*>(building)})
        if (PolygonNode* border = GGameLevelScene::findHoverGlowBorder(object))
            borders.push_back(border);
    // Hovering draws just the stretch to the target, as "Neutral". A click draws that stretch as
    // "Disable" and adds the stretch towards the office as "Active", provided the level has a main
    // office.
    Level->showPathMarkers(towardsTarget, SNameId(clicked ? "Disable" : "Neutral"), borders, true);
    if (clicked && Level->getMainOffice())
        Level->showPathMarkers(towardsOffice, SNameId("Active"), borders, false);
}

// --- Hover ---------------------------------------------------------------------------

bool GGamePlayScene::onControlHoverIn(CEventControlHoverIn* event) {
    if (GBaseSceneNode::onControlHoverIn(event))
        return true;
    // Done before the checks below, so the old hint goes away even when the newly gained control
    // has none of its own.
    hideGameHint();
    if (!Level)
        return false;
    // While the office is expanding on a paused level, or the stage is not ready, hovering brings
    // up no hints, collects nothing and leaves WatchedObject alone.
    if ((Level->isPaused() && Level->isExpandingOffice()) || !Level->isStageReady())
        return true;
    BaseNode* control = event->gained;
    if (!control)
        return false;
    if (control->getParent() && control->getParent()->getName() == SNameId("PersonageHint"))
        playSound(SNameId("ButtonOver"));
    if (control->getName() == SNameId("SkipTutorialButton"))
        return true;
    // A location also converts to GBuildingNode, so this cast must come before the building one.
    // In the other order road objects would take the building branch and never be collected by
    // pointing.
    if (auto* location = core::reflectCast<GOnRoadLocationNode>(control)) {
        WatchedObject = location;
        if (location->isPickUp()) {
            // Resources lying on the road are collected by pointing at them.
            if (location->isResourcePickup() && !location->isResourceStoreEmpty())
                collectPickup(location, "ResourcesAppear");
            return false;
        }
        // Objects that cannot be worked on now, and the craft gnome, get no cost hint and no path.
        // They have already become the watched object above.
        if (location->getWorkState() != GORW_AVAILABLE || location->isCraftGnome())
            return false;
        // A waiting first tutorial takes the place of the cost hint; showArrivalTutorial opens it
        // when the main worker arrives. The hint is also held back while the personage hint
        // belongs to this location.
        const bool firstTutorialWaits =
            !location->getFirstTutorialFileName().empty() && !location->isFirstTutorialShown();
        if (location != Hints->getPersonageHintOwner() && !firstTutorialWaits)
            showLocationHint(location, false);
        // Locations are reported as hovered only when they cannot be reached, unlike buildings,
        // which are reported in either case.
        if (!location->isReachable()) {
            showPathHint(location, false);
            Level->setHoveredObject(location);
        }
        return false;
    }
    if (auto* building = core::reflectCast<GBuildingNode>(control)) {
        // The main office is the exception: it is watched and gets its hint, but is not set as the
        // level's hovered object.
        if (!core::reflectCast<GMajorOfficeNode>(control))
            Level->setHoveredObject(building);
        WatchedObject = building;
        showObjectHint(building, false);
        if (!building->isReachable())
            showPathHint(building, false);
    }
    return false;
}

bool GGamePlayScene::onControlHoverOut(CEventControlHoverOut* event) {
    if (GBaseSceneNode::onControlHoverOut(event))
        return true;
    // The level's hovered object is cleared, but WatchedObject is not, so getWatchedObject can
    // still return the last object pointed at.
    if (Level)
        Level->setHoveredObject(nullptr);
    hideGameHint();
    if (Level)
        Level->hidePathHint();
    (void)event;
    return false;
}

// --- Clicks ---------------------------------------------------------------------------

bool GGamePlayScene::onButtonClick(CEventControlClicked* event) {
    if (GBaseSceneNode::onButtonClick(event))
        return true;
    // Comes before the level checks, so a click that does nothing else still counts as the start.
    // The click is not used up and goes on through the rest of the method.
    if (StartState == ESS_WAITING_FOR_CLICK) {
        // Whatever was clicked, the first click that reaches the scene
        // starts the level on the next tick.
        StartState = ESS_START_NEXT_TICK;
        if (StartButton)
            StartButton->setVisible(false);
    }
    if (!Level || !Level->getMainOffice())
        return false;
    // The prompt is dismissed only while the clock runs. The click then continues to the control
    // beneath it, so one click can both close the prompt and give an order.
    if (!Level->isClockStopped() && PressClickPrompt && PressClickPrompt->isVisible()) {
        PressClickPrompt->setVisible(false);
        core::refptr<GEventPressClickDismissed> dismissed(new GEventPressClickDismissed());
        RouteEvent(this, ERM_TUNNEL, dismissed.get());
    }
    ControlNode* control = event->control;
    if (!control)
        return false;
    if (control->getName() == SNameId("MenuButton")) {
        openInGameMenu();
        return true;
    }
    auto* location = core::reflectCast<GOnRoadLocationNode>(control);
    // The personage hint closes unless it belongs to the clicked location.
    Hints->hidePersonageHint(location);
    if (control->getName() == SNameId("ShowHintButton"))
        return Level->isPaused();
    GMajorOfficeNode* office = mainOffice();
    // The lock stops clicks on locations and buildings alone; the menu, hint and next-stage
    // buttons work regardless. onStageReady lifts it.
    const bool locked = office && office->isClickLock();
    if (location) {
        if (!locked)
            clickLocation(location);
        return false;
    }
    if (auto* building = core::reflectCast<GBuildingNode>(control)) {
        if (!locked)
            clickBuilding(building);
        return false;
    }
    // The test keeps a second click on the button from completing the same stage twice.
    if (control->getName() == SNameId("NextStageButton") && !Level->isStageCompleted())
        Level->setStageCompleted(true);
    return false;
}

void GGamePlayScene::clickLocation(GOnRoadLocationNode* location) {
    // The gnome is handled before the work state and reachability are looked at, so it opens the
    // craft window in any state and never counts as a misclick.
    if (location->isCraftGnome()) {
        if (CraftWindow)
            CraftWindow->open(Level.get());
        Hints->resetMisclicks();
        return;
    }
    if (location->getWorkState() != GORW_AVAILABLE)
        return;
    // Pick-ups that hold resources for pointing are collected in onControlHoverIn; this branch
    // takes the other kind by click. It does not ask whether the location can be reached.
    if (location->isPickUp() && !location->isResourcePickup() && !location->isSpawnResource() &&
        !location->isResourceStoreEmpty()) {
        collectPickup(location, "HideObject");
        Hints->resetMisclicks();
        return;
    }
    // Keeps one click from counting as two misclicks: a location that is both unreachable and too
    // expensive fails twice below but is counted once.
    bool counted = false;
    const bool reachable = location->isReachable();
    if (!reachable) {
        showPathHint(location, true);
        location->playInaccessibleSound();
        countMisclick();
        counted = true;
    }
    SWorkDemand demand;
    demand.Costs = location->buildCosts();
    demand.Workers = location->buildWorkers();
    demand.WorkerKind = location->workerTemplateId();
    // This runs for unreachable locations too, so the player can see both the blocked path and the
    // missing resources.
    if (Level->canStartWork(demand)) {
        hideGameHint();
        // A hero's job only opens the personage hint here; no work is requested. For other jobs
        // requestWork stands last in the condition, so it is not called for an unreachable
        // location.
        if (location->isHeroBuild())
            showPersonageHint(location, location->workerTemplateId());
        else if (reachable && location->requestWork())
            Hints->resetMisclicks();
    } else {
        location->playInaccessibleSound();
        showLocationHint(location, true);
        if (!counted)
            countMisclick();
    }
    location->playClickSound();
}

void GGamePlayScene::collectPickup(GOnRoadLocationNode* pickup, const char* cue) {
    // The amounts are read once, and the same set is added to the stock and taken from the
    // pick-up, so the two sides balance. Level must be set; both callers see to that.
    const GResourceAmounts store = pickup->getResourceAmounts();
    Level->addStock(store);
    playSound(SNameId(cue));
    pickup->takeResources(store);
}

void GGamePlayScene::clickBuilding(GBuildingNode* building) {
    GMajorOfficeNode* office = mainOffice();
    building->playClickSound();
    bool counted = false;
    const bool reachable = building->isReachable();
    // An unreachable building is counted as a misclick here, and the flag goes on to the cases
    // below so that they do not count it again.
    if (!reachable) {
        showPathHint(building, true);
        countMisclick();
        counted = true;
    }
    // Conditions not listed, GBC_BUSY among them, do nothing beyond the click sound and a possible
    // path hint.
    switch (building->getCondition()) {
    case GBC_BROKEN:
    case GBC_ON_FIRE:
        // Without an office, or when the repair cannot start, the cost hint appears, but only for
        // a reachable building. An unreachable one already has its path hint.
        if (office && office->startRepair(building)) {
            hideGameHint();
        } else if (reachable) {
            showObjectHint(building, true);
            if (!counted)
                countMisclick();
        }
        break;
    case GBC_NORMAL:
        clickNormalBuilding(building, office, counted);
        break;
    case GBC_FOREIGN:
        clickForeignBuilding(building, counted);
        break;
    default:
        break;
    }
}

void GGamePlayScene::clickNormalBuilding(GBuildingNode* building, GMajorOfficeNode* office, bool& counted) {
    GBuildingConfiguration* next = building->nextLevelConfiguration();
    // The order matters: startUpgrade acts, so it runs only after canUpgrade agrees. A null next
    // level, as on a building that cannot grow further, skips it.
    if (next && office && office->canUpgrade(building, next) && office->startUpgrade(building, next)) {
        hideGameHint();
        return;
    }
    // The hint is for an upgrade that is allowed but could not start. When the upgrade is not
    // allowed at all, the click just counts as a misclick.
    if (next && office && office->isUpgradeAllowed(building, next) && building->isReachable())
        showObjectHint(building, true);
    if (!counted) {
        countMisclick();
        counted = true;
    }
}

void GGamePlayScene::clickForeignBuilding(GBuildingNode* building, bool& counted) {
    hideGameHint();
    // No misclick is counted on this way out, since clickBuilding has already counted it for an
    // unreachable building.
    if (!building->isReachable())
        return;
    GBuildingConfiguration* configuration = building->getConfiguration();
    // Both the stock and the free workers must suffice; failing either leads to the hint and the
    // misclick below.
    if (configuration && Level->canAfford(building->captureCosts()) &&
        Level->hasFreeWorkers(building->workerTemplateId(), building->captureWorkers())) {
        core::refptr<GGameTaskCapture> task(new GGameTaskCapture(Level.get(), building, configuration));
        // Once busy, the building falls to the default case of clickBuilding, so further clicks do
        // not start a second capture.
        building->setCondition(GBC_BUSY, task.get());
        return;
    }
    showObjectHint(building, true);
    if (!counted) {
        countMisclick();
        counted = true;
    }
}

} // namespace qen
