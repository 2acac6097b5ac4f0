#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "game/buildings/GBuildingNode.h"
#include "game/level/ICraftGnome.h"

namespace qen {

class BaseProgressBarNode;
class IObjectTutorialHost;

// Where an on-road location is in its life; 4 is not used.
enum GOnRoadWorkState : s32 {
    GORW_LOCKED = 0,           // just appeared; takes no click until its lock time passed
    GORW_AVAILABLE = 1,        // waits for the player
    GORW_AWAITING_WORKERS = 2, // workers were sent
    GORW_WORKING = 3,          // the work of one step runs
    GORW_COMPLETING = 5,       // finished on the next update
    GORW_AWAITING_RESPAWN = 6, // finished in infinite mode, waiting to come back
    GORW_DONE = 7,             // finished
    GORW_TUTORIAL_AWAITING_WORKERS = 8,
    GORW_TUTORIAL_WORK_STARTED = 9,
    GORW_TUTORIAL_WORKING = 10,
    GORW_TUTORIAL_WORK_DONE = 11,
    GORW_STEP_FINISHED = 12, // one step of the work has ended
};

// A level object on or beside the road that is not a building place: an
// obstacle or ruin that workers clear or build up, a pickup lying on the
// road, a resource dropped by a building, or a stage's craft gnome. Its
// building configuration has the Type "OnRoad"; the level designer tunes
// each object through the properties below: cost and produce overrides,
// the step states of its work, tutorials, what it reveals or hides when
// finished, and how it respawns.
//
// Scene files save the rows under their own names, except PickUp and
// AltAnimAndDropValue, which files name "IsPickUp" and
// "IsAltAnimAndDropValue". Only values that differ from a fresh location's
// are written, so every value reads back as it was.
class GEventTutorialFinished;
class GProgressBarWithSignNode;
class CEventNodeChildStateFinished;
class CEventMouseInputLeftUp;

class GOnRoadLocationNode : public GBuildingNode, public ICraftGnome, public IOnRoadSite {
    QEN_REFLECTIVE_CLASS(
        GOnRoadLocationNode,
        GBuildingNode,
        2063,
        L"GOnRoadLocationNode",
        QEN_PROPERTY_FIELD("BuildMaterials", BuildMaterials).byDefault(-1),
        QEN_PROPERTY_FIELD("BuildGold", BuildGold).byDefault(-1),
        QEN_PROPERTY_FIELD("BuildStone", BuildStone).byDefault(-1),
        QEN_PROPERTY_FIELD("BuildFood", BuildFood).byDefault(-1),
        QEN_PROPERTY_FIELD("BuildWorkers", BuildWorkers).byDefault(-1),
        QEN_PROPERTY_FIELD("BuildWorkerName", BuildWorkerName),
        QEN_PROPERTY_FIELD("BuildQuest", BuildQuest),
        QEN_PROPERTY_FIELD("Materials", Materials).byDefault(-1),
        QEN_PROPERTY_FIELD("Gold", Gold).byDefault(-1),
        QEN_PROPERTY_FIELD("Stone", Stone).byDefault(-1),
        QEN_PROPERTY_FIELD("Food", Food).byDefault(-1),
        QEN_PROPERTY_FIELD("Workers", Workers),
        QEN_PROPERTY_FIELD("Quest", Quest),
        QEN_PROPERTY_FIELD("QuestCharacterTime", QuestCharacterTime).byDefault(kQuestCharacterTime),
        QEN_PROPERTY_FIELD("BuildingStateName", BuildingStateName).byDefault(core::stringc(kBuildingState)),
        QEN_PROPERTY_FIELD("BuiltStateName", BuiltStateName).byDefault(core::stringc(kBuiltState)),
        QEN_PROPERTY_FIELD("LockTimeOnAppear", LockTimeOnAppear),
        QEN_PROPERTY_FIELD("FirstTutorialFileName", FirstTutorialFileName),
        QEN_PROPERTY_FIELD("TutorialFileName", TutorialFileName),
        QEN_PROPERTY_FIELD("CommonTutorialFileName", CommonTutorialFileName),
        QEN_PROPERTY_FIELD("HintReplica", HintReplica),
        QEN_PROPERTY_FIELD("DisplayName", DisplayName),
        QEN_PROPERTY_FIELD("AppearGroupName", AppearGroupName),
        QEN_PROPERTY_FIELD("ObjectsToHide", ObjectsToHide),
        QEN_PROPERTY_FIELD("HideUnreachableAfterBuild", HideUnreachableAfterBuild).byDefault(true),
        QEN_PROPERTY_FIELD("SpawnResource", SpawnResource),
        QEN_PROPERTY_FIELD("PickUp", PickUp),
        QEN_PROPERTY_FIELD("ContainerCount", ContainerCount).byDefault(-1),
        QEN_PROPERTY_FIELD("DropCount", DropCount).byDefault(-1),
        QEN_PROPERTY_FIELD("ManagedOnRoad", ManagedOnRoad),
        QEN_PROPERTY_FIELD("LockRoadForManaged", LockRoadForManaged),
        QEN_PROPERTY_FIELD("DifferentWorkStates", DifferentWorkStates),
        QEN_PROPERTY_FIELD("WorkStatePostfix", WorkStatePostfix),
        QEN_PROPERTY_FIELD("DifferentBuildTime", DifferentBuildTime).byDefault(-1),
        QEN_PROPERTY_FIELD("OnlyShowTutorial", OnlyShowTutorial),
        QEN_PROPERTY_FIELD("InfiniteMode", InfiniteMode),
        QEN_PROPERTY_FIELD("IsSendBuildStateOnLevel", IsSendBuildStateOnLevel),
        QEN_PROPERTY_FIELD("AltAnimAndDropValue", AltAnimAndDropValue))
    QEN_NODE_CLONE(GOnRoadLocationNode)
    QEN_NODE_READ_BY_TABLE()

public:
    static constexpr s32 kQuestCharacterTime = 3000;
    static constexpr const c8* kBuildingState = "Building";
    static constexpr const c8* kBuiltState = "Built";
    // The departure clock after a step or a completion, so that the
    // workers leave at once.
    static constexpr s32 kDepartureClockAfterWork = 1000;

