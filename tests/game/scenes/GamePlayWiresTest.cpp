// The gameplay scene with what stands around it: the level's tutorial and
// the hint windows, the level-completed scene, the in-game menu's restart,
// and the menus' tutorials run on the tutorial controller.

#include "GamePlaySceneFixture.h"
#include "LevelMenuFixtures.h"

#include "game/buildings/GOnRoadLocationNode.h"
#include "game/level/GWorkerNode.h"
#include "game/nodes/GDialogNode.h"
#include "game/objectives/GStageFlowObjectives.h"
#include "game/objectives/GTutorialController.h"
#include "game/objectives/GTutorialScript.h"
#include "game/scenes/GInGameMenuScene.h"
#include "game/scenes/GLevelCompletedScene.h"
#include "game/scenes/GMapScene.h"
#include "game/scenes/GSceneTutorial.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventScene.h"

#include "game/objectives/ObjectivesTestSupport.h"

namespace qen {
namespace test {
namespace {

// Drives the real application on small scene and tutorial files from a scratch data folder, then
// checks how the scenes around a level react. Fixtures write the files first, because a scene
// reads them while it loads. Tests then route events to a building, a button or the level, or
// advance the world's clock in small updates, and read the outcome from node states, tutorial
// controllers and the current scene. GamePlayWiresTest leaves starting the application to its
// tests, while the fixtures built on GamePlayStartedTest begin with a running level. The menu
// tests at the end use the level menus' fixture instead.
const char* const OneClickTutorial = "<?xml version=\"1.0\"?>\n<Tutorial><Hint><Text Value=\"Welcome\"/>"
                                     "<Actions><Action Type=\"MouseClick\"/></Actions></Hint></Tutorial>\n";

// Gives null both for a missing controller and for a controller without this window, so callers
// assert the result before they ask whether it is visible.
GDialogNode* largeWindow(const GTutorialController* tutorial) {
    return tutorial ? tutorial->getWindow(SNameId("TutorialWindow")) : nullptr;
}

class GamePlayWiresTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        GamePlaySceneTest::SetUp();
        // Writing the templates after the base set-up is early enough here, because the tests of
        // this fixture call startOnMainMenu themselves.
        data.write("assets/scenes/TemplateCollection.qscn", gameTemplates());
    }
    void TearDown() override {
        GamePlaySceneTest::TearDown();
        // The maker is set for the whole process, not for one world. Clearing it keeps a test that
        // installed GSceneTutorial::make from changing the tests that run after it.
        setSceneTutorialMaker(nullptr);
    }
    template <class T>
    T* current() const {
        // The cast yields null while a scene of another type is current, so waits can poll this
        // until the expected scene takes over.
        return core::reflectCast<T>(world.currentScene());
    }
};

TEST_F(GamePlayWiresTest, TheLevelsTutorialFileShowsItsWindowOnceTheLevelStarts) {
    // Both rounds share one device and one data folder, so the second has to undo what the first
    // left: the tutorial file, the running application and the player's profile.
    for (bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "with Tutorial.xml" : "without");
        if (withFile)
            data.write("assets/levels/level1/Tutorial.xml", OneClickTutorial);
        else
            data.remove("assets/levels/level1/Tutorial.xml");
        ASSERT_TRUE(startOnMainMenu());
        GGamePlayScene* scene = openLevel();
        ASSERT_NE(scene, nullptr);
        GTutorialController* tutorial = scene->getTutorials().getLevelTutorial();
        // The controller exists as soon as the level is open, before it starts, and its absence is
        // how a level without the file shows itself.
        EXPECT_EQ(tutorial != nullptr, withFile);
        if (tutorial) {
            ASSERT_NE(largeWindow(tutorial), nullptr);
            EXPECT_FALSE(largeWindow(tutorial)->isVisible()) << "before the first click";
        }
        startLevel(scene);
        world.advance(100);
        // The 100 ms above reach the scene as ten updates of 10 ms. Without a tutorial file the
        // same start must leave no window open.
        EXPECT_EQ(scene->isTutorialWindowOpen(), withFile);
        if (withFile) {
            // Comparing the pointers shows that starting the level reveals the window of the
            // controller made at loading, rather than building a second controller.
            ASSERT_EQ(scene->getTutorials().getLevelTutorial(), tutorial);
            EXPECT_TRUE(largeWindow(tutorial)->isVisible());
        }
        // Stopping releases the application but not the device, whose profile service still holds
        // the player. The profile is deleted as well, so that the next round does not meet it.
        world.stop();
        world.Device->ProfileService->deleteProfile(0);
    }
}

