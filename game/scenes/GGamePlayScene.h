#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/refptr.h"
#include "game/objectives/GGoalsPanel.h"
#include "game/scenes/GBaseSceneNode.h"
#include "scene/NodeWatchPtr.h"

#include <memory>

namespace qen {

class ButtonNode;
class GBuildingNode;
class GCraftWindowNode;
class GEventBuildingCompleted;
class GEventInventoryChanged;
class GEventLevelCompleted;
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
class GGamePlayScene : public GBaseSceneNode, public IGoalsPanelHost {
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
    // No tutorial window is shown by this scene yet.
    bool isTutorialWindowOpen() const override { return false; }
    void updateScreen(u32) override {}

    GGameLevelScene* getLevel() const { return Level.get(); }
    const core::stringw& getLevelFolder() const { return LevelFolder; }
    s32 getStartState() const { return StartState; }
    bool isStarted() const { return Started; }
    bool hasArrived() const { return Arrived; }
    bool isMusicStarted() const { return MusicStarted; }
    // Set by the loading scene when the first level's clip plays first.
    void setVideoFirst(bool videoFirst) { VideoFirst = videoFirst; }
    // Whether each finished stage of this run was finished in time.
    s32 getMisclickCount() const { return MisclickCount; }
    // The last hovered building or on-road object while it lives.
    GBuildingNode* getWatchedObject() const;
    GGoalsPanel* getGoalsPanel() const { return GoalsPanel.get(); }
    const core::map<SNameId, BaseNode*>& getMarkers() const { return Markers; }
    BaseNode* getStartButton() const { return StartButton; }
    BaseNode* getPressClickPrompt() const { return PressClickPrompt; }
    BaseNode* getTimeNode() const { return TimeNode; }

protected:
    // --- Hints over the level. The hint windows come with the tutorial
    // windows; until then these only keep the hover bookkeeping. ---
    virtual void hideGameHint() {}
    virtual void showObjectHint(GBuildingNode*, bool /*onlyMissing*/) {}
    virtual void showPathHint(GBuildingNode*, bool /*clicked*/) {}
    virtual void showLocationHint(GOnRoadLocationNode*, bool /*onlyMissing*/) {}
    // A tutorial file of the level's folder, else (with the fallback) of
    // the common tutorials.
    // The choice of the character who does a hero's work.
    virtual void showPersonageHint(GOnRoadLocationNode*) {}
    virtual void showTutorialFile(const core::stringw& /*file*/, bool /*commonFallback*/) {}
    // A click that started nothing.
    void countMisclick() { ++MisclickCount; }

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
    bool onTutorialFinished(GEventTutorialFinished* event);
    bool onObjectiveTutorialRequest(GEventObjectiveTutorialRequest* event);
    bool onStagePrepared(GEventStagePrepared* event);
    bool onGroupCompleted(GEventObjectiveGroupCompleted* event);
    bool onWorkersSent(GEventWorkersSent* event);
    bool onInventoryItemUnhover(GEventInventoryItemUnhover* event);
    bool onInventoryClick(GEventInventoryClick* event);
    bool onHoleOverlayEnter(GEventHoleOverlayEnter* event);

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
    s32 MisclickCount = 0;
    NodeWatchPtr<GBuildingNode> WatchedObject;
};

} // namespace qen
