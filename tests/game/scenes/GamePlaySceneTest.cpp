/*
 * Plays the gameplay scene inside a whole game world: from the main menu through the loading
 * scene's step table into a level, then through clicks, events and the level's end to the scene
 * that follows. Tests on GamePlaySceneTest open the level themselves, in the order
 * startOnMainMenu, openLevel (or loadLevel and waitForGamePlay), startLevel, finishLevel. Tests on
 * GamePlayClickTest work at once with the scene, level and mill their fixture holds. Results are
 * read from the current scene, the profile's settings, the log and the state of the nodes. Loops
 * that replay a whole run stop the world and delete the profile after each round, so that progress
 * does not leak into the next.
 */
#include "GamePlaySceneFixture.h"

#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GSettings.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/nodes/GameNodeServices.h"
#include "game/objectives/GObjectiveContainers.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GLevelResults.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/ILevelEndScenes.h"
#include "nodes/TextNode.h"
#include "scene/CNodeFactory.h"
#include "scene/events/CEventControl.h"
#include "setup/EngineNodeServices.h"
#include "support/LogRecorder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qen {
namespace test {
namespace {

// The scenes that may follow a level, as stand-ins that note what the
// gameplay scene asked of them.
class ResultSceneDouble : public GBaseSceneNode, public ILevelResultScene {
    // The class name given here is also the one the written scene files and currentSceneIs use, so
    // a rename has to reach all of them.
    QEN_REFLECTIVE_CLASS(ResultSceneDouble, GBaseSceneNode, 2998, L"ResultSceneDouble")
    QEN_NODE_CLONE(ResultSceneDouble)

public:
    using GBaseSceneNode::GBaseSceneNode;
    // Keeps the results and, through them, the level they belong to; null results leave Level null
    // as well.
    void setLevel(ILevelResults* results) override {
        Results.share(results);
        Level = results ? results->getLevelScene() : nullptr;
    }
    // A counted reference, so the results stay alive for as long as this scene does.
    core::refptr<ILevelResults> Results;
    // Not counted: the test only compares its address with that of the level it played.
    GGameLevelScene* Level = nullptr;
};

// Notes nothing about its use; the test tells that it was chosen by its being the current scene.
class ClipSceneDouble : public GBaseSceneNode, public IFinalClipScene {
    QEN_REFLECTIVE_CLASS(ClipSceneDouble, GBaseSceneNode, 2999, L"ClipSceneDouble")
    QEN_NODE_CLONE(ClipSceneDouble)

public:
    using GBaseSceneNode::GBaseSceneNode;
    // Accepts the request for the second clip every time, so the closing clip is never turned down
    // for lack of one.
    bool selectSecondClip() override { return true; }
};

// Follows one load from the first step to the open level, and checks that the level the loading
// scene built is the very one the gameplay scene, the level's scene manager and the screen all
// share.
TEST_F(GamePlaySceneTest, TheLevelTableRunsItsThirteenStepsAndOpensTheLevel) {
    ASSERT_TRUE(startOnMainMenu());
    // The counted reference matters: the gameplay scene replaces the loading scene, which is still
    // asked for its level afterwards.
    core::refptr<GIntroScene> intro = loadLevel();
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->getStepCount(), 13);
    EXPECT_FLOAT_EQ(intro->getTotalWeight(), 1495.f);
    // The widths have to be gathered before waiting for the gameplay scene, while the loading
    // scene and its bar are still on show.
    const std::vector<f32> widths = barWidthsPerStep(world, intro.get());
    // The expected widths are worked out from the level table itself, with 600 as the full width,
    // so only the step count and the total weight are written out as numbers in this test.
    const std::vector<f32> expected = cumulativeWidths(GIntroScene::levelTable(), 600.f);
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(widths.size(), expected.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        EXPECT_FLOAT_EQ(widths[i], expected[i]) << "after step " << i + 1;
    }