    explicit GOnRoadLocationNode(const SContentKey& key = SContentKey(),
                                 BaseNode* parent = nullptr,
                                 SceneManager* manager = nullptr);

    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // The stock changed: nothing for a location, which shows no build-state
    // icon; the event travels on.
    bool onResourcesChanged(CEvent*) override { return false; }
    // A tutorial closed: a work led by it ends now. Not consumed.
    virtual bool onTutorialEvent(CEvent* event);
    bool onTutorialFinishedEvent(GEventTutorialFinished* event);

    // --- Saving and copying -------------------------------------------------------

    void writeProperties(CProperties& out) const override;
    // The rows, the two keys named apart from their rows, then the lists
    // derived from the texts: the held workers and quest items join the
    // resource store, the step states are queued.
    void readProperties(const CProperties& in) override;
    // The properties and their parsed lists; never the queued steps or the
    // working state.
    void copyValuesFrom(const BaseNode* source) override;

    // --- Configuration and derived values -------------------------------------------

    // Fills the resource store from the produce overrides, else from the
    // configuration's Produce amounts, and keeps a copy for respawning.
    void setConfiguration(GBuildingConfiguration* configuration) override;
    SNameId workerTemplateId() const override;
    // The Build costs with the four resource overrides (0 or more), the
    // build worker kind's count and one of each listed quest item.
    GResourceAmounts buildCosts(const GBuildingConfiguration* configuration = nullptr) const override;
    s32 buildWorkers(const GBuildingConfiguration* configuration = nullptr) const override;
    GResourceAmounts currentWorkCosts() const override;
    core::stringc workerWorkStates() const override;
    core::stringw displayName() const override;
    s32 containerCount() const override;
    s32 dropCount() const override;

