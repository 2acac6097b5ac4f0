/*
 * Runs one level on screen, from finding the interface nodes by name to opening the scene that
 * follows. onLoaded() must bind the nodes before SetupLevel() hands them the level; arriving by
 * navigation then starts the music, readies the time bar and picks how play begins. Until the
 * start state reaches running, the tick stops early; after that it feeds the time bar, the
 * tutorials and the goals panel. OnLevelCompleted() writes the outcome to the profile, which then
 * decides the scene to open. The level and the interface nodes can be null, hence the many tests.
 */
#include "game/scenes/GGamePlayScene.h"

#include "audio/CSoundManager.h"
#include "content/CContentManager.h"
#include "content/CDictionary.h"
#include "content/ContentCast.h"
#include "content/ContentServices.h"
#include "controls/ButtonNode.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfile.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GGameApplication.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GSettings.h"
#include "game/app/events/GEventBuildingRequest.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/level/GCraftWindowNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GHintNode.h"
#include "game/level/GInventoryNode.h"
#include "game/level/GResourcesPanel.h"
#include "game/nodes/GMarkerNode.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/objectives/GObjectiveContainers.h"
#include "game/scenes/GLevelProgress.h"
#include "game/scenes/GLevelResults.h"
#include "game/scenes/ILevelEndScenes.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

constexpr const wchar_t* ConfigurationFile = L"LevelConfiguration.xml";
constexpr const wchar_t* TutorialFile = L"Tutorial.xml";
constexpr const wchar_t* InGameMenuPath = L"scenes/InGameMenuScene.qscn";
constexpr const wchar_t* LevelCompletedPath = L"scenes/LevelCompletedScene.qscn";
constexpr const wchar_t* VideoScenePath = L"scenes/VideoScene.qscn";
// Time left on a stage's clock below which its checkpoint flashes.
constexpr s32 AlmostEndMs = 9999;
constexpr s32 SoundCheckIntervalMs = 250;
constexpr s32 PauseIndicatorIntervalMs = 200;

void pauseGameSounds(bool paused) {
    if (CSoundManager* sounds = deviceSoundManager()) {
        sounds->pauseGroup(paused, GGameApplication::ESC_MORE_SOUNDS);
        sounds->pauseGroup(paused, GGameApplication::ESC_UNTHROTTLED);
    }
}

void stopCue(const char* cue) {
    if (CSoundManager* sounds = deviceSoundManager())
        sounds->stopCue(SNameId(cue).getId());
}

// An XML reader on a file of the data, or null.
core::refptr<IXMLReader> openXml(const core::stringw& path) {
    CQENDevice* device = getDevice();
    IFileSystem* files = device ? device->FileSystem : nullptr;
    return core::refptr<IXMLReader>(files ? files->createXMLReader(path) : nullptr);
}

// Accepting a null parent lets lookups be chained: when RightPanel is missing, the searches for
// its two buttons return null instead of failing.
template <class T>
T* findIn(const BaseNode* parent, const char* name) {
    if (!parent)
        return nullptr;
    return core::reflectCast<T>(parent->findChildByName(SNameId(name), 1));
}

} // namespace

GGamePlayScene::GGamePlayScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setContentFlags(ECF_NOT_CACHED);
    addCategories(EEC_GAME);
    setInterval(TickIntervalMs);
    Tutorials.reset(new GGamePlayTutorials(*this));
    Hints.reset(new GGamePlayHints(*this));
}

