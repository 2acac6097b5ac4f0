#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/refptr.h"
#include "game/objectives/GGoalsPanel.h"
#include "game/scenes/GBaseSceneNode.h"
#include "game/scenes/GGamePlayHints.h"
#include "game/scenes/GGamePlayTutorials.h"
#include "game/scenes/IGamePlayTutorialHost.h"
#include "scene/NodeWatchPtr.h"

#include <memory>

namespace qen {

class ButtonNode;
class GBuildingNode;
class GCraftWindowNode;
class GEventBuildingCompleted;
class GEventInventoryChanged;
class GEventCraftNoRecipes;
class GEventInventoryItemHover;
class GEventLevelCompleted;
class GEventOnRoadMaterialsTaken;
class GEventPauseRequest;
class GEventTimeStopRequest;
class GEventObjectiveActivated;
class GEventObjectiveCompleted;
class GEventHoleOverlayEnter;
class GEventInventoryClick;
class GEventInventoryItemUnhover;
class GEventObjectiveGroupCompleted;
class GEventObjectiveGroupStarted;
class GEventObjectiveTutorialRequest;
class GEventStagePrepared;
class GEventTutorialFinished;
class GGroupObjective;
class GEventWorkersSent;
class GEventResourcesChanged;
class GEventStageCompleted;
class GEventStageReady;
class GEventStageStarted;
class GEventWorkerArrived;
class GGameLevelScene;
class GHintNode;
class GInventoryNode;
class GLevelObjective;
class GMajorOfficeNode;
class GOnRoadLocationNode;
class GProgressBarWithCheckpointsNode;
class GResourcesPanel;

// The scene a level is played in ("scenes/GamePlayScene.qscn"). Its tree is
// the screen furniture around the level: the game menu with its panels, the
// start button and the press-click prompt, the time bar, the hint layer,
// the inventory and the craft window. The level itself (a GGameLevelScene)
// lives in the application's level scene manager, which this scene places
// as the first child of its "Scene" node while it is shown, so the level's
// events and the clicks on its objects bubble up to here after the level
// has seen them. The loading scene loads it, sets it up for a level
// (SetupLevel) and opens it; the first click starts the level, and the last
// stage's end writes the player's rank and stage marks into the profile and
// opens the results.
class GGamePlayScene : public GBaseSceneNode,
                       public IGoalsPanelHost,
                       public IGamePlayTutorialHost,
                       public IGamePlayHintHost {
    QEN_REFLECTIVE_CLASS(GGamePlayScene, GBaseSceneNode, 2015, L"GGamePlayScene")
    QEN_NODE_CLONE(GGamePlayScene)

public:
    static constexpr u32 TickIntervalMs = 20;
    // The music waits for the scene to have the focus this long.
    static constexpr s32 MusicDelayMs = 2000;

    // How the level starts: the first click that reaches the scene moves
    // the waiting state on, and the next tick starts the level.
    enum EStartState : s32 {
        ESS_RUNNING = 0,
        ESS_WAITING_FOR_CLICK = 1,
        ESS_START_NEXT_TICK = 2,
    };

    explicit GGamePlayScene(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~GGamePlayScene() override;

    // Binds the screen's parts by name; a missing part only switches off
    // what uses it.
    void onLoaded() override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // Makes `level` (loaded from `levelFolder` + "Level.qscn") the level of
    // this scene: reads the folder's "LevelConfiguration.xml" (configuration,
    // then objectives), opens the level in the level scene manager and
    // starts it paused until the first click. False, with a log line, when
    // the folder's configuration is missing, and without a level, a "Scene"
    // node, the level scene manager or an active player.
    bool SetupLevel(const core::stringw& levelFolder, GGameLevelScene* level);
    // The end of the level: the outcome into the profile, then the results.
    void OnLevelCompleted();
    // After a change of the stock or of the buildings.
    void refreshPanels();
    // Plays the level again from its start: back to the loading scene under
    // this one, which builds the level and this screen anew.
    bool restartLevel();

    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onWindowFocus(CEventSystemFlowWindowFocus* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
    bool onControlHoverIn(CEventControlHoverIn* event) override;
    bool onControlHoverOut(CEventControlHoverOut* event) override;

    // --- What the goals panel asks (IGoalsPanelHost). ---
    // While a large tutorial window or the spotlight covers the screen.
    bool isTutorialWindowOpen() const override { return Tutorials->isTutorialWindowOpen(); }
    void updateScreen(u32) override {}

    // --- Tutorial windows over the level. ---
    void showTutorialFile(const core::stringw& file, bool commonFallback) {
        Tutorials->showTutorialFile(file, commonFallback);
    }
    void showTutorialAtHint(const core::stringw& file, SNameId objectName) {
        Tutorials->showTutorialAtHint(file, objectName);
    }
    void showTextHint(const core::stringw& text) { Tutorials->showTextHint(text); }
    void closeLevelTutorial(bool silent) { Tutorials->closeLevelTutorial(silent); }
    void closeTipTutorial(bool silent) { Tutorials->closeTipTutorial(silent); }
    void closeObjectTutorial(bool silent) { Tutorials->closeObjectTutorial(silent); }
    GGamePlayTutorials& getTutorials() { return *Tutorials; }

    // --- Hint windows over the level. ---
    void showGameHint() { Hints->showGameHint(); }
    void hideGameHint() { Hints->hideGameHint(); }
    void showObjectHint(GBuildingNode* building, bool onlyMissing) { Hints->showObjectHint(building, onlyMissing); }
    void showLocationHint(GOnRoadLocationNode* location, bool onlyMissing, const GResourceAmounts* demand = nullptr) {
        Hints->showLocationHint(location, onlyMissing, demand);
    }
    void showPersonageHint(GOnRoadLocationNode* location, SNameId markedCharacter) {
        Hints->showPersonageHint(location, markedCharacter);
    }
    void hidePersonageHint(const BaseNode* object) { Hints->hidePersonageHint(object); }
    // The road from the main office to a building it cannot reach: the
    // obstacle that blocks it lights up and markers are laid along the road
    // behind it, and on a click along the road in front of it too.
    void showPathHint(GBuildingNode* building, bool clicked);
    // The level time stands still or runs again: the time bar's checkpoint
    // and the pause text follow.
    void updatePauseIndicators();
    GGamePlayHints& getHints() { return *Hints; }

    GGameLevelScene* getLevel() const { return Level.get(); }
    s32 getStartState() const { return StartState; }
    bool isStarted() const { return Started; }
    bool hasArrived() const { return Arrived; }
    bool isMusicStarted() const { return MusicStarted; }
    // Set by the loading scene when the first level's clip plays first.
    void setVideoFirst(bool videoFirst) { VideoFirst = videoFirst; }
    // Fruitless clicks since the last micro tutorial.
    s32 getMisclickCount() const { return Hints->getMisclicks(); }
    // The last hovered building or on-road object while it lives.
    GBuildingNode* getWatchedObject() const;
    const core::map<SNameId, BaseNode*>& getMarkers() const { return Markers; }
    BaseNode* getStartButton() const { return StartButton; }
    BaseNode* getPressClickPrompt() const { return PressClickPrompt; }
    BaseNode* getTimeNode() const { return TimeNode; }

    // A click that started nothing.
    void countMisclick();

    // --- What the tutorials and hint windows use. ---
    IEventHandler* getTutorialEventNode() override { return this; }
    BaseNode* getTutorialSceneNode() override;
    TemplateCollectionNode* getTutorialTemplates() override;
    CContentManager* getTutorialContentManager() override;
    GGameLevelScene* getTutorialLevel() override { return Level.get(); }
    BaseNode* getHintLayer() override { return HintLayer; }
    IEventHandler* getCraftWindowHandler() override;
    const core::map<SNameId, BaseNode*>& getTutorialMarkers() override { return Markers; }
    core::stringw getLevelFolder() override { return LevelFolder; }
    const core::stringw& getLevelFolder() const { return LevelFolder; }
    IFileSystem* getTutorialFileSystem() override;
    bool isLevelStarted() override { return Started; }
    SNameId getScreenRatioState() override { return GBaseSceneNode::getScreenRatioState(); }
    GHintNode* getGameHint() override { return GameHint; }
    BaseNode* getPersonageHint() override { return PersonageHint; }
    BaseNode* getInventoryHint() override { return InventoryHint; }
    ControlNode* getMenuButton() override;
    GGameLevelScene* getHintLevel() override { return Level.get(); }
    GGoalsPanel* getGoalsPanel() override { return GoalsPanel.get(); }
    BaseNode* getPauseText() override { return PauseText; }
    GProgressBarWithCheckpointsNode* getTimeBar() override { return TimeBar; }

private:
    // --- Game events. ---
    bool onBuildingCompleted(GEventBuildingCompleted* event);
    bool onLevelCompletedEvent(GEventLevelCompleted* event);
    bool onResourcesChanged(GEventResourcesChanged* event);
    bool onInventoryChanged(GEventInventoryChanged* event);
    bool onStageReady(GEventStageReady* event);
    bool onStageStarted(GEventStageStarted* event);
    bool onStageCompleted(GEventStageCompleted* event);
    bool onGroupStarted(GEventObjectiveGroupStarted* event);
    bool onObjectiveActivated(GEventObjectiveActivated* event);
    bool onObjectiveCompleted(GEventObjectiveCompleted* event);
    bool onWorkerArrived(GEventWorkerArrived* event);
    void showArrivalTutorial(GEventWorkerArrived* event);
    bool onTutorialFinished(GEventTutorialFinished* event);
    bool onObjectiveTutorialRequest(GEventObjectiveTutorialRequest* event);
    bool onStagePrepared(GEventStagePrepared* event);
    bool onGroupCompleted(GEventObjectiveGroupCompleted* event);
    bool onWorkersSent(GEventWorkersSent* event);
    bool onInventoryItemUnhover(GEventInventoryItemUnhover* event);
    bool onInventoryClick(GEventInventoryClick* event);
    bool onHoleOverlayEnter(GEventHoleOverlayEnter* event);
    bool onInventoryItemHover(GEventInventoryItemHover* event);
    bool onCraftNoRecipes(GEventCraftNoRecipes* event);
    bool onPauseRequest(GEventPauseRequest* event);
    bool onTimeStopRequest(GEventTimeStopRequest* event);
    bool onLocationFinished(GEventOnRoadMaterialsTaken* event);

    // --- Clicks on the level's objects. ---
    void clickLocation(GOnRoadLocationNode* location);
    void clickBuilding(GBuildingNode* building);
    // The pickup's resources go into the stock.
    void collectPickup(GOnRoadLocationNode* pickup, const char* cue);
    void clickNormalBuilding(GBuildingNode* building, GMajorOfficeNode* office, bool& counted);
    void clickForeignBuilding(GBuildingNode* building, bool& counted);

    void collectMarkers(BaseNode* node);
    void bindNodes(BaseNode* scene);
    // The level's caption "GamePlay_LEVEL" for the stage shown on `target`.
    void showCaption(BaseNode* target, s32 stageIndex);
    void prepareTimeBar();
    void updateTimeBar();
    void startLevelNow();
    void openInGameMenu();
    // The developer keys' stock.
    void addDeveloperStock(const char* resource, s32 amount);
    // The results of the level, the closing clip after the last level, or
    // back to the main menu when neither can be opened.
    void openLevelResult();
    bool openFinalClip();
    bool openResultScene();
    GMajorOfficeNode* mainOffice() const;
    GLevelObjective* levelObjective() const;
    // The objectives group running in the current stage, or null.
    GGroupObjective* runningGroup() const;
    bool stageCompleteGroupRuns() const;
    // The level time does not run: paused, stopped or in the stage's end,
    // on a stage with a clock.
    bool levelTimeStandsStill() const;
    void closeTutorials(bool silent);
    SNameId musicCue() const;
    // The event goes on to the craft window (its own handling, no routing).
    void forwardToCraftWindow(CEvent* event);

    // Bound nodes (not owned).
    BaseNode* GameMenu = nullptr;
    ButtonNode* NextStageButton = nullptr;
    ButtonNode* MenuButton = nullptr;
    BaseNode* HintLayer = nullptr;
    GHintNode* GameHint = nullptr;
    BaseNode* PersonageHint = nullptr;
    BaseNode* InventoryHint = nullptr;
    BaseNode* PauseText = nullptr;
    BaseNode* StartButton = nullptr;
    BaseNode* PressClickPrompt = nullptr;
    GInventoryNode* Inventory = nullptr;
    GCraftWindowNode* CraftWindow = nullptr;
    BaseNode* TimeNode = nullptr;
    GProgressBarWithCheckpointsNode* TimeBar = nullptr;

    bool CaptionPending = false;
    // Every marker below "Scene" by name id, for the tutorials.
    core::map<SNameId, BaseNode*> Markers;
    core::refptr<GGameLevelScene> Level;
    s32 SoundCheckTimer = 1;
    bool Started = false;
    bool MusicStarted = false;
    bool Arrived = false;
    s32 StartState = ESS_WAITING_FOR_CLICK;
    core::stringw LevelFolder;
    bool TimeOverPlayed = false;
    std::unique_ptr<GGoalsPanel> GoalsPanel;
    std::unique_ptr<GResourcesPanel> ResourcesPanel;
    bool VideoFirst = false;
    NodeWatchPtr<GBuildingNode> WatchedObject;
    s32 PauseIndicatorTimer = 0;
    // Both speak to this scene through their host interfaces.
    std::unique_ptr<GGamePlayTutorials> Tutorials;
    std::unique_ptr<GGamePlayHints> Hints;
};

} // namespace qen