    // --- Life in the level -------------------------------------------------------------

    // After the building's own update, unless the level is paused or the
    // location's stage is not active: a locked location unlocks once its
    // lock time has passed; a finished one waits, then fades out when its
    // configuration hides finished objects.
    bool update(u32 elapsed) override;
    // Plays the template's look number 1 to 3 (drawn at random), "Appear"
    // with the cue "ShowObject", and "Activate"; an available location is
    // locked until its lock time has passed.
    void appear();
    // "Activate" is played, and the location becomes hittable, once the
    // delay has passed.
    void scheduleActivation(s32 delay);
    // A pickup thrown from a building: the location gets a state
    // "AppearMove" that carries it from one point to the other in that
    // time, and activates once it has landed.
    void addAppearMoveState(const core::vector3df& from, const core::vector3df& to, s32 duration);
    // The template's look as appear plays it, the move of
    // addAppearMoveState, then the jump state; an available location is
    // locked until its lock time has passed.
    void appearWithMove(SNameId jumpState);
    // A dropped pickup moves from the building into its place and jumps.
    void playDropJump(const core::vector3df& from, const core::vector3df& to, const SJumpAnimation& jump) override {
        addAppearMoveState(from, to, jump.durationMs);
        appearWithMove(jump.state);
    }
    bool isActivationPending() const { return ActivationPending; }
    // The building's reset, then the steps queued again and the location
    // available with its clocks at 0.
    void resetCondition() override;
    // The location is finished: its sound stops, it is disabled and no
    // longer hit, plays its built state (on its template root too), hides
    // its plate, sends its workers home and is done; with notify the level
    // hears GEventOnRoadMaterialsTaken with the resources reported when the
    // work started.
    void complete(bool notify);
    // An infinite location comes back: enabled, hittable and visible, with
    // its initial store; "Respawn" is played and the walk grid rebuilt.
    void respawn();
    s32 getWorkState() const override { return WorkState; }
    // A click asks for the normal work of an available, reachable
    // location: the main office is asked for the workers, loaded with the
    // build costs; once they are sent the location waits for them. The
    // level refreshes its looks either way. False when nothing was sent.
    bool requestWork();
    // A click asks for a work led by a tutorial, done by workers of the
    // kind given (empty: the location's own kind). A location with a
    // common tutorial whose work cannot start shows that tutorial and the
    // click sound in turn instead. The first tutorial's work costs
    // nothing. False when no workers were sent.
    bool requestWorkBy(IObjectTutorialHost* scene, GGameLevelScene* level, SNameId kind);
    const GResourceAmounts& getReportedResources() const { return ReportedResources; }
    s32 getWorkDuration() const { return WorkDuration; }
    // The building's handling, then the worker is no longer dispatched and
    // takes the whole store to the main office, unless the store is
    // dropped on the road (SpawnResource) or this is the first tutorial's
    // free work of a location with costs.
    void onWorkerArrived(GWorkerNode* worker) override;
    // The workers a requested work waits for.
    void setRequiredWorkerCount(s32 count) { RequiredWorkerCount = count; }
    // The length of the running work, set when a work is requested.
    void setWorkDuration(s32 ms) { WorkDuration = ms; }
    // The kind a tutorial-led work puts aside while another kind works.
    void setSavedWorkerKind(SNameId kind) { SavedWorkerKind = kind; }
    SNameId getSavedWorkerKind() const { return SavedWorkerKind; }
    bool isFirstTutorialShown() const { return FirstTutorialShown; }
    bool isTutorialShown() const { return TutorialShown; }
    void setWorkState(GOnRoadWorkState state) { WorkState = state; }
    // Plays "FirstOnRoad" or "FirstOnRoadOff" when the flag changes.
    void setFirstOnRoad(bool shown);
    bool isFirstOnRoadShown() const { return FirstOnRoadShown; }
    bool isHideDone() const { return HideDone; }
    // The names of the action states the running work plays, ascending.
    const core::array<SNameId>& getActionStates() const { return ActionStates; }
    s32 getWorkTime() const { return WorkTime; }
    s32 getRoundIndex() const { return RoundIndex; }
    s32 getActionsDone() const { return ActionsDone; }
    // The state an action state missing on a node falls back to: the same
    // action of the round before, or the action before in the first round;
    // other states fall back as a control's visual states do.
    static SNameId actionStateFallback(SNameId missing);