    GGamePlayScene* scene = waitForGamePlay();
    ASSERT_NE(scene, nullptr);
    GGameLevelScene* level = scene->getLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level, intro->getLevelScene());
    EXPECT_EQ(scene->getLevelFolder(), core::stringw(L"levels/level1/"));
    SceneManager* levelManager = world.Game->getLevelSceneManager();
    EXPECT_EQ(levelManager->getCurrentScene(), level);
    // The level is drawn inside the screen, below its furniture.
    BaseNode* sceneNode = scene->findChildByName(SNameId("Scene"), 1);
    ASSERT_FALSE(sceneNode->getChildren().empty());
    EXPECT_EQ(sceneNode->getChildren()[0], levelManager);
    EXPECT_EQ(level->getSceneManager(), levelManager);
    EXPECT_FALSE(level->isPaused());
    ASSERT_NE(level->getLevelObjective(), nullptr);
    EXPECT_EQ(level->getLevelObjective()->getStageCount(), 2u);
    // The two stage limits added up: 60 and 90 seconds, the same split that gives the time bar its
    // weights of 0.4 and 0.6.
    EXPECT_EQ(level->getTotalStageTime(), 150);
    EXPECT_TRUE(scene->getTimeNode()->isVisible());
    EXPECT_EQ(scene->getMarkers().size(), 2u);
}

// Walks the start states in order: waiting for the click, start at the next tick, running. The
// stage index follows them, from -1 before the start to 0 once the level runs.
TEST_F(GamePlaySceneTest, TheStartButtonShowsTheCaptionAndTheFirstClickStartsTheLevel) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    BaseNode* start = scene->getStartButton();
    ASSERT_TRUE(start->isVisible());
    auto* caption = core::reflectCast<TextNode>(start->findChildByName(SNameId("TextLevel")));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), core::stringw(L"Level 1.1"));
    EXPECT_FALSE(scene->getPressClickPrompt()->isVisible());

    // Time alone must not start the level, so some passes before the state is checked.
    world.advance(200);
    EXPECT_EQ(scene->getStartState(), GGamePlayScene::ESS_WAITING_FOR_CLICK);
    EXPECT_FALSE(scene->isStarted());
    // The level hands out its objective by a more general type, so the cast is needed to ask for
    // the current stage.
    auto* objective = dynamic_cast<GLevelObjective*>(scene->getLevel()->getLevelObjective());
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->getCurrentStage(), -1);

    click(start);
    // The click only asks for the start and hides the button; the level itself starts when the
    // world next advances, which is why the running state is checked later.
    EXPECT_EQ(scene->getStartState(), GGamePlayScene::ESS_START_NEXT_TICK);
    EXPECT_FALSE(start->isVisible());
    world.advanceUntil([&] { return scene->isStarted(); }, 1000);
    EXPECT_EQ(scene->getStartState(), GGamePlayScene::ESS_RUNNING);
    EXPECT_EQ(objective->getCurrentStage(), 0);
}

// Plays level 1 twice, first with both stages in time and then with the second one late, and
// expects the better result of the first run to stay in the profile.
TEST_F(GamePlaySceneTest, TheLevelEndWritesRanksAndStagesThatAReplayNeverLowers) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    startLevel(scene);
    // Taken after the start and before the end, so a difference can only come from what finishing
    // the level wrote.
    const std::string before = profileFile();
    // One flag per stage, true for a stage completed in time.
    finishLevel(scene, {true, true});
    // Saved at once.
    EXPECT_NE(profileFile(), before);
    EXPECT_EQ(setting("LevelsRanksAdventure"), "2");
    // The stages in time read as bits: the first stage gives 1 and the second 2, so both together
    // give 3.
    EXPECT_EQ(setting("LevelsStages"), "3");
    EXPECT_EQ(getSettingInt(profile(), "MaxUnlockedLevelIndex"), 0);
    // The first completion moves the profile on from index 0 to 1, while the highest unlocked
    // index stays at 0.
    EXPECT_EQ(getSettingInt(profile(), "LevelIndex"), 1);
    // No results scene yet: back to the main menu.
    ASSERT_TRUE(world.advanceUntil([&] { return onMainMenu(); }, 5000));

    // The replay of level 1 with its second stage late.
    setSettingInt(profile(), "LevelIndex", 0);
    // The scene has to be fetched again, as the earlier pointer belongs to the run that ended in
    // the main menu.
    scene = openLevel();
    ASSERT_NE(scene, nullptr);
    startLevel(scene);
    finishLevel(scene, {true, false});
    // Taken alone, this run has one late stage and would earn a lower rank; the stored 2 wins.
    EXPECT_EQ(setting("LevelsRanksAdventure"), "2");
    EXPECT_EQ(setting("LevelsStages"), "3");
    EXPECT_EQ(getSettingInt(profile(), "MaxUnlockedLevelIndex"), 0);
    // Unlike the first completion, the replay leaves the index where it was set before the run.
    EXPECT_EQ(getSettingInt(profile(), "LevelIndex"), 0);
}