// The level started, with the game's templates and the in-game menu.
class GamePlayStartedTest : public GamePlayClickTest {
protected:
    // The order is the reverse of GamePlayWiresTest: the base set-up already starts the level, so
    // both files must be in the folder before it runs.
    void SetUp() override {
        data.write("assets/scenes/TemplateCollection.qscn", gameTemplates());
        data.write("assets/scenes/InGameMenuScene.qscn", inGameMenuScene());
        GamePlayClickTest::SetUp();
    }
    template <class T>
    T* current() const {
        return core::reflectCast<T>(world.currentScene());
    }
};

TEST_F(GamePlayStartedTest, HoveringABuildingShowsTheGameHintAndLeavingItHidesIt) {
    auto* hint = core::reflectCast<BaseNode>(scene->findChildByName(SNameId("GameHint")));
    ASSERT_NE(hint, nullptr);
    core::refptr<CEventControlHoverIn> hover(new CEventControlHoverIn(mill));
    // The event starts at the building and bubbles up through its parents, while the hint is
    // looked up from the scene. The test therefore covers the way between the two.
    RouteEvent(mill, ERM_BUBBLE, hover.get());
    ASSERT_NE(hint->getCurrentState(), nullptr);
    EXPECT_EQ(hint->getCurrentState()->getNameId(), SNameId("Appear"));

    core::refptr<CEventControlHoverOut> out(new CEventControlHoverOut(mill));
    RouteEvent(mill, ERM_BUBBLE, out.get());
    ASSERT_NE(hint->getCurrentState(), nullptr);
    // Leaving is checked only as the end of the Appear state, so the hint is free to go to another
    // state of whatever name.
    EXPECT_NE(hint->getCurrentState()->getNameId(), SNameId("Appear"));
}

TEST_F(GamePlayStartedTest, TheOfficesClickLockHoldsClicksOnBuildingsUntilTheStageIsReady) {
    // A foreign building is one that a click can capture, which makes the change to GBC_BUSY a
    // visible sign that a click got through.
    mill->setCondition(GBC_FOREIGN);
    office->setClickLock(true);
    click(mill);
    EXPECT_EQ(mill->getCondition(), GBC_FOREIGN) << "locked";
    // A click held back by the lock must not count against the player as a misclick either.
    EXPECT_EQ(scene->getMisclickCount(), 0);

    core::refptr<GEventStageReady> ready(new GEventStageReady());
    // The event goes to the level, not to the office, yet it is the office's lock that has to
    // open. The same click on the unchanged mill then succeeds.
    RouteEvent(level, ERM_BUBBLE, ready.get());
    EXPECT_FALSE(office->isClickLock());
    click(mill);
    EXPECT_EQ(mill->getCondition(), GBC_BUSY) << "the capture starts once the stage is ready";
}