GGamePlayScene::~GGamePlayScene() {
    // The tutorials ask this scene about itself while they close, so they
    // go while it is still whole.
    closeTutorials(true);
    Tutorials.reset();
    Hints.reset();
    if (GoalsPanel) {
        // The panel is taken off the handler list and loses its host before its reference goes, so
        // that it cannot call into the dying scene if something else still holds it.
        removePostHandler(GoalsPanel.get());
        GoalsPanel->setHost(nullptr);
    }
    GoalsPanel.reset();
    ResourcesPanel.reset();
    GGameApplication* game = GGameApplication::instance;
    if (SceneManager* levelManager = game ? game->getLevelSceneManager() : nullptr) {
        // The manager is shared through the application, so its scene is cleared only when it is
        // still this scene's level.
        if (Level && levelManager->getCurrentScene() == Level.get())
            levelManager->setScene(nullptr);
        // Only from this scene: a restarted level's scene may hold it now.
        BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
        if (scene && levelManager->getParent() == scene)
            scene->removeChild(levelManager);
    }
    Level = nullptr;
    stopCue("AlmostEnd");
}

// --- Hook-up ---------------------------------------------------------------------

void GGamePlayScene::onLoaded() {
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    if (!scene)
        return;
    Markers.clear();
    collectMarkers(scene);
    bindNodes(scene);
}

// Walks the whole tree depth first and records markers by name. A later marker of the same name
// replaces the earlier one, so names need to be unique for each to be found.
void GGamePlayScene::collectMarkers(BaseNode* node) {
    for (BaseNode* child : node->getChildren()) {
        if (child->isOfType(GMarkerNode::StaticTypeId))
            Markers[child->getName()] = child;
        collectMarkers(child);
    }
}

// Nodes are looked up through their panels, so a missing panel leaves its children null too.
// GameMenu must therefore be found before PauseText, StartButton and the left and upper panels.
void GGamePlayScene::bindNodes(BaseNode* scene) {
    GameMenu = findIn<BaseNode>(scene, "GameMenu");
    BaseNode* rightPanel = findIn<BaseNode>(scene, "RightPanel");
    NextStageButton = findIn<ButtonNode>(rightPanel, "NextStageButton");
    MenuButton = findIn<ButtonNode>(rightPanel, "MenuButton");
    HintLayer = findIn<BaseNode>(scene, "HintNode");
    GameHint = findIn<GHintNode>(HintLayer, "GameHint");
    PersonageHint = findIn<BaseNode>(HintLayer, "PersonageHint");
    // The hint takes no hits while closed; GGamePlayHints turns this on when it opens the hint and
    // off when it closes it.
    if (PersonageHint)
        PersonageHint->setCanBeHit(false);
    InventoryHint = findIn<BaseNode>(HintLayer, "InventoryHint");
    PauseText = findIn<BaseNode>(GameMenu, "PauseText");
    StartButton = findIn<BaseNode>(GameMenu, "StartLevelButton");
    PressClickPrompt = findIn<BaseNode>(GameMenu, "PressClickNode");
    if (PressClickPrompt)
        PressClickPrompt->setVisible(false);
    BaseNode* leftPanel = findIn<BaseNode>(GameMenu, "LeftPanel");
    Inventory = findIn<GInventoryNode>(leftPanel, "Inventory");
    CraftWindow = findIn<GCraftWindowNode>(leftPanel, "CraftWindow");
    BaseNode* upperPanel = findIn<BaseNode>(GameMenu, "UpperPanel");
    TimeNode = findIn<BaseNode>(upperPanel, "TimeNode");
    TimeBar = findIn<GProgressBarWithCheckpointsNode>(TimeNode, "TimeProgressBar");
    // Without an upper panel neither the goals nor the resources panel is made, so later uses of
    // them have to test for null.
    if (!upperPanel)
        return;
    GoalsPanel.reset(new GGoalsPanel());
    addPostHandler(GoalsPanel.get());
    GoalsPanel->setup(upperPanel);
    GoalsPanel->setHost(this);
    ResourcesPanel.reset(new GResourcesPanel());
    ResourcesPanel->setup(upperPanel);
}

// --- Set-up ------------------------------------------------------------------------

