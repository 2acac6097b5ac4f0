#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "core/refptr.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GResourceAmounts.h"
#include "game/buildings/GProduceIndicator.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/ILevelPlace.h"
#include "game/level/IWalkSite.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CSoundCue;
class CSoundManager;
class GWorkerNode;
class GSplineNode;
class GEventResourcesChanged;
class CEventControlHoverIn;
class CEventControlHoverOut;
class GGameTask;
class GWGridNode;
class SceneNode;
struct SWorkStateTimes;

// Which work a building offers.
enum GBuildingCondition : s32 {
    GBC_FOREIGN = -1, // must be captured first
    GBC_NORMAL = 0,   // built and working; may be upgraded
    GBC_BUSY = 1,     // a task runs on it
    GBC_BROKEN = 2,   // must be repaired
    GBC_ON_FIRE = 3,  // the fire must be put out
};

// A building standing on a place of a level: a production building, and
// the base of the main office and the on-road objects. It holds its
// building type as a shared configuration record (and the one it had before
// the last change), offers the work of its condition with its costs and
// workers, shows a build-state icon telling whether the level can afford
// that work, keeps the task running on it, and tracks the workers that
// walk to it and stand at it. It ticks every 50 ms on its scene's
// scheduler. Its operations of the same names serve the level as its
// ILevelPlace.
class GBuildingNode : public GObjectNode,
                      public IWalkSite,
                      public IProducePlateHolder,
                      public ILevelPlace,
                      public IHighlightTarget {
    QEN_REFLECTIVE_CLASS(GBuildingNode, GObjectNode, 2062, L"GBuildingNode")
    QEN_NODE_CLONE(GBuildingNode)

public:
    static constexpr u32 kTickIntervalMs = 50;
    // A building is picked for random breaks and fires only after it ran
    // this long since its last build or repair.
    static constexpr s32 kInitialRunningTime = 10000;
    // Arrival markers closer than this count as one point.
    static constexpr f32 kArrivalPointMergeDistance = 3.f;

    explicit GBuildingNode(const SContentKey& key = SContentKey(),
                           BaseNode* parent = nullptr,
                           SceneManager* manager = nullptr);
    ~GBuildingNode() override;

    // --- Node and control operations ------------------------------------------

    void onLoaded() override {}
    // Also shares the configuration of a GBuildingNode source.
    void copyValuesFrom(const BaseNode* source) override;
    void collectRenderItems(RenderList& list) override;
    // Also plays the configuration's custom sound of the state.
    void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1) override;
    void applyTemplate() override;
    void enterClickVisualState() override;
    void enterAfterClickVisualState() override {}
    void enterPressVisualState() override;
    void enterHoverVisualState() override;
    void enterFocusVisualState() override {}
    void updateVisualState() override {}
    bool onMouseDown(CEventMouseInputLeftDown* event) override;
    bool onMouseUp(CEventMouseInputLeftUp* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    bool tick(u32 elapsed) override {
        update(elapsed);
        return true;
    }
    // Grows the running time while the building is stage-active and the
    // level runs; the departure clock always advances.
    bool update(u32 elapsed) override;

    // --- Configuration and work -----------------------------------------------

    // Null changes nothing; otherwise the current record becomes the
    // previous one.
    void setConfiguration(GBuildingConfiguration* configuration) override;
    GBuildingConfiguration* getConfiguration() const override { return Configuration.get(); }
    GBuildingConfiguration* getPreviousConfiguration() const { return PreviousConfiguration.get(); }
    // The configuration's BuildWorkerName, else the level's main worker kind.
    virtual SNameId workerTemplateId() const;
    GBuildingConfiguration* nextLevelConfiguration() const;
    bool isUpgradeAllowed() const;
    bool isIdle() const;
    bool canProduce() const;
    bool isCraftGnome() const override;
    void setInactive(bool inactive) override;
    bool isInactive() const override { return Inactive != 0; }

    // The costs of a work action of the configuration given, else of the
    // building's own; empty without any.
    virtual GResourceAmounts buildCosts(const GBuildingConfiguration* configuration = nullptr) const;
    GResourceAmounts repairCosts(const GBuildingConfiguration* configuration = nullptr) const;
    GResourceAmounts putOutFireCosts(const GBuildingConfiguration* configuration = nullptr) const;
    GResourceAmounts captureCosts(const GBuildingConfiguration* configuration = nullptr) const;
    // The workers of a work action: its Workers less the level's
    // WorkersCostA rounded to the nearest integer, at least 1; 0 without
    // any configuration.
    virtual s32 buildWorkers(const GBuildingConfiguration* configuration = nullptr) const;
    s32 repairWorkers(const GBuildingConfiguration* configuration = nullptr) const;
    s32 putOutFireWorkers(const GBuildingConfiguration* configuration = nullptr) const;
    s32 captureWorkers(const GBuildingConfiguration* configuration = nullptr) const;
    // The demand of the work of the current condition, the workers
    // included under the building's worker kind.
    virtual GResourceAmounts currentWorkCosts() const;
    virtual core::stringc workerWorkStates() const;
    virtual core::stringw displayName() const;

    // --- Condition --------------------------------------------------------------

    // Stores the condition and the task (holding one reference; the old
    // task is released), frees the present workers and refreshes the looks.
    void setCondition(GBuildingCondition condition, GGameTask* task = nullptr);
    GBuildingCondition getCondition() const { return Condition; }
    // The condition as the level sets it: no task.
    s32 getPlaceCondition() const override { return Condition; }
    void setPlaceCondition(s32 condition) override;
    // An on-road pickup of the template, handed to spawnRandomResource at
    // the middle of the spawn curve; removed again when it is not taken.
    bool spawnResourcePile(BaseNode* layer,
                           GBuildingConfiguration* configuration,
                           SNameId templateId,
                           const GResourceAmounts& amounts) override;
    GGameTask* getRunningTask() const { return RunningTask.get(); }
    virtual void resetCondition();

    // --- Looks and sounds ---------------------------------------------------------

    virtual void bindBuildStateIcon();
    void updateBuildStateIcon();
    BaseNode* getBuildStateIcon() const { return BuildStateIcon.get(); }
    SNameId getShownIconState() const { return ShownIconState; }
    // The hover look the level lights the building with; empty for none.
    SNameId hoverStateId() const;
    void playConditionState();
    void setSelected(bool selected);
    void playClickSound();
    void playInaccessibleSound();
    // The device's sound manager; null without a device.
    static CSoundManager* soundManager();
    // An empty cue means the configuration's building sound. The playing
    // instance is kept until stopBuildingSound.
    virtual CSoundCue* playBuildingSound(SNameId cue);
    // Fades the kept instance out over 300 ms.
    virtual void stopBuildingSound();
    // The star icons enter "Star" and the level (-1 the configuration's),
    // or "BuyStar" and the level when it was just bought and rose.
    virtual void updateStars(s32 level, bool bought);
    BaseNode* getStarIcons() const { return StarIcons; }
    virtual bool onResourcesChanged(CEvent* event);
    bool onResourcesChangedEvent(GEventResourcesChanged* event);
    bool onHoverInEvent(CEventControlHoverIn* event);
    bool onHoverOutEvent(CEventControlHoverOut* event);

    // --- The produce plate ---------------------------------------------------------------

    // Shows the resource and amount on the plate over the building; with
    // keepShown it stays (and joins the level's shown plates), otherwise it
    // goes after the global TimeToDisappearProducePlate.
    virtual void showResourcePopup(SNameId resource, s32 amount, bool keepShown, bool bright);
    // The first of the random resources Food, Gold, Stone, Materials that
    // gives at least 1, with that minimum.
    virtual void showRandomResourcePopup(bool keepShown, bool bright);
    void hideProducePlate(bool atOnce) override;
    BaseNode* getProducePlate() const { return ProducePlate.get(); }
    s32 getPlateCountdown() const { return PlateCountdown; }
    // Hovering holds the plate; leaving restarts its countdown.
    virtual bool onPointerEntered(CEvent* event);
    virtual bool onPointerLeft(CEvent* event);

    // --- The level's highlights -----------------------------------------------------

    // A building's own work never lights up as able.
    bool isHighlightAble() const override { return false; }
    // The resource popup as a plate that goes by itself.
    void showHighlightPopup(bool able) override { showRandomResourcePopup(false, able); }
    // Broken or burning, with a random resource that gives a missing one of
    // Food, Materials, Stone or Gold.
    bool repairSuppliesAny(const GResourceAmounts& missing) const override;
    // The hover glow of a building's look enters the hover look, and its
    // hovered drops show theirs again.
    void refreshHoverLooks() override;

    // --- Reachability and the walk site ---------------------------------------------

    // Measures the walk from the main office to every arrival point and
    // chooses the nearest.
    void updateReachability() override;
    bool isReachable() const override { return Reachable; }
    s32 getArrivalPointCount(SNameId) const override { return static_cast<s32>(ArrivalPoints.size()); }
    core::vector2df getWorkerArrivalPoint(SNameId worker, s32 index) const override {
        return workerArrivalPoint(worker, index);
    }
    const core::array<core::vector2df>& getFootprintPoints() const override;
    s32 getWorkState() const override { return kWorkStateOpen; }
    bool hidesUnreachableAfterBuild() const override { return false; }
    void updateDroppedPickupsReachability() override;

    // --- Workers ------------------------------------------------------------------

    using WorkerLists = core::map<SNameId, core::array<GWorkerNode*>>;

    virtual s32 freeMainWorkerCount() const;
    // Workers of the template at the building; an empty template means the
    // building's worker kind.
    virtual s32 presentWorkerCount(SNameId workerTemplate = SNameId()) const;
    virtual s32 incomingWorkerKindCount() const { return static_cast<s32>(IncomingWorkers.size()); }
    virtual s32 freeWorkerCount(SNameId workerTemplate = SNameId()) const { return presentWorkerCount(workerTemplate); }
    virtual s32 incomingWorkerCount(SNameId workerTemplate = SNameId()) const;
    // Lists the worker under its kind and gives it the next queue slot; the
    // main office queues nobody.
    void addIncomingWorker(GWorkerNode* worker) override;
    void removeIncomingWorker(GWorkerNode* worker) override;
    void onWorkerArrived(GWorkerNode* worker) override;
    void onWorkerLeft(GWorkerNode* worker) override;
    // Sends every worker home; the loads are emptied first when asked.
    void releaseWorkers(bool clearLoads);
    // A fight at the building ("Fight" work states, a configuration with
    // its cloud) shows the cloud over the fighters; it goes when they do.
    void startWorkerAnimations(bool checkTutorialSounds);
    // The "FightCloud" template over the worker and the point it looks at,
    // once per building; nothing without the template.
    void showFightCloud(GWorkerNode* worker);
    BaseNode* getFightCloud() const { return FightCloud.get(); }
    // The point a worker of the queue slot stands at; -1 the usual one.
    virtual core::vector2df workerArrivalPoint(SNameId workerTemplate, s32 index) const;
    virtual GResourceAmounts::Node* takeResource(SNameId id, s32 amount);
    virtual void takeResources(const GResourceAmounts& amounts);
    const WorkerLists& getPresentWorkers() const { return PresentWorkers; }
    const WorkerLists& getIncomingWorkers() const { return IncomingWorkers; }
    void setExpectedWorkerCount(s32 count) { ExpectedWorkerCount = count; }
    s32 getExpectedWorkerCount() const override { return ExpectedWorkerCount; }
    s32 getDepartureTurnCounter() const { return DepartureTurnCounter; }
    // The queue slot counter doubles as the turn of the slot that leaves
    // next, once every expected worker has its slot.
    s32 getDepartureTurn() const override { return DepartureTurnCounter; }
    void setDepartureTurn(s32 turn) override { DepartureTurnCounter = turn; }
    s32 getDepartedWorkerVelocity() const override { return DepartedWorkerVelocity; }
    SNameId getDepartedWorkerTemplate() const override { return DepartedWorkerTemplate; }
    core::stringc getWorkerWorkStates() const override { return workerWorkStates(); }
    // Whether a worker of that width may set out now: the last one to
    // leave has gone far enough (computed in 64 bits, so that a long
    // game never overflows the clock).
    bool hasDepartureSpace(f32 workerWidth) const;
    s32 getDepartureClock() const override { return DepartureClock; }

    // --- Anchor points --------------------------------------------------------------

    core::vector2df convertPoint2d(const core::vector2df& point, const BaseNode* target) const;
    core::vector3df convertPoint3d(const core::vector3df& point, const BaseNode* target) const;
    // Once per binding of the points: converting them again would move
    // them a second time.
    void convertAnchorPoints(GWGridNode* grid, BaseNode* world) override;
    bool areAnchorsConverted() const { return AnchorsConverted; }
    const core::array<core::vector2df>& getArrivalPoints() const { return ArrivalPoints; }
    const core::vector2df& getChosenArrivalPoint() const { return ChosenArrivalPoint; }
    core::vector2df getWorkerLookPosition() const override { return WorkerLookPosition; }
    const core::vector3df& getResourceAppearPosition() const { return ResourceAppearPosition; }

    // --- Work step times ------------------------------------------------------------

    s32 workStepCount() const;
    s32 workStepTime(s32 index) const;
    s32 workAnimTime(s32 index) const;
    s32 totalWorkTime(s32 steps) const;

    // --- Level bookkeeping ------------------------------------------------------------

    s32 getRunningTime() const { return RunningTime; }
    void setRunningTime(s32 ms) { RunningTime = ms; }
    void setStageActive(bool active) override { StageActive = active; }
    bool isStageActive() const { return StageActive; }
    void setAssignedPersonage(SNameId personage) { AssignedPersonage = personage; }
    SNameId getAssignedPersonage() const { return AssignedPersonage; }
    s32 getProductionPeriod() const { return ProductionPeriod; }

    // --- Production -------------------------------------------------------------------

    static constexpr s32 kDropIntervalMs = 100;
    // The tenths of the spawn spline that drops land on.
    static constexpr s32 kDropPositionCount = 11;

    // The Produce ContainerCount.
    virtual s32 containerCount() const;
    // The Produce DropCount; a count below 1 counts as 1.
    virtual s32 dropCount() const;
    // Drops the next share of the pending pickups.
    virtual void releaseProduce();
    void prepareDropPositions();
    void prepareProducedPickups(const GRandomResourceSpec& spec);
    // A hidden pickup of the resource, first in the pending list; none
    // without a configuration for its template.
    GBuildingNode* createPickup(SNameId resource, s32 amount);
    void dropPickup(s32 positionIndex);
    // A pickup of the resource put into the level at once (the level holds
    // it) and thrown to the drop position; the building keeps no list of
    // it. Null without a level, its on-road layer or a configuration for
    // the pickup's template.
    GBuildingNode* createDrop(SNameId resource, s32 amount, s32 positionIndex);
    // Attaches a pickup the level made to the spawn spline at the fraction
    // (clamped to [0, 1]); its collecting workers stand at the resource
    // appear position. False for a null pickup.
    bool spawnRandomResource(GBuildingNode* pickup, f32 fraction);
    struct SJumpAnimation {
        SNameId state;
        s32 durationMs;
    };
    // "JumpRotate" and a number drawn in [1, 13]; the numbers below 10 are
    // the short jumps.
    SJumpAnimation randomJumpAnimation() const;
    // How a pickup moves from the building into its place: on-road pickups
    // animate the move and play the jump; a plain building only stands
    // where it was put.
    virtual void
    playDropJump(const core::vector3df& /*from*/, const core::vector3df& /*to*/, const SJumpAnimation& /*jump*/) {}
    // Forgets the collected pickups (work state completed) and restarts
    // the production clock.
    void removeCollectedDrops();
    void setProducing(bool producing);
    bool isProducing() const { return Producing; }
    s32 getProductionElapsed() const { return ProductionElapsed; }
    bool isDropPending() const { return DropPending; }
    const core::array<core::vector3df>& getDropPositions() const { return DropPositions; }
    const core::array<core::refptr<GBuildingNode>>& getPendingPickups() const { return PendingPickups; }
    const core::array<core::refptr<GBuildingNode>>& getDroppedPickups() const { return DroppedPickups; }
    const GProduceIndicator& getProduceIndicator() const { return Indicator; }
    GSplineNode* getSpawnSpline() const { return SpawnSpline; }

protected:
    // The action's workers, rounded by the level's WorkersCostA.
    s32 adjustedWorkers(const GWorkAction* action) const;
    // The configuration given, else the building's own.
    const GBuildingConfiguration* configurationOr(const GBuildingConfiguration* configuration) const {
        return configuration ? configuration : Configuration.get();
    }
    void bindArrivalPoints();
    void bindWorkerLookPosition();
    void bindResourceAppearPosition();
    void setChosenArrivalPoint(const core::vector2df& point) { ChosenArrivalPoint = point; }
    void setReachable(bool reachable) { Reachable = reachable; }
    void setDepartureClock(s32 ms) { DepartureClock = ms; }
    // The kind's lists, or null when the kind has none.
    core::array<GWorkerNode*>* presentList(SNameId kind);
    core::array<GWorkerNode*>* incomingList(SNameId kind);
    // A worker made at the building joins those present without arriving.
    void addPresentWorker(GWorkerNode* worker);
    // Routes a worker event to the level at once.
    void routeWorkerEvent(CEvent* event);
    void bindStarIcons();
    void bindProducePlate();
    s32 plateShowTime() const;
    void restartPlateCountdown() { PlateCountdown = plateShowTime(); }
    void bindSpawnSpline();
    // The node a pickup is made of, a child of the parent holding the
    // creation reference: an on-road object. The base makes none (and so
    // produces nothing to collect) until the on-road objects supply it.
    virtual GBuildingNode* newPickupNode(BaseNode* parent);
    // A new pickup of the resource under the level's on-road layer, with
    // the creation reference; null without a configuration for its
    // template.
    core::refptr<GBuildingNode> makePickup(SNameId resource, s32 amount);
    // Puts a pickup at the drop position (or below the building), shows it
    // and, when asked, throws it there from the building's centre.
    void placePickup(GBuildingNode* pickup, s32 positionIndex, bool jump);
    // Gives the pickup its scene (so that it applies its template) and its
    // transforms, its Bounds taken from the template root when asked.
    static void attachToScene(GBuildingNode* pickup, bool takeTemplateBounds);
    // The centre of the building's (template root's) Bounds at depth z.
    core::vector3df jumpStart(f32 z) const;
    // One production step while the building works.
    void updateProduction(u32 elapsed);

    NodeWatchPtr<BaseNode> BuildStateIcon;

private:
    bool iconStateDemand(SNameId& state, GResourceAmounts& costs, s32& workers) const;
    const SWorkStateTimes* workStateTimes() const;

    core::refptr<GGameTask> RunningTask;
    SNameId ShownIconState;
    WorkerLists PresentWorkers;
    WorkerLists IncomingWorkers;
    SNameId AssignedPersonage;
    s32 Inactive = 0;
    s32 RunningTime = kInitialRunningTime;
    s32 ProductionPeriod = 0;
    GBuildingCondition Condition = GBC_FOREIGN;
    core::refptr<GBuildingConfiguration> Configuration;
    core::refptr<GBuildingConfiguration> PreviousConfiguration;
    core::vector2df ChosenArrivalPoint;
    core::vector2df WorkerLookPosition;
    core::array<core::vector2df> ArrivalPoints;
    // The points were converted into the level's space since they were
    // bound.
    bool AnchorsConverted = false;
    core::vector3df ResourceAppearPosition;
    s32 DepartureClock = 10000;
    s32 DepartedWorkerVelocity = 300;
    SNameId DepartedWorkerTemplate;
    bool StageActive = true;
    core::refptr<CSoundCue> BuildingSound;
    BaseNode* StarIcons = nullptr;
    SNameId ShownStarState;
    GSplineNode* SpawnSpline = nullptr;
    GProduceIndicator Indicator;
    NodeWatchPtr<BaseNode> ProducePlate;
    NodeWatchPtr<BaseNode> FightCloud;
    s32 PlateCountdown = -1;
    bool Producing = false;
    s32 ProductionElapsed = 0;
    bool HalfTimePending = true;
    SNameId ProducedResource;
    core::array<core::refptr<GBuildingNode>> PendingPickups;
    core::array<core::refptr<GBuildingNode>> DroppedPickups;
    core::array<core::vector3df> DropPositions;
    s32 DropTimer = 0;
    s32 DropInterval = kDropIntervalMs;
    s32 SharesDropped = 0;
    bool DropPending = false;
    s32 PickupsDropped = 0;
    bool Reachable = false;
    s32 DepartureTurnCounter = -1;
    s32 ExpectedWorkerCount = 0;
};

} // namespace qen
