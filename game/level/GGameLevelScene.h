#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/refptr.h"
#include "core/threads/TimerClient.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GResourceAmounts.h"
#include "game/level/GObjectNode.h"
#include "game/level/GWalkPathFinder.h"
#include "game/level/ILevelObjective.h"
#include "game/level/IWalkSite.h"
#include "scene/NodeWatchPtr.h"
#include "scene/SceneNode.h"

namespace qen {

class CEventSceneNavigationEnd;
class CEventSceneNavigationStart;
class CEventControlClicked;
class GEventBreakBuildingRequest;
class GEventBuildingCompleted;
class GEventBuildingExistsQuery;
class GEventBuildingRepaired;
class GEventBuildingRequest;
class GEventFireBuildingRequest;
class GEventFirePutOut;
class GEventLevelModifierRequest;
class GEventMajorOfficeCompressed;
class GEventObjectiveCompleted;
class GEventObjectiveGroupCompleted;
class GEventObjectiveGroupStarted;
class GEventObjectivesChanged;
class GEventOnRoadMaterialsTaken;
class GEventPauseRequest;
class GEventPressClickDismissed;
class GEventResourcesRequest;
class GEventStageCompleted;
class GEventStagePrepared;
class GEventStageReady;
class GEventStageStarted;
class GEventTimeStopRequest;
class GWGridNode;
class PolygonNode;

// The node classes of the buildings library that the level binds from its
// scene file, known here by their type ids.
enum E_LEVEL_OBJECT_TYPE_ID : u32 {
    ELT_BUILDING = 2062,
    ELT_ON_ROAD_LOCATION = 2063,
    ELT_MAJOR_OFFICE = 2064,
};

// What the level asks of the workers' home, the current main office, which
// implements it beside its node base (see setMainOffice).
class IWorkerSource {
public:
    virtual ~IWorkerSource() = default;
    // Workers of the kind that are at home and not busy.
    virtual s32 getFreeWorkerCount(SNameId kind) const = 0;
    // Residents of the kind, who do work without being paid for.
    virtual s32 getResidentCount(SNameId kind) const = 0;
    // Every resident of every kind is inside the home. A home that does not
    // track where its residents are answers true.
    virtual bool areAllResidentsHome() const { return true; }
};

// A building that can show a produce plate. The level keeps the plates
// shown at once within the global "LimitShownPlatesCount" by hiding the
// oldest; hiding a plate takes it off the level's list
// (GGameLevelScene::removeShownPlate).
class IProducePlateHolder {
public:
    virtual ~IProducePlateHolder() = default;
    virtual void hideProducePlate(bool atOnce) = 0;
};

// An object the level's highlight queue lights up: a building or an
// on-road object that could supply what the player lacks.
class IHighlightTarget {
public:
    virtual ~IHighlightTarget() = default;
    // The object's work (or chosen craft item) can be done now.
    virtual bool isHighlightAble() const = 0;
    // Shows the object's resource popup as a plate that goes away by
    // itself, brighter when able.
    virtual void showHighlightPopup(bool able) = 0;
};

// One object of the highlight queue and its step: first the length of the
// walk to it (in path points), then its distance beyond the nearest.
struct SHighlightQueueEntry {
    GObjectNode* Object = nullptr;
    IHighlightTarget* Target = nullptr;
    s32 Step = 0;
};

// The actions of the running objectives group that history objectives
// count: the codes of GHistoryRecord::Action.
enum E_HISTORY_ACTION : s32 {
    EHA_BUILD = 0,
    EHA_REPAIR = 1,
    EHA_PUT_OUT_FIRE = 2,
    EHA_TAKE_ON_ROAD_MATERIALS = 3,
    // The gold taken from an on-road object; no objective names it.
    EHA_TAKE_ON_ROAD_GOLD = 4,
};

// The code of an action name as objectives and tutorial holes write it:
// "Build", "Repair", "PutOutFire" or "TakeOnRoadMaterials"; -1 for any
// other text, which matches no record.
s32 historyActionFromName(const core::stringc& name);

// One finished action of the running objectives group.
struct GHistoryRecord {
    s32 Action = EHA_BUILD;
    // The name of the object's building configuration.
    SNameId BuildingType;
    // The object's node name.
    SNameId Place;
    s32 Amount = 0;
};

// The stagecoach on its visit: the one unit the level's own tick moves,
// paused or not.
class ILevelStagecoach {
public:
    virtual ~ILevelStagecoach() = default;
    virtual void update(u32 elapsed) = 0;
};

// What a piece of work needs before it can start: its costs, the number and
// kind of its workers, the characters that may do it instead, and whether
// it only shows a tutorial.
struct SWorkDemand {
    GResourceAmounts Costs;
    s32 Workers = 0;
    SNameId WorkerKind;
    core::array<SNameId> Personages;
    bool OnlyShowTutorial = false;
};

// The root of a level's scene file: the hub of the level world. After
// loading it binds the "Scene" node with the walk grid "WGrid", the places
// under "Buildings" (directly, or inside group nodes), the on-road objects
// under "OnRoadLocations" (group nodes hold those revealed later), the
// "Cargos" and "Effects" layers and the "MicroTutorial" hints. It owns the
// walk grid's cost map and path finder, the player's stock, and runs the
// level clock, the stage clock and the hint timers on a 20 ms tick on its
// scene's scheduler (joined when the scene is navigated to). A paused level
// ticks nothing of its own; a stopped clock or a time stop freeze the two
// clocks only.
//
// Whether the level is entered again without the map in between (the
// profile's "IsLevelLastScene") is evaluated once per level, by its first
// set-up call, so that a cached prototype and its clone do not both take
// the first visit.
class GGameLevelScene : public SceneNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GGameLevelScene, SceneNode, 2051, L"GGameLevelScene")
    QEN_NODE_CLONE(GGameLevelScene)