// The opposite case to a late second stage, on a fresh profile: only the second stage's bit is
// set, so the stages read 2, and one stage in time out of two gives rank 1.
TEST_F(GamePlaySceneTest, ALateStageKeepsTheRankBelowFull) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    startLevel(scene);
    finishLevel(scene, {false, true});
    EXPECT_EQ(setting("LevelsRanksAdventure"), "1");
    EXPECT_EQ(setting("LevelsStages"), "2");
}

TEST_F(GamePlaySceneTest, AMissingLevelSceneGoesBackAndStopsTheTable) {
    // Only the level's scene file goes; the steps ahead of it in the table find what they need, so
    // the failure falls on that one step.
    data.remove("assets/levels/level1/Level.qscn");
    ASSERT_TRUE(startOnMainMenu());
    // Has to exist before the load begins in order to catch the message.
    LogRecorder log;
    // Held by reference because the test compares with it and questions it after another scene has
    // taken its place.
    core::refptr<GIntroScene> intro = loadLevel();
    ASSERT_TRUE(intro);
    ASSERT_TRUE(world.advanceUntil([&] { return world.currentScene() != intro.get(); }, 3000));
    EXPECT_TRUE(log.has("Unable to load level scene: levels/level1/Level.qscn")) << log.all();
    // The table stopped at the level scene's step: nothing after it ran on
    // the stack the map's loading scene replaced.
    EXPECT_EQ(intro->getNextStep(), intro->getStepCount());
    // The gameplay scene is made after the level scene in the table, so none may exist here.
    EXPECT_EQ(intro->getGamePlayScene(), nullptr);
    f32 upToLevelScene = 0.f;
    // The level scene is the tenth step, index 9. Its weight is part of the sum, so a step that
    // fails still counts as done.
    for (s32 i = 0; i < 10; ++i)
        upToLevelScene += GIntroScene::levelTable().steps[i].weight;
    EXPECT_FLOAT_EQ(intro->getDoneWeight(), upToLevelScene);
    EXPECT_TRUE(world.advanceUntil([&] { return onMainMenu(); }, 5000));
}

// Each case removes one file the load depends on and expects its own log line, no gameplay scene
// and a way back to the main menu.
TEST_F(GamePlaySceneTest, AMissingFileOfTheLevelLogsAndReturnsToTheMainMenu) {
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"assets/levels/level1/LevelConfiguration.xml", "Unable to find configuration for the level: levels/level1/"},
        {"assets/scenes/GamePlayScene.qscn", "Unable to load GamePlayScene.qscn"},
    };
    for (const auto& c : cases) {
        // Puts back the file that the case before removed, so that just one is missing at a time.
        writeLevelData(data);
        data.remove(c.file);
        world.stop();
        ASSERT_TRUE(startOnMainMenu()) << c.file;
        LogRecorder log;
        core::refptr<GIntroScene> intro = loadLevel();
        ASSERT_TRUE(intro) << c.file;
        ASSERT_TRUE(world.advanceUntil([&] { return world.currentScene() != intro.get(); }, 5000)) << c.file;
        EXPECT_TRUE(log.has(c.line)) << log.all();
        // Checked as soon as the loading scene is gone, since by the time the main menu shows a
        // wrongly opened gameplay scene could have come and gone.
        EXPECT_EQ(core::reflectCast<GGamePlayScene>(world.currentScene()), nullptr) << c.file;
        EXPECT_TRUE(world.advanceUntil([&] { return onMainMenu(); }, 5000)) << c.file;
        world.stop();
        world.Device->ProfileService->deleteProfile(0);
    }
}