// The rock has a first tutorial in the level's folder.
class GamePlayRockTutorialTest : public GamePlayStartedTest {
protected:
    void writeData() override {
        writeLevelData(data);
        // Written after writeLevelData so that this version of the level scene is the one that
        // stays: write replaces a file that is already there.
        data.write("assets/levels/level1/Level.qscn",
                   roadLevelScene("<stringw Name=\"FirstTutorialFileName\" Value=\"RockTutorial.xml\" />"));
        data.write("assets/levels/level1/RockTutorial.xml", OneClickTutorial);
    }
    void SetUp() override {
        GamePlayStartedTest::SetUp();
        // The lookup needs the level, so it follows the base set-up. The configuration is then
        // given to the rock by hand under the rock's own name.
        rock = core::reflectCast<GOnRoadLocationNode>(level->findChildByName(SNameId("Rock")));
        ASSERT_NE(rock, nullptr);
        rockConfiguration->Name = SNameId("Rock");
        rock->setConfiguration(rockConfiguration.get());
    }
    // A worker of the kind given arrives at the rock.
    void arrive(const char* kind) {
        // The worker is never placed in the level. The handler meets it only through the event,
        // and its template name is what tells one kind from another.
        core::refptr<GWorkerNode> worker(new GWorkerNode());
        worker->setTemplateName(SNameId(kind));
        core::refptr<GEventWorkerArrived> arrived(new GEventWorkerArrived());
        arrived->Building = rock;
        arrived->Worker = worker.get();
        RouteEvent(level, ERM_BUBBLE, arrived.get());
    }

    GOnRoadLocationNode* rock = nullptr;
};

TEST_F(GamePlayRockTutorialTest, TheMainWorkerReachingAnObjectStartsItsFirstTutorial) {
    // The order matters: if Worker1 came first, its tutorial would already exist and the check for
    // Player1 could not tell who started it.
    arrive("Player1");
    EXPECT_EQ(scene->getTutorials().getObjectTutorial(), nullptr) << "not the level's main worker";
    arrive("Worker1");
    GTutorialController* tutorial = scene->getTutorials().getObjectTutorial();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(largeWindow(tutorial), nullptr);
    // The window is visible as soon as the event has been routed, with no time advanced in
    // between.
    EXPECT_TRUE(largeWindow(tutorial)->isVisible());
}

TEST_F(GamePlayStartedTest, LevelEventsThatNameATutorialFileShowItAsATip) {
    // These files are added while the level is already running, which works because a tip's file
    // is read when its event arrives and not when the level loads.
    data.write("assets/levels/level1/GroupHint.xml", OneClickTutorial);
    data.write("assets/levels/level1/RequestHint.xml", OneClickTutorial);
    // The event for missing recipes is given no file name, so its tip comes from this fixed name
    // in the folder common to the levels.
    data.write("assets/levels/common/NoItemsToCraftTutorial.xml", OneClickTutorial);
    core::refptr<GEventObjectiveGroupStarted> group(new GEventObjectiveGroupStarted());
    group->TutorialFile = L"GroupHint.xml";
    core::refptr<GEventObjectiveTutorialRequest> request(new GEventObjectiveTutorialRequest());
    request->TutorialFile = L"RequestHint.xml";
    core::refptr<GEventCraftNoRecipes> noRecipes(new GEventCraftNoRecipes());
    data.write("assets/levels/level1/ObjectiveHint.xml", OneClickTutorial);
    core::refptr<GFirstPhantomObjective> objective(new GFirstPhantomObjective());
    // The hint's file name reaches the objective through its XML attribute. The completed and
    // activated events below share this one objective, so only the kind of event can explain their
    // different results.
    objective->readXml(*readerOnFirstElement("<Objective Hint=\"ObjectiveHint.xml\"/>"));
    core::refptr<GEventObjectiveCompleted> completed(new GEventObjectiveCompleted());
    completed->Objective = objective.get();
    core::refptr<GEventObjectiveActivated> activated(new GEventObjectiveActivated());
    activated->Objective = objective.get();
    core::refptr<GEventObjectiveGroupStarted> withoutFile(new GEventObjectiveGroupStarted());
    const struct {
        const char* what;
        CEvent* event;
        bool tip;
    } cases[] = {
        {"a group's hint file", group.get(), true},
        {"an objective's tutorial request", request.get(), true},
        {"a craft window without recipes", noRecipes.get(), true},
        {"a group without a hint file", withoutFile.get(), false},
        {"a completed objective's hint file", completed.get(), true},
        {"an activated objective: its hint waits for its completion", activated.get(), false},
    };
    for (const auto& c : cases) {
        // Clears the tip of the previous case. Otherwise the tip for missing recipes would still
        // be there when the group without a hint file is checked, and that case would fail.
        scene->closeTipTutorial(true);
        RouteEvent(level, ERM_BUBBLE, c.event);
        GTutorialController* tip = scene->getTutorials().getTipTutorial();
        EXPECT_EQ(tip != nullptr, c.tip) << c.what;
        if (tip) {
            ASSERT_NE(largeWindow(tip), nullptr) << c.what;
            EXPECT_TRUE(largeWindow(tip)->isVisible()) << c.what;
        }
    }
}