bool GGamePlayScene::SetupLevel(const core::stringw& levelFolder, GGameLevelScene* level) {
    GGameApplication* game = GGameApplication::instance;
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    SceneManager* levelManager = game ? game->getLevelSceneManager() : nullptr;
    // All these requirements are checked before anything changes. The folder must end with a
    // separator, as the file name is simply appended: "levels/01/" gives
    // "levels/01/LevelConfiguration.xml".
    if (levelFolder.empty() || !level || !scene || !levelManager || !activeProfile())
        return false;
    const core::stringw configurationPath = levelFolder + ConfigurationFile;
    core::refptr<IXMLReader> reader = openXml(configurationPath);
    if (!reader) {
        core::log(ELL_ERROR, L"Unable to find configuration for the level: %ls", levelFolder.c_str());
        return false;
    }
    LevelFolder = levelFolder;
    core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->readXml(*reader);
    reader = nullptr;

    // The level is kept only after its configuration could be opened. The panels were made in
    // onLoaded() and get the level before it starts.
    Level.share(level);
    if (GoalsPanel)
        GoalsPanel->setLevelScene(level);
    if (ResourcesPanel)
        ResourcesPanel->setLevel(level);
    if (core::refptr<IXMLReader> tutorial = openXml(levelFolder + TutorialFile))
        Tutorials->loadLevelTutorial(*tutorial);
    if (TimeNode)
        TimeNode->setVisible(configuration->IsClockOn);

    // The level enters its own manager and receives its settings before the attach event is
    // routed, so that nodes handling the event can already rely on them.
    levelManager->setScene(level);
    level->setObjectsConfiguration(game->getObjectsConfiguration());
    level->setGlobalConfig(game->getGlobalConfig());
    level->setDeveloperMode(GGameApplication::developerMode);
    level->setLevelConfiguration(configuration.get());
    core::refptr<CEventNodeAttachedToScene> attached(new CEventNodeAttachedToScene(levelManager));
    RouteEvent(level, ERM_CHILDREN_FIRST, attached.get());

    // The same file is read a second time through a new reader: the first pass took the settings,
    // this one takes the objectives. The objective gets its level before it reads.
    reader = openXml(configurationPath);
    if (!reader) {
        core::log(ELL_ERROR, L"Unable to find configuration for the level: %ls", levelFolder.c_str());
        return false;
    }
    core::refptr<GLevelObjective> objective(new GLevelObjective());
    objective->setLevel(level);
    objective->readXml(*reader);
    reader = nullptr;
    // The objective must be in place before the level starts. Play itself still waits for
    // startLevelNow(), which starts the objectives.
    level->setLevelObjective(objective.get());
    level->startLevel();
    level->setPaused(false);
    if (GameHint)
        GameHint->setLevel(level);
    if (Inventory)
        Inventory->setLevel(level);

    if (StartButton) {
        showCaption(StartButton, 0);
        StartButton->setVisible(true);
    }
    return true;
}

// The stage index counts from 0 and the caption from 1: level 7 with index 0 gives 7.1. The target
// must not be null, while a missing text node or dictionary only leaves the text as it was.
void GGamePlayScene::showCaption(BaseNode* target, s32 stageIndex) {
    const core::stringw number =
        core::stringw(Level ? Level->getLevelNumber() : 0) + L"." + core::stringw(stageIndex + 1);
    if (TextNode* text = core::reflectCast<TextNode>(target->findChildByName(SNameId("TextLevel")))) {
        if (CDictionary* dictionary = getDictionary())
            text->setText(dictionary->format("GamePlay_LEVEL", number, L"", L"", L""));
    }
    GLevelObjective* objective = levelObjective();
    const bool withoutTime = objective && objective->isStageWithoutTime(stageIndex);
    target->setState(SNameId(withoutTime ? "TimeOff" : "TimeOn"));
}

// Gives null without a level and also when the level's objective is of another type, so callers
// test the result.
GLevelObjective* GGamePlayScene::levelObjective() const {
    return Level ? dynamic_cast<GLevelObjective*>(Level->getLevelObjective()) : nullptr;
}