    // --- Queries of the level and the gameplay scene ------------------------------------

    // A resource pickup of the OnRoadFood, OnRoadGold, OnRoadMaterials or
    // OnRoadStone templates.
    bool isResourcePickup() const override;
    bool hasPositiveBuildCost() const;
    bool needsWorkerKind(SNameId kind) const override;

    // --- The level's highlights ---------------------------------------------------------

    // The craft gnome when its chosen item can be crafted; another
    // location when the stock pays its current work.
    bool isHighlightAble() const override;
    void setHighlightedCraftItem(SNameId item) override { HighlightedCraftItem = item; }
    SNameId getHighlightedCraftItem() const { return HighlightedCraftItem; }
    bool isFirstTutorialPending() const override { return !FirstTutorialFileName.empty() && !FirstTutorialShown; }
    bool isWorkAffordable() const override;
    bool isHeroBuild() const;
    bool hasPendingTutorial(bool includeCommon) const;
    // The work's listed steps, at least 1.
    s32 stepCount() const;
    // The store's share for one step: each positive entry divided by the
    // step count when larger than it, else 1.
    GResourceAmounts resourcesPerState() const;

    // --- Drops, pickups, craft, quest items and the pointer --------------------------

    // Spreads the amount of the kind over the containers, one pickup per
    // container from the drop index on, each the amount left divided by
    // the containers left. Nothing without containers, amount or kind.
    void createDrops(SNameId kind, s32 containers, s32 amount, s32 dropIndex);
    // Drops the store on the road: one step's share (per step) or all of
    // it, spread over the containers for a single kind, one pickup per
    // kind otherwise. Nothing without a level, its on-road layer or the
    // objects configuration.
    virtual void dropResources(bool perStep);
    // A work of a SpawnResource location of one kind dropped in at least
    // two actions drops its step's share progressively: the share leaves
    // the store now and each action drops a part. False (and nothing
    // changes) when the work does not drop progressively.
    bool beginProgressiveDrops();
    bool hasProgressiveDrops() const { return ProgressiveDrops; }
    void endProgressiveDrops() { ProgressiveDrops = false; }
    // The next part of a progressive drop after `actionsDone` actions of
    // the work; the plate shows what is still to come.
    void releaseProgressiveDrop(s32 actionsDone);
    // The next part of a progressive drop, counting the drops made so far
    // as the actions done.
    void releaseProduce() override;
    s32 getDropAmountLeft() const { return DropAmountLeft; }
    // Both take the building's way; a pickup left with nothing is
    // finished on the next update.
    GResourceAmounts::Node* takeResource(SNameId id, s32 amount) override;
    // Also keeps the first positive amount taken, which a finished resource
    // pickup shows.
    void takeResources(const GResourceAmounts& amounts) override;
    s32 getLastTakenAmount() const { return LastTakenAmount; }
    // A resource pickup collected without a click: the store joins the
    // level's stock and the pickup is finished without telling the level
    // of finished work; the level hears that its stock changed.
    void autoPickUp();
    // The pointer passed over a resource pickup: its store joins the stock
    // ("ResourcesAppear"). False when nothing was collected.
    bool collectByHover();
    // A click on an available plain pickup (not a resource pickup, not
    // dropped on the road): its store joins the stock ("HideObject").
    bool collectByClick();
    // The stage's craft object, or the location named "CraftGnome".
    bool isStageCraftGnome() const;
    void startCraft(SNameId item, s32 amount) override;
    void setCraftState(SNameId state, bool force) override;
    void setItemsReadyForCrafting(const core::array<SNameId>& items) override { ReadyCraftItems = items; }
    const core::array<SNameId>& getReadyCraftItems() const { return ReadyCraftItems; }
    bool isCrafting() const { return Crafting; }
    SNameId getCraftState() const { return CraftState; }
    // Hands the quest item from the stock over: every listed occurrence
    // goes while the stock holds the item, then the material costs the
    // stock can pay are paid. True when no quest item is left to bring.
    virtual bool deliverQuestItem(SNameId item);
    // The hint over the location that it has a quest; placed over the
    // visual once, mirrored with the location.
    void ensureQuestHint();
    void showQuestHint();
    void hideQuestHint();
    // Shown while the location is available.
    void updateQuestHint();
    BaseNode* getQuestHintNode() const { return QuestHintNode.get(); }
    // The work, respawn and craft progress bars of the template.
    GProgressBarWithSignNode* getWorkProgressBar() const { return WorkProgressBar; }
    GProgressBarWithSignNode* getRespawnProgressBar() const { return RespawnProgressBar; }
    GProgressBarWithSignNode* getCraftProgressBar() const { return CraftProgressBar; }
    // The positions of the "UnwalkableRect" children: where the location
    // blocks the road.
    const core::array<core::vector2df>& getFootprintPoints() const override { return UnwalkablePoints; }
    // The building's binding, then the bars, the unmirrored markers, the
    // footprint, the quest hint; nothing more when done.
    void applyTemplate() override;
    void convertAnchorPoints(GWGridNode* grid, BaseNode* world) override;
    void enterClickVisualState() override;
    void enterPressVisualState() override;
    void enterHoverVisualState() override;
    bool onMouseUp(CEventMouseInputLeftUp* event) override;
    // The building's plate countdown does not apply to locations.
    bool onPointerEntered(CEvent*) override { return false; }
    bool onPointerLeft(CEvent*) override { return false; }
    // The last store entry and its amount, unless this is the craft gnome.
    void showRandomResourcePopup(bool keepShown, bool bright) override;
    // A resource pickup leaves the level once its "RemoveDelay" child ends
    // that state.
    bool onChildStateFinished(CEventNodeChildStateFinished* event) override;