TEST_F(GamePlayStartedTest, ThePauseTextShowsWhileTheLevelTimeStandsStill) {
    BaseNode* pauseText = scene->findChildByName(SNameId("PauseText"));
    ASSERT_NE(pauseText, nullptr);
    // The text counts as shown only in its Appear state. A node that has not entered a state yet
    // has none, hence the null check first.
    const auto shown = [&] {
        return pauseText->getCurrentState() && pauseText->getCurrentState()->getNameId() == SNameId("Appear");
    };
    // The clock runs once the first click of the stage has started it.
    level->setClockStopped(false);
    // The two causes of a standstill are tried separately, and each is followed by a running row,
    // so the text has to disappear again before the next cause can show it.
    const struct {
        const char* what;
        bool paused;
        bool timeStopped;
        bool standsStill;
    } cases[] = {
        {"paused", true, false, true},
        {"running", false, false, false},
        {"time stopped by a request", false, true, true},
        {"running again", false, false, false},
    };
    for (const auto& c : cases) {
        level->setPaused(c.paused);
        level->setTimeStopRequested(c.timeStopped);
        // The text is checked after 25 updates of 10 ms rather than directly after the flags
        // change.
        world.advance(250);
        EXPECT_EQ(shown(), c.standsStill) << c.what;
    }
}

// The rock's footprint covers a cell of the road between the office and
// the mill.
class GamePlayBlockedRoadTest : public GamePlayStartedTest {
protected:
    void writeData() override {
        writeLevelData(data);
        // The rectangle becomes a child of the rock and carries only a position. The empty third
        // argument of sceneNode stands for its children, the fourth for its properties.
        data.write(
            "assets/levels/level1/Level.qscn",
            roadLevelScene("", sceneNode("BaseNode", "UnwalkableRect", "", vector3Property("Position", "176;48;0"))));
    }
};

TEST_F(GamePlayBlockedRoadTest, AnUnreachableBuildingShowsTheRoadToItAndTheObstacleThatBlocksIt) {
    GOnRoadLocationNode* rock = placeRock();
    ASSERT_NE(rock, nullptr);
    // The rest of the test depends on this: with an open road there would be no obstacle to
    // report.
    ASSERT_FALSE(mill->isReachable()) << "the rock stands on the road to the mill";

    core::refptr<CEventControlHoverIn> hover(new CEventControlHoverIn(mill));
    RouteEvent(mill, ERM_BUBBLE, hover.get());
    EXPECT_EQ(level->getBlockingObstacle(), rock);
    // The count is kept as a plain number because the click below changes the level's markers.
    // Only growth is compared, so the test does not depend on how densely markers are laid.
    const u32 hovered = level->getMarkerPoints().size();
    EXPECT_GT(hovered, 0u) << "markers behind the rock";

    // A click adds the road from the office to the rock.
    click(mill);
    EXPECT_GT(level->getMarkerPoints().size(), hovered);
}