// Goes from the stage to the group, ending in null as soon as an index is negative. The test comes
// before each cast, because -1 as a u32 would become 4294967295.
GGroupObjective* GGamePlayScene::runningGroup() const {
    GLevelObjective* objective = levelObjective();
    const s32 stage = objective ? objective->getCurrentStage() : -1;
    GStageObjective* running = stage >= 0 ? objective->getStage(static_cast<u32>(stage)) : nullptr;
    const s32 group = running ? running->getCurrentGroup() : -1;
    return group >= 0 ? running->getGroup(static_cast<u32>(group)) : nullptr;
}

bool GGamePlayScene::stageCompleteGroupRuns() const {
    const GGroupObjective* group = runningGroup();
    return group && group->isStageCompleteTutorialGroup();
}

bool GGamePlayScene::levelTimeStandsStill() const {
    if (!Level)
        return false;
    const GLevelObjective* objective = levelObjective();
    const bool withoutTime = objective && objective->isStageWithoutTime(objective->getCurrentStage());
    const bool halted =
        Level->isPaused() || Level->isTimeStopRequested() || Level->isClockStopped() || stageCompleteGroupRuns();
    // A stage without time has no clock to halt, so even a paused level gives false there.
    return halted && !withoutTime;
}

void GGamePlayScene::updatePauseIndicators() { Hints->updatePauseIndicators(levelTimeStandsStill()); }

void GGamePlayScene::countMisclick() { Hints->countMisclick(); }

void GGamePlayScene::closeTutorials(bool silent) {
    if (!Tutorials)
        return;
    Tutorials->closeLevelTutorial(silent);
    Tutorials->closeTipTutorial(silent);
    Tutorials->closeObjectTutorial(silent);
}

// --- What the tutorials and hint windows use ---------------------------------------

BaseNode* GGamePlayScene::getTutorialSceneNode() { return findDirectChild<BaseNode>(this, "Scene"); }

TemplateCollectionNode* GGamePlayScene::getTutorialTemplates() {
    GGameApplication* game = GGameApplication::instance;
    SceneManager* manager = game ? game->getSceneManager() : nullptr;
    return manager ? manager->getTemplateCollection() : nullptr;
}

CContentManager* GGamePlayScene::getTutorialContentManager() {
    GGameApplication* game = GGameApplication::instance;
    return game ? game->getContentManager() : nullptr;
}

IEventHandler* GGamePlayScene::getCraftWindowHandler() { return CraftWindow; }

IFileSystem* GGamePlayScene::getTutorialFileSystem() {
    CQENDevice* device = getDevice();
    return device ? device->FileSystem : nullptr;
}

ControlNode* GGamePlayScene::getMenuButton() { return MenuButton; }

GMajorOfficeNode* GGamePlayScene::mainOffice() const {
    return Level ? core::reflectCast<GMajorOfficeNode>(Level->getMainOffice()) : nullptr;
}

// Builds the cue name from the level's music index: index 2 gives GameMusicSetting2, and without a
// game or level it is GameMusicSetting0. OnLevelCompleted() stops the music by building the same
// name again.
SNameId GGamePlayScene::musicCue() const {
    GGameApplication* game = GGameApplication::instance;
    const s32 index = game && Level ? game->getGlobalConfig()->getMusicSettingIndex(Level->getLevelNumber()) : 0;
    return SNameId((core::stringc("GameMusicSetting") + core::stringc(index)).c_str());
}

// --- Navigation -----------------------------------------------------------------