// A configuration cut off in the middle of its second stage must still give a level that opens,
// starts and ends.
TEST_F(GamePlaySceneTest, ATruncatedConfigurationOpensTheLevelWithTheStagesItHolds) {
    const std::string whole = levelConfiguration();
    // The searched text is 16 characters long, so a cut 20 characters from its start keeps the
    // stage's name and 4 characters more. The fixture's configuration must contain that text, or
    // the cut falls somewhere else entirely.
    data.write("assets/levels/level1/LevelConfiguration.xml", whole.substr(0, whole.find("<Stage Name=\"S2\"") + 20));
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getLevel()->getLevelObjective(), nullptr);
    // The stage that was cut short still counts, as its name was read before the text broke off.
    EXPECT_EQ(scene->getLevel()->getLevelObjective()->getStageCount(), 2u);
    startLevel(scene);
    // Just one flag is given although two stages are counted; the level has to reach its end all
    // the same.
    finishLevel(scene, {true});
    EXPECT_TRUE(world.advanceUntil([&] { return onMainMenu(); }, 5000));
}

// A restart goes back to the loading scene of the first load, which now runs the shorter restart
// table and builds a new level.
TEST_F(GamePlaySceneTest, TheRestartRunsFourStepsOnTheSameLoadingScene) {
    ASSERT_TRUE(startOnMainMenu());
    core::refptr<GIntroScene> intro = loadLevel();
    ASSERT_TRUE(intro);
    GGamePlayScene* first = waitForGamePlay();
    ASSERT_NE(first, nullptr);
    // Keeps the first level alive until the end of the test. Without it the new level could be
    // given the same address, and the check that the two differ would prove nothing.
    core::refptr<GGameLevelScene> firstLevel;
    firstLevel.share(first->getLevel());
    startLevel(first);

    ASSERT_TRUE(first->restartLevel());
    // Compared by address: the restart must bring back the same loading scene object, not a second
    // one.
    ASSERT_TRUE(world.advanceUntil([&] { return world.currentScene() == intro.get(); }, 3000));
    EXPECT_EQ(intro->getStepCount(), 4);
    EXPECT_FLOAT_EQ(intro->getTotalWeight(), 434.f);
    // The folder was set by the first load and must survive the change of table.
    EXPECT_EQ(intro->getLevelFolder(), core::stringw(L"levels/level1/"));
    const std::vector<f32> widths = barWidthsPerStep(world, intro.get());
    const std::vector<f32> expected = cumulativeWidths(GIntroScene::levelRestartTable(), 600.f);
    ASSERT_EQ(widths.size(), expected.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        EXPECT_FLOAT_EQ(widths[i], expected[i]) << "after step " << i + 1;
    }

    GGamePlayScene* again = waitForGamePlay();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getLevel(), nullptr);
    EXPECT_NE(again->getLevel(), firstLevel.get());
    EXPECT_EQ(world.Game->getLevelSceneManager()->getCurrentScene(), again->getLevel());
    // The restart does not carry the running state over; the new scene waits for its first click
    // again.
    EXPECT_EQ(again->getStartState(), GGamePlayScene::ESS_WAITING_FOR_CLICK);
}