TEST_F(GamePlayWiresTest, TheLevelsEndOpensItsResultsWhichFinishToTheMap) {
    data.write("assets/scenes/LevelCompletedScene.qscn", levelCompletedScene());
    // Whichever rank the stages earn, its result tutorial exists.
    for (const char* rank : {"Master", "Expert", "Gamer"})
        data.write(std::string("assets/levels/level1/Tutorial") + rank + ".xml", OneClickTutorial);
    // The maker has to be in place before the results scene opens, since that scene asks for its
    // tutorial on the way in. TearDown removes it again.
    setSceneTutorialMaker(&GSceneTutorial::make);
    ASSERT_TRUE(startOnMainMenu());
    world.Game->getGlobalConfig()->MaxLevelIndex = 29;
    GGamePlayScene* scene = openLevel();
    ASSERT_NE(scene, nullptr);
    startLevel(scene);
    GGameLevelScene* level = scene->getLevel();
    finishLevel(scene, {false, true});
    // The outcome is copied from the level itself before the results scene appears, so the later
    // comparison is between what the level recorded and what the results were given.
    const core::array<bool> outcome = level->getStageResults();
    ASSERT_TRUE(world.advanceUntil([&] { return current<GLevelCompletedScene>() != nullptr; }, 5000));
    GLevelCompletedScene* results = current<GLevelCompletedScene>();
    ASSERT_NE(results->getLevel(), nullptr);
    EXPECT_EQ(results->getLevel()->getLevelScene(), level);
    EXPECT_EQ(results->getLevel()->getLevelNumber(), 1);
    EXPECT_EQ(results->getLevel()->getStageCount(), 2u);
    const core::array<bool>& passed = results->getLevel()->getStagePassedFlags();
    // The sizes are asserted before the loop, because it indexes both arrays with the same
    // counter.
    ASSERT_EQ(passed.size(), outcome.size());
    for (u32 i = 0; i < passed.size(); ++i)
        EXPECT_EQ(passed[i], outcome[i]) << "stage " << i;
    // The level stays visible under its results.
    EXPECT_TRUE(scene->isVisible());
    // Its result tutorial runs on the tutorial controller over the results.
    EXPECT_TRUE(results->isTutorialRunning());
    ASSERT_FALSE(results->getPreHandlers().empty());
    // The cast succeeds only for a handler made by the installed maker, which ties the running
    // tutorial to the tutorial controller.
    auto* tutorial = dynamic_cast<GSceneTutorial*>(results->getPreHandlers()[0]);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_NE(largeWindow(tutorial->getController()), nullptr);
    EXPECT_TRUE(largeWindow(tutorial->getController())->isVisible());

    ASSERT_TRUE(results->finish());
    ASSERT_NE(current<GIntroScene>(), nullptr);
    // Finishing does not open the map directly: the intro scene becomes current at once as the
    // loader, and its loading mode names the map as the destination.
    EXPECT_EQ(current<GIntroScene>()->getLoadingMode(), GBaseSceneNode::ELM_MAP);
}

TEST_F(GamePlayStartedTest, TheMenuButtonOpensTheInGameMenuWhoseRestartPlaysTheLevelAgain) {
    core::refptr<GGameLevelScene> firstLevel;
    // Holding a reference keeps the first level alive through the restart. If it were freed, the
    // new level could be created at the same address and the pointer comparison at the end would
    // fail by chance.
    firstLevel.share(level);
    // The loader is noted while the scene is still there to ask, because the restart is recognised
    // by the loader becoming current again.
    SceneNode* loader = scene->getBackLink();
    ASSERT_NE(loader, nullptr);
    click(scene->findChildByName(SNameId("MenuButton")));
    ASSERT_TRUE(world.advanceUntil([&] { return current<GInGameMenuScene>() != nullptr; }, 3000));
    GInGameMenuScene* menu = current<GInGameMenuScene>();
    EXPECT_EQ(menu->getBackLink(), scene);

    auto* restart = core::reflectCast<ControlNode>(menu->findChildByName(SNameId("RestartButton")));
    ASSERT_NE(restart, nullptr);
    core::refptr<CEventControlClicked> clicked(new CEventControlClicked(restart));
    RouteEvent(restart, ERM_BUBBLE, clicked.get());
    // Result 0 is the confirming answer. It is handed straight to the menu, so the test does not
    // have to find and click the box's own button.
    core::refptr<CEventSceneMessageBoxResult> yes(new CEventSceneMessageBoxResult(0));
    menu->onMessageBoxResult(yes.get());
    ASSERT_TRUE(world.advanceUntil([&] { return world.currentScene() == loader; }, 3000));

    GGamePlayScene* again = waitForGamePlay();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getLevel(), firstLevel.get());
    // A restarted level waits for its first click again, which separates a fresh start from a
    // return to the level in progress.
    EXPECT_EQ(again->getStartState(), GGamePlayScene::ESS_WAITING_FOR_CLICK);
}