bool GGamePlayScene::onNavigation(CEventSceneNavigationStart* event) {
    if (GBaseSceneNode::onNavigation(event))
        return true;
    // Cleared as a navigation starts, so a focus loss during the transition does not open the
    // in-game menu; onNavigatedTo() sets it again on arrival.
    Arrived = false;
    if (event->to == this) {
        pauseGameSounds(false);
        stopCue("MenuMusic");
        if (CSoundManager* sounds = deviceSoundManager())
            sounds->playCue(musicCue().getId(), true);
        if (event->forward) {
            GGameApplication* game = GGameApplication::instance;
            SceneManager* levelManager = game ? game->getLevelSceneManager() : nullptr;
            BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
            if (levelManager && scene) {
                scene->insertChildAfter(levelManager, nullptr);
                // Inserting hands the subtree this scene's manager; the level
                // keeps living in its own.
                if (Level)
                    Level->setSceneManager(levelManager, Level.get());
            }
            MusicStarted = false;
            prepareTimeBar();
        }
        onUpdate(0);
        refreshPanels();
        return true;
    }
    if (event->from == this) {
        // The level's scheduler is off from the start of leaving until the next arrival is
        // complete, so its scheduled work rests behind a menu and during a transition.
        if (Level)
            Level->setSchedulerEnabled(false);
        pauseGameSounds(true);
    }
    return false;
}

bool GGamePlayScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    if (GBaseSceneNode::onNavigatedTo(event))
        return true;
    if (event->to == this) {
        Arrived = true;
        if (event->forward) {
            // Only a forward arrival sets the start state. Coming back from the in-game menu keeps
            // it, so a running level goes on instead of waiting for another click. With VideoFirst
            // the level starts by itself on the next tick, without the button.
            StartState = VideoFirst ? ESS_START_NEXT_TICK : ESS_WAITING_FOR_CLICK;
            if (VideoFirst && StartButton)
                StartButton->setVisible(false);
        }
        if (Level)
            Level->setSchedulerEnabled(true);
        return true;
    }
    if (event->from == this) {
        if (Level)
            Level->setSchedulerEnabled(false);
        if (CSoundManager* sounds = deviceSoundManager())
            sounds->pauseGroup(true, GGameApplication::ESC_MORE_SOUNDS);
    }
    return false;
}

void GGamePlayScene::prepareTimeBar() {
    if (!TimeBar || !Level || !Level->getLevelConfiguration() || !levelObjective())
        return;
    const s32 total = Level->getTotalStageTime();
    TimeBar->setMinValue(0.f);
    TimeBar->setMaxValue(static_cast<f32>(total));
    core::array<f32>& weights = TimeBar->getWeights();
    weights.clear();
    const core::array<s32>& stages = Level->getStageTimes();
    // Each weight is a stage's share of the whole: 60 seconds of 240 give 0.25. A total of 0 gives
    // weights of 0 rather than a division by zero.
    for (s32 seconds : stages)
        weights.push_back(total > 0 ? static_cast<f32>(seconds) / static_cast<f32>(total) : 0.f);
    // Checkpoints are rebuilt from the new weights first; only then can the stages without time be
    // marked on them.
    TimeBar->rebuildCheckpoints();
    for (u32 i = 0; i < stages.size(); ++i)
        TimeBar->setCheckpointWithoutTime(i, levelObjective()->isStageWithoutTime(static_cast<s32>(i)));
    TimeBar->setValue(0.f);
}

// --- The tick ----------------------------------------------------------------------