public:
    static constexpr u32 kTickIntervalMs = 20;

    explicit GGameLevelScene(const SContentKey& key = SContentKey(),
                             BaseNode* parent = nullptr,
                             SceneManager* manager = nullptr);
    ~GGameLevelScene() override;

    // --- BaseNode and SceneNode operations ------------------------------------

    void onLoaded() override { afterLoad(); }
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    void focusDefaultChild() override {}
    // With a developer overlay on (and the children not clipped), one more
    // item for the level itself above everything else.
    void collectRenderItems(RenderList& list) override;
    // Draws the developer overlays: the walk costs with the grid and the
    // road offsets, and the objects' arrival points, footprints and boxes.
    void render(IVideoDriver* driver) override;
    // In the developer mode F1 toggles the cost overlay and F4 the bounds
    // overlay.
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool tick(u32 elapsed) override { return update(elapsed); }

    // --- Loading and set-up ---------------------------------------------------

    // Binds the layers and objects of the loaded scene (see the class).
    void afterLoad();
    void setObjectsConfiguration(GObjectsConfiguration* configuration);
    // Holds the configuration, gives every place its level and template
    // (reporting the places it has to hide or disable, numbered from 1 in
    // each group), hides the groups of on-road objects, then adds the
    // configuration's starting resources to the stock.
    void setLevelConfiguration(GLevelConfiguration* configuration);
    // The game's global values: plate and highlight limits, the path
    // marker spacing and the micro tutorial times.
    void setGlobalConfig(const GGlobalConfig* config) { GlobalConfig = config; }
    const GGlobalConfig* getGlobalConfig() const { return GlobalConfig; }
    // The name of the running stage's craft gnome, the place that crafts
    // the items of the craft window.
    void setCraftGnomeName(SNameId name) { CraftGnomeName = name; }
    SNameId getCraftGnomeName() const { return CraftGnomeName; }
    // The working places of the common group, the random events started,
    // the refresh posted and the walk costs built.
    void startLevel();

    // The level's objective tree (see setLevelObjective below).
    ILevelObjective* getLevelObjective() const { return LevelObjective.get(); }
    // Activates the objective; a re-entered level updates it once at once.
    void startObjectives();
    // The objective's update; nothing without an objective.
    void updateObjectives(bool force);
    // The objective's stage times in seconds and their sum (none and 0
    // without an objective).
    s32 getTotalStageTime() const;
    const core::array<s32>& getStageTimes() const;

    // The game's developer mode, in which the overlay keys work.
    void setDeveloperMode(bool developer) { DeveloperMode = developer; }
    bool isCostOverlayShown() const { return ShowCostOverlay; }
    bool isBoundsOverlayShown() const { return ShowBoundsOverlay; }

    // The 20 ms tick; always keeps ticking.
    virtual bool update(u32 elapsed);

    // The running stagecoach, or null; not held.
    void setStagecoach(ILevelStagecoach* stagecoach) {
        Stagecoach = stagecoach;
        OwnStagecoach = false;
    }
    ILevelStagecoach* getStagecoach() const { return Stagecoach; }
    // Starts the stagecoach of a stage: to the first main office of the
    // building group, or with the empty group to the level's
    // "DestinationPoint" place after the last stage. The stagecoach of the
    // stage before is removed. A group without a main office has no visit:
    // the stage is announced ready at once.
    void spawnStagecoach(SNameId group);
    // A stagecoach visit runs: set by spawnStagecoach, cleared when the
    // visit ends.
    void setStagecoachStarted(bool started) { StagecoachStarted = started; }
    bool isStagecoachStarted() const { return StagecoachStarted; }

    void setPaused(bool paused) { Paused = paused; }
    bool isPaused() const { return Paused; }
    // Stops or resumes every unit of the level; enabling is ignored while a
    // modal window paused the level.
    void setSchedulerEnabled(bool enabled);
    void setModalPause(bool modal) { ModalPause = modal; }
    // Also suspends or resumes the configuration's random events.
    void setClockStopped(bool stopped);
    bool isClockStopped() const { return ClockStopped; }
    void setTimeStopRequested(bool stopped) { TimeStopRequested = stopped; }
    void setStageReady(bool ready) { StageReady = ready; }
    // The running stage asks for the main office to expand.
    void setExpandingOffice(bool expanding) { ExpandingOffice = expanding; }
    bool isExpandingOffice() const { return ExpandingOffice; }
    // The level's final stagecoach departure is over: its visit ended, or
    // the level has no destination place to leave for.
    void setFinalDepartureDone(bool done) { FinalDepartureDone = done; }
    bool isFinalDepartureDone() const { return FinalDepartureDone; }
    // The running stage's index (-1 before the first) and the number of
    // stages of the level's objective.
    void setStageIndex(s32 index) { StageIndex = index; }
    s32 getStageIndex() const { return StageIndex; }
    void setStageCount(s32 count) { StageCount = count; }
    bool isLastStage() const { return StageCount > 0 && StageIndex == StageCount - 1; }
    bool isStageReady() const { return StageReady; }
    void setFinalTutorialGroup(bool final) { FinalTutorialGroup = final; }
    // The flags of the stage's course that its objectives wait for: the
    // player closed the stage (workers sent home then walk without resting), the stage's end was reached (the office
    // compressed), the stagecoach of the final departure has left, a build
    // task upgrades the main office itself, and the tutorial an objective
    // asked for was closed.
    void setStageCompletedFlag(bool completed) { StageCompleted = completed; }
    // Names of the completed objectives, in completion order; tutorial hints
    // that wait for an objective ask here.
    void addCompletedObjective(SNameId name) { CompletedObjectives.push_back(name); }
    bool hasCompletedObjective(SNameId name) const {
        for (SNameId completed : CompletedObjectives)
            if (completed == name)
                return true;
        return false;
    }
    bool isStageCompleted() const { return StageCompleted; }
    void setStageFinishing(bool finishing) { StageFinishing = finishing; }
    bool isStageFinishing() const { return StageFinishing; }
    // The stagecoach of the final departure has left: the final departure
    // is over (one flag, which the stagecoach and the final departure set).
    void setStagecoachLeft(bool left) { FinalDepartureDone = left; }
    bool hasStagecoachLeft() const { return FinalDepartureDone; }
    void setOfficeUpgrading(bool upgrading) { OfficeUpgrading = upgrading; }
    bool isOfficeUpgrading() const { return OfficeUpgrading; }
    void setTutorialFinished(bool finished) { TutorialFinished = finished; }
    bool isTutorialFinished() const { return TutorialFinished; }
    // The running stage's clock: its limit and whether it has none.
    void setStageClock(s32 timeLimitMs, bool withoutTime);

    bool isReentered() const { return Reentered; }
    s32 getLevelNumber() const { return LevelNumber; }
    s32 getLevelTime() const { return LevelTime; }
    s32 getStageElapsed() const { return StageElapsed; }
    s32 getStageCountedTime() const { return StageCountedTime; }

    // --- Stages, groups and requests ---------------------------------------------
    //
    // The level follows the events of its objective tree, its tasks and the
    // requests of random events, tutorials and windows (the handlers below);
    // these are the operations they share.

    // Recomputes the configuration's modifier values: reset, the requested
    // modifiers, those of the idle built working places, the global
    // end-of-stage ones while the stage-complete group runs on a completed
    // stage; then broken or burning places return to normal when their
    // switch went off. Nothing without a configuration.
    void applyLevelModifiers();
    // Each named on-road object disappears ("Disappear" when it or its look
    // has that state) or is hidden, and is disabled. Then the hittability.
    void hideObjects(const core::stringc& names);
    // Shows the hidden on-road objects and other nodes of each named group
    // (a group is revealed once: its lists are emptied), plays
    // "NewResources" when a pickup appeared, then measures every on-road
    // object again and updates the hittability.
    void revealGroups(const core::stringc& groups);
    // The visible, enabled, active objects become hittable, except those
    // whose centre lies in the "Smoke" polygon of an on-road object that is
    // not completed.
    void updateHittability();
    // Sets the stage's completion; completing asks the level and its
    // children for the next stage, collects the pickups, lets the buildings
    // forget collected produce and recomputes the modifiers.
    void setStageCompleted(bool completed);
    // Holds the objective and collects each stage's main office (a null
    // entry for a stage group without one), which waits packed up; the
    // first becomes the main office. A re-entered level unpacks it at once
    // with the starting characters.
    void setLevelObjective(ILevelObjective* objective);
    // The main offices of the stages, in stage order (null for a group
    // without one).
    const core::array<GObjectNode*>& getStageOffices() const { return StageOffices; }
    // Per finished stage: whether it was finished in time.
    const core::array<bool>& getStageResults() const { return StageResults; }
    const core::array<SNameId>& getCompletedObjectives() const { return CompletedObjectives; }
    bool isStageRunning() const { return StageRunning; }
    bool isModalPause() const { return ModalPause; }
    bool isTimeStopRequested() const { return TimeStopRequested; }
    bool isFinalTutorialGroup() const { return FinalTutorialGroup; }
    bool isCompressOffice() const { return CompressOffice; }
    SNameId getGroupId() const { return GroupId; }
    const core::array<SNameId>& getGroupNames() const { return GroupNames; }
    const core::array<SNameId>& getNotUpgradePlaces() const { return NotUpgradePlaces; }
    GObjectNode* getCraftGnome() const { return CraftGnome.get(); }
    // The recipes the craft gnome can make in this stage.
    const core::array<SNameId>& getStageRecipes() const { return StageRecipes; }
    const GLevelModifierRequests& getModifierRequests() const { return ModifierRequests; }

    // --- Bound parts ------------------------------------------------------------

    GLevelConfiguration* getLevelConfiguration() const { return LevelConfiguration.get(); }
    GObjectsConfiguration* getObjectsConfiguration() const { return ObjectsConfiguration.get(); }
    BaseNode* getSceneNode() const { return SceneLayer; }
    GWGridNode* getGrid() const { return Grid; }
    BaseNode* getBuildingsNode() const { return BuildingsNode; }
    BaseNode* getOnRoadNode() const { return OnRoadNode; }
    BaseNode* getCargosNode() const { return CargosNode; }
    BaseNode* getEffectsNode() const { return EffectsNode; }
    BaseNode* getMicroTutorialNode() const { return MicroTutorialNode; }
    BaseNode* getMarkerLayer() const { return MarkerLayer.get(); }
    // Where the walking units live.
    BaseNode* getSecondMarkerLayer() const { return MarkerLayer2.get(); }
    const core::array<GObjectNode*>& getPlaces() const { return Places; }
    const core::array<GObjectNode*>& getActivePlaces() const { return ActivePlaces; }
    const core::array<GObjectNode*>& getWorkingPlaces() const { return ActivePlaces.empty() ? Places : ActivePlaces; }
    const core::map<SNameId, core::array<GObjectNode*>>& getPlacesByGroup() const { return PlacesByGroup; }
    const core::array<GObjectNode*>& getOnRoadLocations() const { return OnRoadLocations; }
    const core::map<SNameId, core::array<GObjectNode*>>& getHiddenOnRoadByGroup() const { return HiddenOnRoadByGroup; }
    const core::map<SNameId, core::array<BaseNode*>>& getHiddenOthersByGroup() const { return HiddenOthersByGroup; }
    const core::array<GObjectNode*>& getAllObjects() const { return AllObjects; }
    // The first on-road object of that name, visible ones first, then the
    // hidden groups in key order; null when none.
    GObjectNode* findObjectByName(SNameId name) const;

    // --- Walking ----------------------------------------------------------------

    GWalkPathFinder& getPathFinder() { return PathFinder; }
    // The world path between two points of the "Scene" node's space,
    // destination first (see findWorldPath).
    bool findWalkPath(const core::vector2df& from, const core::vector2df& to, GPointPath& path, bool smooth);
    // The cell count of the unsmoothed path, -1 for none.
    s32 getPathLength(const core::vector2df& from, const core::vector2df& to);
    // Every cell blocked, then the road cells opened and the footprints of
    // the visible, enabled on-road objects blocked again (a completed one
    // that hides when unreachable no longer blocks); then the on-road
    // objects and the working places update their reachability.
    void rebuildWalkCosts();
    // Writes the cost into the footprint cells of every visible, enabled
    // on-road object that is not completed, except the one given; then the
    // pickups dropped by the working places measure their walks again.
    void setFootprintCost(u8 value, const GObjectNode* except);

    // The on-road object that first blocks the road from the main office
    // to the target (all other obstacles made passable for the search):
    // one waiting for work and reachable, whose footprint lies strictly
    // inside a cell of the path. Null without one, without a grid, a main
    // office or a path; the path and the obstacle's place on it are kept.
    GObjectNode* findBlockingObstacle(GObjectNode* target);
    // The kept path as world points (thinned as walks are) in two parts:
    // from the target to the obstacle and from the obstacle to the office,
    // the obstacle's point in both. False without a kept path.
    bool splitObstaclePath(GPointPath& towardsOffice, GPointPath& towardsTarget) const;
    const GCellPath& getObstaclePath() const { return ObstaclePath; }
    s32 getObstacleIndex() const { return ObstacleIndex; }
    GObjectNode* getBlockingObstacle() const { return BlockingObstacle.get(); }

    // --- Stock ------------------------------------------------------------------

    s32 getStockAmount(SNameId id) const;
    bool hasStockAmount(SNameId id, s32 amount) const;
    // Each posts the change (to the parent, queued) and the refresh.
    void addStockAmount(SNameId id, s32 delta);
    void addStock(const GResourceAmounts& amounts);
    void spendStock(const GResourceAmounts& amounts);
    const GResourceAmounts& getStock() const { return Stock; }
    bool isStockChanged() const { return StockChanged; }
    void clearStockChanged() { StockChanged = false; }
    // Queues the resources-changed event to the parent and to the children.
    void postRefreshEvent();
    // The positive entries that are neither resources nor (unless asked)
    // worker kinds: the collected items.
    GResourceAmounts getInventoryItems(bool withWorkers) const;
    static bool isBasicResource(SNameId id);
    // The configuration's main worker, its player or one of its starting
    // characters.
    bool isWorkerKind(SNameId id) const;

    // --- History -----------------------------------------------------------------

    void addHistoryRecord(const GHistoryRecord& record) { History.push_back(record); }
    const core::array<GHistoryRecord>& getHistory() const { return History; }
    // Items crafted during the running objectives group.
    void addCraftedItem(SNameId item, s32 count) { CraftedItems[item] += count; }
    const GResourceAmounts& getCraftedItems() const { return CraftedItems; }
    // A completed objectives group leaves neither history nor crafted items.
    void clearGroupHistory();

    // --- Work availability -------------------------------------------------------

    // The current main office: the home of the workers (its IWorkerSource)
    // and the start of the walks the hints measure (its IWalkSite).
    void setMainOffice(GObjectNode* office);
    GObjectNode* getMainOffice() const { return MainOffice.get(); }
    // The main office as the workers' home; null without one.
    const IWorkerSource* workerSource() const;
    // Covered when the stock (or for worker kinds the free workers at home;
    // without a home they count as covered) holds every amount.
    bool canAfford(const GResourceAmounts& demand) const;
    bool hasFreeWorkers(SNameId kind, s32 count) const;
    // Needs a home; residents waive the costs of their kind, but the
    // workers must still be free (or, failing them, one of the characters).
    bool canStartWork(const SWorkDemand& work) const;

    // --- Resource pickups --------------------------------------------------------

    // Null is ignored; the level holds one reference while it lists one.
    void addOnRoadResource(GObjectNode* pickup);
    void removeOnRoadResource(GObjectNode* pickup);
    const core::array<GObjectNode*>& getResourcePickups() const { return ResourcePickups; }

    // --- Hints ---------------------------------------------------------------------

    // Lays markers from the template "PathPoint" along a curve through the
    // points (taken last first), spaced by "DistanceImpendingPointPath";
    // markers whose point a border polygon covers stay hidden. A spacing
    // too small to end is refused with a log line.
    void showPathMarkers(const GPointPath& points, SNameId state, const core::array<PolygonNode*>& borders, bool reset);
    const core::array<core::vector2df>& getMarkerPoints() const { return MarkerPoints; }
    // The shown markers disappear; the remembered obstacle plays
    // "ImpendingOff" unless it is hovered.
    void hidePathHint();
    void setBlockingObstacle(GObjectNode* obstacle) { BlockingObstacle = obstacle; }
    // The "Border" polygon of the object's hover glow: the last control in
    // its look whose template is a "HoverGlow" one ("HoverGlow" and two more
    // characters) decides. Null when any of them is missing.
    static PolygonNode* findHoverGlowBorder(const GObjectNode* object);
    void setHoveredObject(GObjectNode* object) { HoveredObject = object; }

    // Starts lighting up the entries, nearest first: the queue is sorted
    // farthest first (it is processed from its end), cut to the global
    // "LimitHighlightObjectCount" nearest, and each step made relative to
    // the nearest. With playStates the objects also play "NormalHighlight"
    // or "DeficitHighlight". An empty list stops the queue.
    void startHighlightQueue(const core::array<SHighlightQueueEntry>& entries, bool playStates);
    const core::array<SHighlightQueueEntry>& getHighlightQueue() const { return HighlightQueue; }
    bool isHighlightActive() const { return HighlightActive; }

    // Lists a building whose plate is shown (nothing for null or one listed
    // already); beyond the limit the oldest plate is hidden.
    void addShownPlate(IProducePlateHolder* building);
    // Its first occurrence; null is ignored.
    void removeShownPlate(IProducePlateHolder* building);
    const core::array<IProducePlateHolder*>& getShownPlates() const { return ShownPlates; }

    // Shows the hint of that name (after `delayMs` when positive) for the
    // global "MicroTutorialHideTime".
    void showMicroTutorial(SNameId id, s32 delayMs);
    // Without force nothing happens while a hint is displayed.
    void hideMicroTutorial(bool force);
    BaseNode* getShownMicroTutorial() const { return ShownMicroTutorial; }
    s32 getTutorialDelay() const { return TutorialDelay; }
    s32 getTutorialTimeLeft() const { return TutorialTimeLeft; }