// The menus' tutorials made by the game's own maker.
class SceneTutorialMakerTest : public LevelMenuTest {
protected:
    void SetUp() override {
        LevelMenuTest::SetUp();
        setSceneTutorialMaker(&GSceneTutorial::make);
        data.write("assets/scenes/TemplateCollection.qscn", gameTemplates());
    }
};

TEST_F(SceneTutorialMakerTest, TheMapsTutorialFileRunsOnTheTutorialController) {
    data.write("assets/scenes/MapNew/Tutorial/Level1.xml", OneClickTutorial);
    ASSERT_TRUE(startOnMainMenu());
    CProfile* profile = player();
    // With the highest unlocked index at 0, the map picks the tutorial named Level1.xml: the index
    // counts from zero, the file name from one.
    setSettingInt(profile, "MaxUnlockedLevelIndex", 0);
    setSettingInt(profile, "FirstPassedLevelNum", 0);
    ASSERT_TRUE(current<GMainMenuScene>()->goToLoader(GBaseSceneNode::ELM_MAP));
    // Being current is not enough, since the scene may not tick yet and its tutorial depends on
    // those ticks.
    ASSERT_TRUE(world.advanceUntil([&] { return current<GMapScene>() && current<GMapScene>()->isTicking(); }, 5000));
    GMapScene* map = current<GMapScene>();
    world.advance(100);
    ASSERT_TRUE(map->isTutorialRunning());
    ASSERT_EQ(map->getPreHandlers().size(), 1u);
    auto* tutorial = dynamic_cast<GSceneTutorial*>(map->getPreHandlers()[0]);
    ASSERT_NE(tutorial, nullptr);
    GDialogNode* window = largeWindow(tutorial->getController());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The map's own tick ends it once it is stopped.
    tutorial->stop();
    ASSERT_TRUE(world.advanceUntil([&] { return !map->isTutorialRunning(); }, 2000));
    // The map's buttons must be back once the tutorial has ended, or the player could not go on
    // from the map.
    EXPECT_EQ(map->getButtonsState(), SNameId("ShowButtons"));
}

TEST_F(SceneTutorialMakerTest, ARequestWithoutAHolderAScriptOrWindowsMakesNoTutorial) {
    data.write("assets/scenes/MapNew/Tutorial/Level1.xml", OneClickTutorial);
    ASSERT_TRUE(startOnMainMenu());
    core::refptr<BaseNode> holder(new BaseNode());
    // The path leaves out the assets folder under which the file was written, because the file
    // system looks it up there itself.
    core::refptr<IXMLReader> script(world.Device->FileSystem->createXMLReader(L"scenes/MapNew/Tutorial/Level1.xml"));
    // Without this check a script that failed to open would turn the last case into a second "no
    // script" case, and it would still pass.
    ASSERT_NE(script, nullptr);
    // The main menu's templates hold no tutorial window.
    const struct {
        const char* what;
        bool holder;
        bool script;
    } cases[] = {
        {"no holder", false, true},
        {"no script", true, false},
        {"no window templates", true, true},
    };
    // The first two cases each lack one part of the request. The last has both, so only the
    // missing window templates can explain its null result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SSceneTutorialRequest request;
        request.holder = c.holder ? holder.get() : nullptr;
        request.script = c.script ? script.get() : nullptr;
        EXPECT_EQ(makeSceneTutorial(request), nullptr);
    }
}

} // namespace
} // namespace test
} // namespace qen