bool GGamePlayScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    SceneManager* manager = getSceneManager();
    if (!manager || manager->getCurrentScene() != this)
        return true;
    if (getElapsedTime() >= MusicDelayMs && !MusicStarted) {
        if (CSoundManager* sounds = deviceSoundManager())
            sounds->playCue(musicCue().getId(), true);
        MusicStarted = true;
    }
    // This runs ahead of the start checks below, so the craft window follows the stock even while
    // the level waits for its click. The flag is cleared with or without a window.
    if (Level && Level->isStockChanged()) {
        if (CraftWindow) {
            CraftWindow->refreshLists();
            CraftWindow->updateReadyState(Level.get());
        }
        Level->clearStockChanged();
    }
    if (StartState == ESS_START_NEXT_TICK) {
        startLevelNow();
        return true;
    }
    if (StartState == ESS_WAITING_FOR_CLICK)
        return true;
    const bool running = Level && !Level->isPaused();
    if (running)
        updateTimeBar();
    // The running flag comes first in the condition because it implies a level; without one the
    // later calls would go through a null pointer.
    Tutorials->update(static_cast<s32>(elapsedMs), running && stageCompleteGroupRuns() && !Level->isStageCompleted());
    if (GoalsPanel)
        GoalsPanel->tick(elapsedMs);
    if (SoundCheckTimer > 0)
        SoundCheckTimer -= static_cast<s32>(elapsedMs);
    if (SoundCheckTimer <= 0) {
        CSoundManager* sounds = deviceSoundManager();
        // Being static, it is shared by all scenes of this class: a restarted level compares with
        // the settings last applied, and applySoundSettings() is called only when the answer
        // changes.
        static bool questDialogue = false;
        const bool playing = sounds && sounds->isGroupPlaying(GGameApplication::ESC_UNTHROTTLED);
        if (playing != questDialogue) {
            if (GGameApplication* game = GGameApplication::instance)
                game->applySoundSettings(playing);
            questDialogue = playing;
        }
        SoundCheckTimer = SoundCheckIntervalMs;
    }
    PauseIndicatorTimer += static_cast<s32>(elapsedMs);
    // The interval has to be exceeded, not just reached: ticks of 100 ms update on the third, at
    // 300. The excess is dropped.
    if (PauseIndicatorTimer > PauseIndicatorIntervalMs) {
        updatePauseIndicators();
        PauseIndicatorTimer = 0;
    }
    return true;
}

// Switches the level from set up to played. The objectives start before the level tutorial, and
// the start state changes last, which lets later ticks past the early returns in onUpdate().
void GGamePlayScene::startLevelNow() {
    Started = true;
    if (Level) {
        // The level's modifiers are applied by the level as its stages start.
        Level->postRefreshEvent();
        Level->rebuildWalkCosts();
        Level->startObjectives();
    }
    Tutorials->startLevelTutorial();
    StartState = ESS_RUNNING;
}

// Needs a level, which onUpdate() ensures by calling it only while one runs unpaused. Nothing
// happens when the clock is off or no stage is current.
void GGamePlayScene::updateTimeBar() {
    GLevelConfiguration* configuration = Level->getLevelConfiguration();
    GLevelObjective* objective = levelObjective();
    if (!TimeBar || !configuration || !configuration->IsClockOn || !objective)
        return;
    const s32 stage = objective->getCurrentStage();
    GStageObjective* running = stage >= 0 ? objective->getStage(static_cast<u32>(stage)) : nullptr;
    if (!running)
        return;
    const s32 limit = running->getTimeLimitMs();
    const s32 elapsed = Level->getStageElapsed();
    if (GGameApplication::developerMode)
        TimeBar->setCheckpointTime(static_cast<u32>(stage), elapsed / 1000);
    if (elapsed < limit) {
        // The bar works in seconds, as its maximum does, so 45500 ms becomes 45.5. The limit is
        // tested on the elapsed time, whereas the bar shows the counted time.
        TimeBar->setValue(static_cast<f32>(Level->getStageCountedTime()) / 1000.f);
    } else if (!TimeOverPlayed) {
        // The flag keeps the sound from repeating on each tick after the limit.
        TimeOverPlayed = true;
        stopCue("AlmostEnd");
        playSound(SNameId("TimeOver"));
    }
    // For a limit of 60000 ms the flashing begins at 50001 ms elapsed. It goes on past the limit,
    // where the difference is negative, until the checkpoint counts as passed.
    if (limit - elapsed <= AlmostEndMs && !TimeBar->isCheckpointPassed(static_cast<u32>(stage)))
        TimeBar->flashCheckpoint(static_cast<u32>(stage));
}