// Crosses the last level with the scene files present to find what opens after the end. The clip
// needs both the last level and its file; after that come the results, and the main menu when
// neither can open.
TEST_F(GamePlaySceneTest, TheLevelEndOpensTheResultsOrAfterTheLastLevelTheClosingClip) {
    const struct {
        const char* what;
        bool lastLevel;
        bool clipScene;
        bool resultScene;
        // The class name of the scene expected to be current after the level's end.
        const wchar_t* opened;
    } cases[] = {
        {"results", false, true, true, L"ResultSceneDouble"},
        {"the closing clip after the last level", true, true, true, L"ClipSceneDouble"},
        {"results when the clip is missing", true, false, true, L"ResultSceneDouble"},
        {"the main menu when nothing follows", true, false, false, L"GMainMenuScene"},
    };
    for (const auto& c : cases) {
        // The files outlive a round, so each case has to write or remove both of them rather than
        // rely on the one before.
        if (c.clipScene)
            data.write("assets/scenes/VideoScene.qscn", sceneFile("ClipSceneDouble", "Video"));
        else
            data.remove("assets/scenes/VideoScene.qscn");
        if (c.resultScene)
            data.write("assets/scenes/LevelCompletedScene.qscn", sceneFile("ResultSceneDouble", "Results"));
        else
            data.remove("assets/scenes/LevelCompletedScene.qscn");
        world.stop();
        ASSERT_TRUE(startOnMainMenu()) << c.what;
        CNodeFactory* factory = getNodeFactory();
        // The factory may still know the classes from an earlier round, and they are registered
        // only if it does not.
        if (!factory->isNodeRegistered(L"ResultSceneDouble")) {
            registerNodeClass<ResultSceneDouble>(*factory);
            registerNodeClass<ClipSceneDouble>(*factory);
        }
        // The level played has index 0, so a maximum of 0 makes it the last one, while 29 leaves
        // others to follow.
        world.Game->getGlobalConfig()->MaxLevelIndex = c.lastLevel ? 0 : 29;
        GGamePlayScene* scene = openLevel();
        ASSERT_NE(scene, nullptr) << c.what;
        startLevel(scene);
        // Fetched before the level ends, because afterwards the gameplay scene may no longer be
        // there to ask.
        GGameLevelScene* level = scene->getLevel();
        finishLevel(scene, {true, true});
        ASSERT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(c.opened); }, 5000)) << c.what;
        // Applies only to the cases that end in the results; for the clip and the main menu the
        // cast gives null.
        if (auto* results = core::reflectCast<ResultSceneDouble>(world.currentScene())) {
            EXPECT_EQ(results->Level, level) << c.what;
        }
        // Depends on the last level alone: the credits are due even when the clip is missing and
        // another scene opens.
        EXPECT_EQ(getSettingBool(profile(), "ShowFinalCredits"), c.lastLevel) << c.what;
        world.stop();
        world.Device->ProfileService->deleteProfile(0);
    }
}

TEST_F(GamePlaySceneTest, LosingTheFocusOpensTheMenuOnlyOnceTheLevelHasStarted) {
    // A plain scene node is enough here, as the test knows the menu by its node name.
    data.write("assets/scenes/InGameMenuScene.qscn", sceneFile("SceneNode", "InGameMenu"));
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    // Makes a new event for each call; false says that the window has lost the focus.
    const auto loseFocus = [&] {
        core::refptr<CEventSystemFlowWindowFocus> focus(new CEventSystemFlowWindowFocus(false));
        RouteEvent(scene, ERM_DIRECT, focus.get());
    };
    loseFocus();
    // Gives a wrongly opened menu the time to appear before the scene is checked.
    world.advance(100);
    EXPECT_EQ(world.currentScene(), scene) << "before the first click";
    startLevel(scene);
    loseFocus();
    // Between two scenes there may be no current one, so null must not pass for the menu.
    EXPECT_TRUE(world.advanceUntil([&] { return world.currentScene() && world.currentScene() != scene; }, 2000));
    EXPECT_EQ(world.currentScene()->getName(), SNameId("InGameMenu"));
}