    // --- Properties ------------------------------------------------------------------

    s32 getBuildMaterials() const { return BuildMaterials; }
    s32 getMaterials() const { return Materials; }
    s32 getLockTimeOnAppear() const { return LockTimeOnAppear; }
    void setLockTimeOnAppear(s32 ms) { LockTimeOnAppear = ms; }
    const core::stringc& getBuildingStateName() const { return BuildingStateName; }
    const core::stringc& getBuiltStateName() const { return BuiltStateName; }
    bool isPickUp() const { return PickUp; }
    void setPickUp(bool pickUp) { PickUp = pickUp; }
    bool isAltAnimAndDropValue() const { return AltAnimAndDropValue; }
    void setAltAnimAndDropValue(bool alt) { AltAnimAndDropValue = alt; }
    bool hidesUnreachableAfterBuild() const override { return HideUnreachableAfterBuild; }
    bool isSpawnResource() const { return SpawnResource; }
    bool isInfiniteMode() const { return InfiniteMode; }
    bool isOnlyShowTutorial() const { return OnlyShowTutorial; }
    s32 getDifferentBuildTime() const { return DifferentBuildTime; }
    const core::stringw& getManagedOnRoad() const { return ManagedOnRoad; }
    bool isLockRoadForManaged() const { return LockRoadForManaged; }
    bool isSendBuildStateOnLevel() const { return IsSendBuildStateOnLevel; }
    const core::stringw& getAppearGroupName() const { return AppearGroupName; }
    const core::stringw& getObjectsToHide() const { return ObjectsToHide; }
    const core::stringw& getHintReplica() const { return HintReplica; }
    const core::stringw& getFirstTutorialFileName() const { return FirstTutorialFileName; }
    const core::stringw& getTutorialFileName() const { return TutorialFileName; }
    const core::stringw& getCommonTutorialFileName() const { return CommonTutorialFileName; }