void GGamePlayScene::refreshPanels() {
    if (!Level)
        return;
    if (ResourcesPanel)
        ResourcesPanel->update();
    if (CraftWindow) {
        CraftWindow->refreshLists();
        CraftWindow->updateReadyState(Level.get());
    }
    if (GameHint)
        GameHint->updateItemStates();
}

bool GGamePlayScene::restartLevel() {
    // From whatever is shown over this scene (the in-game menu) straight
    // back to the loading scene under it.
    SceneManager* manager = getSceneManager();
    SceneNode* loader = getBackLink();
    SceneNode* shown = manager ? manager->getCurrentScene() : nullptr;
    if (!loader || !shown)
        return false;
    return manager->navigateBack(shown, loader, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState());
}

// --- Focus and keys ---------------------------------------------------------------

bool GGamePlayScene::onWindowFocus(CEventSystemFlowWindowFocus* event) {
    SceneManager* manager = getSceneManager();
    const bool current = manager && manager->getCurrentScene() == this;
    // Losing the focus pauses the sounds whichever scene is shown, but gaining it resumes them
    // only if this scene is current; behind a menu they stay paused.
    if (!event->active)
        pauseGameSounds(true);
    else if (current)
        pauseGameSounds(false);
    // The menu opens by itself only once the scene has fully arrived and play has begun, so the
    // start prompt and transitions are left alone.
    if (!event->active && current && Arrived && Started) {
        openInGameMenu();
        if (GGameApplication* game = GGameApplication::instance) {
            core::refptr<CEventSystemFlowRender> render(new CEventSystemFlowRender());
            RouteEvent(game, ERM_TUNNEL, render.get());
        }
    }
    return false;
}

void GGamePlayScene::openInGameMenu() {
    navigateToFile(InGameMenuPath, true, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState());
}

bool GGamePlayScene::onKeyUp(CEventKeyInputUp* event) {
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    if (event->keyCode == KeyEscape) {
        openInGameMenu();
        return true;
    }
    if (!GGameApplication::developerMode)
        return false;
    // Codes are compared as numbers, so case matters: 'O' (79) completes the running group, while
    // 'o' (111) adds a worker.
    switch (event->keyCode) {
    case 'E':
        OnLevelCompleted();
        return true;
    case 'K':
        if (Level) {
            core::refptr<GEventBreakBuildingRequest> breakRequest(new GEventBreakBuildingRequest());
            RouteEvent(Level.get(), ERM_DIRECT, breakRequest.get());
            core::refptr<GEventFireBuildingRequest> fireRequest(new GEventFireBuildingRequest());
            RouteEvent(Level.get(), ERM_DIRECT, fireRequest.get());
        }
        return true;
    case 'O':
        // The tutorials close and the running group completes at once.
        if (Level && !Level->isPaused()) {
            closeTipTutorial(false);
            closeLevelTutorial(false);
            closeObjectTutorial(false);
            Level->updateObjectives(true);
        }
        return true;
    case 'P':
        // Adds just the amounts the game hint reports as missing, so that what it shows can be
        // paid for.
        if (Level && GameHint)
            Level->addStock(GameHint->getMissingResources());
        refreshPanels();
        return true;
    case 'g':
        addDeveloperStock("Food", 10);
        return true;
    case 'i':
        addDeveloperStock("Stone", 10);
        return true;
    case 'j':
        addDeveloperStock("Materials", 1000);
        return true;
    case 'm':
        addDeveloperStock("Gold", 10);
        return true;
    case 'o':
        if (GMajorOfficeNode* office = mainOffice())
            office->spawnMainWorkers(1);
        refreshPanels();
        return true;
    case 'D':
    case 'q':
    case 'r':
        return true;
    default:
        return false;
    }
}

void GGamePlayScene::addDeveloperStock(const char* resource, s32 amount) {
    if (Level)
        Level->addStockAmount(SNameId(resource), amount);
    refreshPanels();
}

// --- The end of the level --------------------------------------------------------