// The prompt shows for a stage with a time limit in a level that is not paused. A pause puts the
// caption off, and a limit of 0 means there is none to show.
TEST_F(GamePlaySceneTest, AStageStartShowsItsCaptionOnThePressClickPrompt) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    startLevel(scene);
    BaseNode* prompt = scene->getPressClickPrompt();
    const struct {
        bool paused;
        s32 timeLimitMs;
        bool shown;
    } cases[] = {
        {false, 90000, true},
        {true, 90000, false},
        {false, 0, false},
    };
    for (const auto& c : cases) {
        // Hidden again for each case, or the prompt shown by the first would still be visible in
        // the others.
        prompt->setVisible(false);
        scene->getLevel()->setPaused(c.paused);
        core::refptr<GEventStageStarted> started(new GEventStageStarted());
        started->StageIndex = 1;
        started->TimeLimitMs = c.timeLimitMs;
        RouteEvent(scene->getLevel(), ERM_BUBBLE, started.get());
        EXPECT_EQ(prompt->isVisible(), c.shown) << c.paused << " " << c.timeLimitMs;
    }
    auto* caption = core::reflectCast<TextNode>(prompt->findChildByName(SNameId("TextLevel")));
    // Both numbers in the caption count from 1, so stage index 1 of the first level reads 1.2.
    EXPECT_EQ(caption->getText(), core::stringw(L"Level 1.2"));

    // The caption held back while paused comes once the tutorial finishes.
    core::refptr<GEventTutorialFinished> finished(new GEventTutorialFinished());
    // The last case left the prompt hidden and the level running, so if it is visible now, this
    // event brought it up.
    RouteEvent(scene->getLevel(), ERM_BUBBLE, finished.get());
    EXPECT_TRUE(prompt->isVisible());
}

TEST_F(GamePlaySceneTest, TheTimeBarHasACheckpointPerStageThatTheStageCompletePasses) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    auto* bar = core::reflectCast<GProgressBarWithCheckpointsNode>(
        scene->getTimeNode()->findChildByName(SNameId("TimeProgressBar"), 1));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getMaxValue(), 150.f);
    ASSERT_EQ(bar->getCheckpointCount(), 2u);
    ASSERT_EQ(bar->getWeights().size(), 2u);
    // Each weight is the stage's share of the whole time: 60 of 150 seconds is 0.4 and 90 of 150
    // is 0.6.
    EXPECT_FLOAT_EQ(bar->getWeights()[0], 0.4f);
    EXPECT_FLOAT_EQ(bar->getWeights()[1], 0.6f);
    startLevel(scene);

    core::refptr<GEventObjectiveGroupStarted> group(new GEventObjectiveGroupStarted());
    // This flag is what makes the group's start count as the completion of the current stage, here
    // stage 0, so only the first checkpoint is passed.
    group->StageCompleteTutorialGroup = true;
    RouteEvent(scene->getLevel(), ERM_BUBBLE, group.get());
    EXPECT_TRUE(bar->isCheckpointPassed(0));
    EXPECT_FALSE(bar->isCheckpointPassed(1));
}

TEST_F(GamePlaySceneTest, AnObjectiveTutorialRequestWithoutAFileLeavesTheTutorialFlag) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    GGameLevelScene* level = scene->getLevel();
    for (const wchar_t* file : {L"", L"Hint.xml"}) {
        // Set again for each file, so that a cleared flag can only come from the request that
        // follows.
        level->setTutorialFinished(true);
        core::refptr<GEventObjectiveTutorialRequest> request(new GEventObjectiveTutorialRequest());
        request->TutorialFile = file;
        RouteEvent(level, ERM_BUBBLE, request.get());
        // The flag stays true only for the empty name; a request that names a file clears it.
        EXPECT_EQ(level->isTutorialFinished(), *file == L'\0') << core::stringc(file).c_str();
    }
}