protected:
    virtual bool onNavigatedTo(CEventSceneNavigationEnd* event);
    virtual bool onNavigation(CEventSceneNavigationStart* event);
    virtual bool onButtonClick(CEventControlClicked* event);

    // The reactions to the game events; each answers whether it took the
    // event.
    virtual bool onStagePrepared(GEventStagePrepared* event);
    virtual bool onStageStarted(GEventStageStarted* event);
    virtual bool onStageCompleted(GEventStageCompleted* event);
    virtual bool onGroupStarted(GEventObjectiveGroupStarted* event);
    virtual bool onGroupCompleted(GEventObjectiveGroupCompleted* event);
    virtual bool onObjectiveCompleted(GEventObjectiveCompleted* event);
    virtual bool onObjectivesChanged(GEventObjectivesChanged* event);
    virtual bool onPressClickDismissed(GEventPressClickDismissed* event);
    virtual bool onBuildingCompleted(GEventBuildingCompleted* event);
    virtual bool onOnRoadMaterialsTaken(GEventOnRoadMaterialsTaken* event);
    virtual bool onBuildingRepaired(GEventBuildingRepaired* event);
    virtual bool onFirePutOut(GEventFirePutOut* event);
    virtual bool onStageReady(GEventStageReady* event);
    virtual bool onOfficeCompressed(GEventMajorOfficeCompressed* event);
    virtual bool onBreakRequest(GEventBreakBuildingRequest* event);
    virtual bool onFireRequest(GEventFireBuildingRequest* event);
    virtual bool onResourcesRequest(GEventResourcesRequest* event);
    virtual bool onPauseRequest(GEventPauseRequest* event);
    virtual bool onTimeStopRequest(GEventTimeStopRequest* event);
    virtual bool onModifierRequest(GEventLevelModifierRequest* event);
    virtual bool onBuildingExistsQuery(GEventBuildingExistsQuery* event);