void GGamePlayScene::OnLevelCompleted() {
    // The level's sounds stop before the completion sound is played, so that it is not cut off
    // with them.
    if (CSoundManager* sounds = deviceSoundManager()) {
        sounds->stopGroup(GGameApplication::ESC_MORE_SOUNDS);
        sounds->stopGroup(GGameApplication::ESC_UNTHROTTLED);
        sounds->stopCue(musicCue().getId());
    }
    playSound(SNameId("LevelComplete"));
    CProfile* profile = activeProfile();
    if (!Level || !profile)
        return;
    const GLevelConfiguration* configuration = Level->getLevelConfiguration();
    const ILevelObjective* objective = Level->getLevelObjective();
    // A missing objective counts as no stages, and a missing configuration as a clock that is on.
    const SLevelOutcome outcome = levelOutcomeOf(getSettingInt(profile, "LevelIndex"),
                                                 Level->getStageResults(),
                                                 objective ? objective->getStageTimes().size() : 0,
                                                 isHeroicModeOn(),
                                                 !configuration || configuration->IsClockOn);
    // The outcome is recorded first because openLevelResult() reads the level indexes from the
    // profile.
    recordLevelOutcome(*profile, outcome);
    openLevelResult();
}

void GGamePlayScene::openLevelResult() {
    closeTutorials(false);
    CProfile* profile = activeProfile();
    if (!profile)
        return;
    const s32 unlocked = getSettingInt(profile, "MaxUnlockedLevelIndex");
    const s32 current = getSettingInt(profile, "LevelIndex");
    // An index above the unlocked maximum is taken as already moved on by one. With LevelIndex 5
    // and a maximum of 4, level 4 was finished; with LevelIndex 3 and a maximum of 8, it was level
    // 3.
    const s32 finished = current > unlocked ? current - 1 : current;
    GGameApplication* game = GGameApplication::instance;
    if (game && finished == game->getGlobalConfig()->MaxLevelIndex) {
        // Saved before the clip opens, so the request for the credits is kept even when the clip
        // fails and the results are shown instead.
        setSettingBool(profile, "ShowFinalCredits", true);
        profile->save();
        if (openFinalClip())
            return;
    }
    if (openResultScene())
        return;
    // Without a results scene the player goes back to the main menu.
    core::log(ELL_WARNING, L"The level's results cannot be shown; back to the main menu");
    goToLoader(ELM_MAIN_MENU);
}

// Opens only a scene that offers the final clip and accepts its second one. The reference taken
// with the scene is released on every path, whether or not the navigation succeeded.
bool GGamePlayScene::openFinalClip() {
    GGameApplication* game = GGameApplication::instance;
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    SceneNode* scene =
        contents ? takeContentAs<SceneNode>(contents->getContent(ECT_SCENE_NODE, VideoScenePath, true)) : nullptr;
    bool opened = false;
    if (auto* clips = dynamic_cast<IFinalClipScene*>(scene)) {
        if (clips->selectSecondClip())
            opened = navigateTo(scene, false, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState());
    }
    if (scene)
        scene->releaseRef();
    return opened;
}

bool GGamePlayScene::openResultScene() {
    GGameApplication* game = GGameApplication::instance;
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    SceneNode* scene =
        contents ? takeContentAs<SceneNode>(contents->getContent(ECT_SCENE_NODE, LevelCompletedPath, true)) : nullptr;
    bool opened = false;
    if (auto* results = dynamic_cast<ILevelResultScene*>(scene)) {
        // Needs a level; OnLevelCompleted() returns before this point without one.
        core::refptr<ILevelResults> outcome(new GLevelSceneResults(Level.get(), Level->getStageResults()));
        // The results are handed over before navigating, so that they are there when the scene is
        // entered.
        results->setLevel(outcome.get());
        opened = navigateTo(scene, true, SceneManager::defaultLeaveState(), SceneManager::defaultEnterState());
    }
    if (scene)
        scene->releaseRef();
    return opened;
}

} // namespace qen