    // --- Parsed lists ---------------------------------------------------------------------

    // The step states still to run; the next is the last element.
    const core::array<SNameId>& getPendingSteps() const { return PendingSteps; }
    const core::array<SNameId>& getHeldWorkerKinds() const { return HeldWorkerKinds; }
    const core::array<SNameId>& getBuildQuestItems() const { return BuildQuestItems; }
    SNameId getBuildWorkerKind() const { return BuildWorkerKind; }
    const GResourceAmounts& getInitialResources() const { return InitialResources; }
    // The store as it was when the work started.
    void setReportedResources(const GResourceAmounts& resources) { ReportedResources = resources; }

protected:
    // Whether the craft gnome can craft the item the highlight chose; the
    // craft side of the location answers it.
    virtual bool isChosenCraftItemReady() const { return false; }

private:
    void queueSteps();
    // The template's look number 1 to 3, drawn at random.
    SNameId randomLookState() const;
    // The workers are present: the step's state plays and the round starts.
    void startWork();
    // One tick of the running work: its rounds of action animations, the
    // progressive drops and the end of the step.
    void updateWork(s32 elapsed);
    // The elapsed time sped up by the level's on-road time modifier.
    s32 workStep(s32 elapsed) const;
    void playAction(s32 index);
    // One share of a progressive drop when the round calls for it.
    void checkProgressiveDrop(s32 distance);
    // The counters of a new work, its action states and its drops.
    void prepareWorkRound();
    void collectActionStates();
    // The location's own child of that name, else the visual's.
    BaseProgressBarNode* findProgressBar(SNameId name) const;
    // A click that cannot start the work: the common tutorial and the click
    // sound in turn, starting with the tutorial.
    void showCommonTutorial(IObjectTutorialHost* scene);
    // The workers a finished location held join the main office.
    void rescueHeldWorkers();
    // The cursor's position handed to the location as a pointer move.
    void refreshHover();
    void updateLock(s32 elapsed);
    void updateFade(s32 elapsed);
    void updateActivation(s32 elapsed);
    void updateRespawn(s32 elapsed);
    // The workers go home between steps; the last step completes the work.
    void finishStep();
    // Completion with notification; an infinite location stays enabled
    // and waits for its respawn.
    void updateCompleting();
    void updateTutorialWork(s32 elapsed);
    bool enoughWorkersPresent() const;
    // After a work led by a tutorial: finished, or available again when
    // the first tutorial's free work leaves the real work with its costs.
    void finishTutorialWork();
    void swapWorkerKinds();
    // The entry of the assigned personage in the configuration's
    // PersonagesBuild list; null without one.
    const GPersonageBuildEntry* personageEntry() const;