private:
    void evaluateReentry();
    void bindPlaces();
    void bindOnRoadLocations();
    void bindMicroTutorial();
    void configurePlace(GObjectNode* place, s32 number);
    // The level and, when its template has one, the configuration of an on-road object.
    void configureOnRoadLocation(GObjectNode* location);
    void appendGroupPlaces(SNameId group);
    void postInventoryChange(const GResourceAmounts& amounts);
    // Breaks or sets on fire one random matching building (see the
    // requests' handlers).
    void breakRandomBuilding(const GEventBuildingRequest& request, s32 condition);
    // The places of every stage-complete-group rule: not the main office,
    // no main workers present and not the final destination.
    bool leavesStageAtFinalGroup(GObjectNode* place) const;
    void prepareStageOffice(const GEventStagePrepared& event, bool skipVisit);
    void addHistory(s32 action, GObjectNode* object, s32 amount);
    // Whether the place's type and name are in the lists (an empty list
    // does not restrict).
    static bool
    matchesRequest(GObjectNode* place, const core::array<SNameId>& types, const core::array<SNameId>& names);
    void updateMicroTutorialTimers(u32 elapsed);
    void drawCostOverlay(IVideoDriver* driver) const;
    void drawBoundsOverlay(IVideoDriver* driver) const;
    // Lights up at most one entry per tick: the last, once its step times
    // "FeedbackFactorForTime" has passed.
    void advanceHighlightQueue(u32 elapsed);

    // Level configuration and values.
    core::refptr<GLevelConfiguration> LevelConfiguration;
    core::refptr<GObjectsConfiguration> ObjectsConfiguration;
    core::refptr<ILevelObjective> LevelObjective;
    const GGlobalConfig* GlobalConfig = nullptr;
    SNameId CraftGnomeName;
    bool EntryEvaluated = false;
    bool Reentered = false;
    s32 LevelNumber = 0;

    // Bound layers.
    BaseNode* SceneLayer = nullptr;
    NodeWatchPtr<BaseNode> MarkerLayer;
    NodeWatchPtr<BaseNode> MarkerLayer2;
    GWGridNode* Grid = nullptr;
    BaseNode* BuildingsNode = nullptr;
    BaseNode* OnRoadNode = nullptr;
    BaseNode* CargosNode = nullptr;
    BaseNode* EffectsNode = nullptr;
    BaseNode* MicroTutorialNode = nullptr;

    // Objects.
    core::array<GObjectNode*> Places;
    core::array<GObjectNode*> ActivePlaces;
    core::map<SNameId, core::array<GObjectNode*>> PlacesByGroup;
    core::array<GObjectNode*> OnRoadLocations;
    core::array<GObjectNode*> ResourcePickups;
    core::map<SNameId, core::array<GObjectNode*>> HiddenOnRoadByGroup;
    core::map<SNameId, core::array<BaseNode*>> HiddenOthersByGroup;
    core::array<GObjectNode*> AllObjects;
    NodeWatchPtr<GObjectNode> MainOffice;

    ILevelStagecoach* Stagecoach = nullptr;
    // The node of the stagecoach spawnStagecoach made.
    NodeWatchPtr<BaseNode> StagecoachNode;
    bool OwnStagecoach = false;
    bool StagecoachStarted = false;

    // Clocks and flags.
    bool Paused = false;
    bool ClockStopped = true;
    bool ModalPause = false;
    bool TimeStopRequested = false;
    bool StageReady = false;
    bool ExpandingOffice = false;
    bool FinalDepartureDone = false;
    s32 StageIndex = -1;
    s32 StageCount = 0;
    bool FinalTutorialGroup = false;
    bool StageCompleted = false;
    core::array<SNameId> CompletedObjectives;
    core::array<bool> StageResults;
    core::array<GObjectNode*> StageOffices;
    bool StageRunning = false;
    bool CompressOffice = false;
    SNameId GroupId;
    core::array<SNameId> GroupNames;
    core::array<SNameId> NotUpgradePlaces;
    NodeWatchPtr<GObjectNode> CraftGnome;
    core::array<SNameId> StageRecipes;
    GLevelModifierRequests ModifierRequests;
    bool StageFinishing = false;
    bool OfficeUpgrading = false;
    bool TutorialFinished = false;
    bool StageWithoutTime = false;
    s32 StageTimeLimit = 0;
    s32 StageElapsed = 0;
    s32 StageCountedTime = 0;
    s32 LevelTime = 0;

    // Developer overlays.
    bool DeveloperMode = false;
    bool ShowCostOverlay = false;
    bool ShowBoundsOverlay = false;

    // Walking and stock.
    GWalkPathFinder PathFinder;
    GResourceAmounts Stock;
    bool StockChanged = false;
    core::array<GHistoryRecord> History;
    GResourceAmounts CraftedItems;

    // Hints.
    core::array<core::vector2df> MarkerPoints;
    NodeWatchPtr<GObjectNode> BlockingObstacle;
    GCellPath ObstaclePath;
    s32 ObstacleIndex = -1;
    NodeWatchPtr<GObjectNode> HoveredObject;
    core::array<IProducePlateHolder*> ShownPlates;
    core::array<SHighlightQueueEntry> HighlightQueue;
    bool HighlightPlayStates = false;
    bool HighlightActive = false;
    s32 HighlightElapsed = 0;
    NodeWatchPtr<BaseNode> ShownMicroTutorial;
    SNameId PendingTutorialId;
    SNameId ShownTutorialId;
    s32 TutorialDelay = 0;
    s32 TutorialTimeLeft = 0;
};

} // namespace qen