TEST_F(GamePlaySceneTest, DeveloperKeysAddStockOnlyInTheDeveloperMode) {
    ASSERT_TRUE(startOnMainMenu());
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    GGameLevelScene* level = scene->getLevel();
    const struct {
        u32 key;
        const char* resource;
        s32 amount;
    } keys[] = {{'g', "Food", 10}, {'i', "Stone", 10}, {'j', "Materials", 1000}, {'m', "Gold", 10}};
    // The mode is off in the first round, where the same keys must leave the stock alone, and on
    // in the second.
    for (bool developer : {false, true}) {
        GGameApplication::developerMode = developer;
        for (const auto& k : keys) {
            // Read anew before every key, so only what this one key adds is measured.
            const s32 before = level->getStockAmount(SNameId(k.resource));
            core::refptr<CEventKeyInputUp> up(new CEventKeyInputUp(k.key, k.key, false, false));
            RouteEvent(scene, ERM_DIRECT, up.get());
            EXPECT_EQ(level->getStockAmount(SNameId(k.resource)) - before, developer ? k.amount : 0) << k.resource;
        }
    }
    // The flag is static and would stay on for the tests that run later in the same process.
    GGameApplication::developerMode = false;
}

// A click starts an upgrade, a repair or a capture, depending on the building's condition and on
// what the work needs. If nothing can start it is a misclick, except when the stage is not ready
// and the level takes the click itself.
TEST_F(GamePlayClickTest, AClickOnABuildingStartsTheWorkItsConditionAllows) {
    const struct {
        const char* what;
        GBuildingCondition condition;
        bool upgrade;
        s32 stone;
        bool stageReady;
        GBuildingCondition after;
        // A fruitless click counts one misclick.
        bool misclick;
    } cases[] = {
        {"no upgrade to start", GBC_NORMAL, false, 0, true, GBC_NORMAL, true},
        {"an upgrade", GBC_NORMAL, true, 0, true, GBC_BUSY, false},
        {"a repair without stone", GBC_BROKEN, false, 0, true, GBC_BROKEN, true},
        {"a repair", GBC_BROKEN, false, 1, true, GBC_BUSY, false},
        {"a capture", GBC_FOREIGN, false, 0, true, GBC_BUSY, false},
        {"a stage not ready: the level takes the click", GBC_NORMAL, true, 0, false, GBC_NORMAL, false},
    };
    for (const auto& c : cases) {
        // The cases share one mill, so the work and condition left by the last click are cleared
        // before the next case is set up.
        mill->resetCondition();
        mill->setConfiguration(millConfiguration.get());
        mill->setCondition(c.condition);
        // An empty name means that there is no further level, and so no upgrade to offer.
        millConfiguration->NextLevelName = c.upgrade ? SNameId("Mill2") : SNameId();
        // Adds the difference to reach an exact amount: with 1 in stock and 0 wanted it adds -1.
        level->addStockAmount(SNameId("Stone"), c.stone - level->getStockAmount(SNameId("Stone")));
        level->setStageReady(c.stageReady);
        // The misclicks of earlier cases stay in the count, so each case is measured from its own
        // starting value.
        const s32 misclicks = scene->getMisclickCount();
        click(mill);
        EXPECT_EQ(mill->getCondition(), c.after) << c.what;
        EXPECT_EQ(scene->getMisclickCount(), misclicks + (c.misclick ? 1 : 0)) << c.what;
        if (c.after == GBC_BUSY) {
            EXPECT_NE(mill->getRunningTask(), nullptr) << c.what;
        }
    }
}

TEST_F(GamePlayClickTest, AClickOnAnOnRoadObjectSendsWorkersWhenTheWorkCanStart) {
    GOnRoadLocationNode* rock = placeRock();
    ASSERT_NE(rock, nullptr);
    // Rules out the other reason for a fruitless click, so that the missing stone alone explains
    // the first one.
    ASSERT_TRUE(rock->isReachable());

    const s32 misclicks = scene->getMisclickCount();
    click(rock);
    EXPECT_EQ(rock->getWorkState(), GORW_AVAILABLE) << "without the stone it costs";
    EXPECT_EQ(scene->getMisclickCount(), misclicks + 1);

    level->addStockAmount(SNameId("Stone"), 2);
    click(rock);
    EXPECT_EQ(rock->getWorkState(), GORW_AWAITING_WORKERS);
    // Not merely unchanged: sending the workers clears the misclick counted before.
    EXPECT_EQ(scene->getMisclickCount(), 0);
}