    s32 BuildMaterials = -1;
    s32 BuildGold = -1;
    s32 BuildStone = -1;
    s32 BuildFood = -1;
    s32 BuildWorkers = -1;
    core::stringw BuildWorkerName;
    core::stringw BuildQuest;
    s32 Materials = -1;
    s32 Gold = -1;
    s32 Stone = -1;
    s32 Food = -1;
    core::stringw Workers;
    core::stringw Quest;
    // Carried with the location; nothing reads it.
    s32 QuestCharacterTime = kQuestCharacterTime;
    core::stringc BuildingStateName{kBuildingState};
    core::stringc BuiltStateName{kBuiltState};
    s32 LockTimeOnAppear = 0;
    core::stringw FirstTutorialFileName;
    core::stringw TutorialFileName;
    core::stringw CommonTutorialFileName;
    core::stringw HintReplica;
    core::stringw DisplayName;
    core::stringw AppearGroupName;
    core::stringw ObjectsToHide;
    bool HideUnreachableAfterBuild = true;
    bool SpawnResource = false;
    bool PickUp = false;
    s32 ContainerCount = -1;
    s32 DropCount = -1;
    core::stringw ManagedOnRoad;
    bool LockRoadForManaged = false;
    bool DifferentWorkStates = false;
    core::stringc WorkStatePostfix;
    s32 DifferentBuildTime = -1;
    bool OnlyShowTutorial = false;
    bool InfiniteMode = false;
    bool IsSendBuildStateOnLevel = false;
    bool AltAnimAndDropValue = false;

    // The rounds of the running work.
    core::array<SNameId> ActionStates;
    s32 ActionIndex = 0;
    s32 ActionsDone = 0;
    s32 RoundIndex = 0;
    s32 ActionThreshold = 0;
    s32 ActionTimer = 0;
    s32 NextPhaseEnd = 0;
    bool ActionDue = true;
    bool TutorialToggle = true;
    SNameId HighlightedCraftItem;

    core::array<SNameId> PendingSteps;
    core::array<SNameId> HeldWorkerKinds;
    core::array<SNameId> BuildQuestItems;
    SNameId BuildWorkerKind;
    GResourceAmounts InitialResources;
    GResourceAmounts ReportedResources;
    s32 WorkState = GORW_AVAILABLE;
    s32 LockTimer = 0;
    s32 WorkTime = 0;
    s32 WorkDuration = 0;
    s32 RequiredWorkerCount = 0;
    SNameId SavedWorkerKind;
    s32 RespawnTimer = 0;
    s32 ActivationTimeLeft = -1;
    bool ActivationPending = false;
    bool FirstOnRoadShown = false;
    // -1 until the fade begins, then taken from the level's global values.
    s32 HideDelayLeft = -1;
    s32 HideTimeLeft = 0;
    bool HideDone = false;
    bool FirstTutorialShown = false;
    bool TutorialShown = false;

    // Drops, pickups, craft and the pointer.
    void updateCraft(s32 elapsed);
    void updateAutoPickUp(s32 elapsed);
    // The quest hint comes once the level can afford the second
    // tutorial's work.
    void updateQuestHintNeed();
    void showTakenAmount();
    void bindProgressBars();
    void collectUnwalkablePoints();
    // Puts the collected store into the level's stock with the cue.
    bool collectInto(const char* cue);
    SWorkDemand workDemand() const;
    bool isAvailableForPointer() const;
    bool isPlainPickup() const { return PickUp && !SpawnResource; }
    s32 LastTakenAmount = -1;
    s32 AutoPickUpTimer = 0;
    bool ProgressiveDrops = false;
    SNameId ProgressiveKind;
    s32 DropAmountLeft = 0;
    s32 AmountPerDrop = 0;
    s32 ContainersLeft = 0;
    s32 ContainersPerDrop = 0;
    s32 DropIndex = 0;
    s32 DropsMade = 0;
    bool Crafting = false;
    s32 CraftTimeLeft = 0;
    SNameId CraftItem;
    s32 CraftAmount = 0;
    SNameId CraftState;
    core::array<SNameId> ReadyCraftItems;
    GProgressBarWithSignNode* WorkProgressBar = nullptr;
    GProgressBarWithSignNode* RespawnProgressBar = nullptr;
    GProgressBarWithSignNode* CraftProgressBar = nullptr;
    NodeWatchPtr<BaseNode> QuestHintNode;
    core::array<core::vector2df> UnwalkablePoints;
};

} // namespace qen