// The template name decides how a pickup is taken: OnRoadStone by hovering, Rock only by a click.
TEST_F(GamePlayClickTest, PickupsAreCollectedByHoverOrByClickAsTheirKindSays) {
    const struct {
        const char* templateName;
        bool hover;
        s32 collected;
    } cases[] = {
        {"OnRoadStone", true, 3},
        {"Rock", true, 0},
        {"Rock", false, 3},
    };
    GOnRoadLocationNode* rock = core::reflectCast<GOnRoadLocationNode>(level->findObjectByName(SNameId("Rock")));
    ASSERT_NE(rock, nullptr);
    for (const auto& c : cases) {
        // A pickup emptied by the case before finishes; each case lays a fresh one.
        rock->setWorkState(GORW_AVAILABLE);
        rock->getResourceAmounts().clear();
        rock->setTemplateName(SNameId(c.templateName));
        rock->setPickUp(true);
        rock->getResourceAmounts()[SNameId("Stone")] = 3;
        const s32 before = level->getStockAmount(SNameId("Stone"));
        if (c.hover) {
            core::refptr<CEventControlHoverIn> hover(new CEventControlHoverIn(rock));
            RouteEvent(rock, ERM_BUBBLE, hover.get());
        } else {
            click(rock);
        }
        EXPECT_EQ(level->getStockAmount(SNameId("Stone")) - before, c.collected) << c.templateName << c.hover;
        // A pickup is taken whole or not at all, so its store is empty exactly when the stock
        // grew.
        EXPECT_EQ(rock->isResourceStoreEmpty(), c.collected > 0) << c.templateName << c.hover;
    }
}

// While the clock is stopped a click leaves the prompt in place; once it runs, the same click
// hides it, even though it was aimed at another button.
TEST_F(GamePlayClickTest, TheFirstClickWithTheClockRunningDismissesThePressClickPrompt) {
    BaseNode* prompt = scene->getPressClickPrompt();
    for (bool clockStopped : {true, false}) {
        prompt->setVisible(true);
        level->setClockStopped(clockStopped);
        click(scene->findChildByName(SNameId("MenuButton")));
        EXPECT_EQ(prompt->isVisible(), clockStopped) << clockStopped;
    }
}

TEST_F(GamePlayClickTest, HoveringABuildingWatchesItUntilTheStageIsNotReady) {
    core::refptr<CEventControlHoverIn> hover(new CEventControlHoverIn(mill));
    RouteEvent(mill, ERM_BUBBLE, hover.get());
    EXPECT_EQ(scene->getWatchedObject(), mill);

    core::refptr<CEventControlHoverOut> out(new CEventControlHoverOut(mill));
    RouteEvent(mill, ERM_BUBBLE, out.get());
    // From here on hovering must no longer change the watched object. Leaving the mill did not
    // clear it either, so the mill is still the one expected after the office is hovered.
    level->setStageReady(false);
    // The event takes the name of the fixture's office, which therefore has to be reached through
    // this.
    core::refptr<CEventControlHoverIn> office(new CEventControlHoverIn(this->office));
    RouteEvent(this->office, ERM_BUBBLE, office.get());
    EXPECT_EQ(scene->getWatchedObject(), mill);
}

TEST_F(GamePlayClickTest, TheNextStageButtonCompletesTheStage) {
    EXPECT_FALSE(level->isStageCompleted());
    click(scene->findChildByName(SNameId("NextStageButton")));
    EXPECT_TRUE(level->isStageCompleted());
}

} // namespace
} // namespace test
} // namespace qen
