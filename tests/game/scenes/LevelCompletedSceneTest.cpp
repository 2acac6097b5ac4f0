/*
 * Hands made-up stage results to the level-completed scene and checks what follows from them:
 * checkpoints spaced by the stages' times, a replay that reveals them one by one, a rank and a
 * tutorial chosen by the share of passed stages, and the way out to the map or the credits.
 * openResults() loads the scene, gives it the results and only then opens it; the tests then
 * advance the world to move the replay on. A separate test without a world reads the same kind of
 * results from a level scene built out of XML.
 */
#include "LevelMenuFixtures.h"

#include "controls/ButtonNode.h"
#include "core/io/CMemoryFile.h"
#include "core/xml/CXMLReader.h"
#include "game/level/GGameLevelScene.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/objectives/GObjectiveContainers.h"
#include "game/scenes/GLevelCompletedScene.h"
#include "nodes/TextNode.h"

namespace qen {
namespace test {
namespace {

// A finished level as the scene reads it.
class CLevelResultsDouble : public ILevelResults {
public:
    // The total is summed from the times, so it cannot disagree with them; the number of stages is
    // the number of times, and the flags should be given in the same count and order.
    CLevelResultsDouble(s32 number, std::vector<s32> times, std::vector<bool> passed) : Number(number) {
        for (s32 time : times) {
            Times.push_back(time);
            Total += time;
        }
        for (bool flag : passed)
            Passed.push_back(flag);
    }
    s32 getLevelNumber() const override { return Number; }
    u32 getStageCount() const override { return Times.size(); }
    const core::array<s32>& getStageTimes() const override { return Times; }
    s32 getTotalTimeSeconds() const override { return Total; }
    bool isStageWithoutTime(u32) const override { return false; }
    const core::array<bool>& getStagePassedFlags() const override { return Passed; }
    // There is no level behind these results, so the scene has to manage with the values above.
    GGameLevelScene* getLevelScene() const override { return nullptr; }

private:
    s32 Number;
    s32 Total = 0;
    core::array<s32> Times;
    core::array<bool> Passed;
};

class LevelCompletedSceneTest : public LevelMenuTest {
protected:
    // Needs a started world, because open() navigates from the current scene. Returns null if the
    // scene file does not load or the scene does not open.
    GLevelCompletedScene* openResults(s32 levelNumber, std::vector<s32> times, std::vector<bool> passed) {
        core::refptr<GLevelCompletedScene> scene = loadScene<GLevelCompletedScene>(L"scenes/LevelCompletedScene.qscn");
        if (!scene)
            return nullptr;
        // This reference ends on return, so from then on only the scene can keep the results
        // alive.
        core::refptr<CLevelResultsDouble> level(new CLevelResultsDouble(levelNumber, times, passed));
        // Given before opening, so that the checkpoints and the result are already there when the
        // scene starts to tick.
        scene->setLevel(level.get());
        return open(scene);
    }
    // Updates until every checkpoint is revealed; the milliseconds it took.
    u32 replayUntilRanked(GLevelCompletedScene* scene) {
        // The thresholds are the checkpoints still to come and shrink as the bar reaches them. The
        // limit of 10000 ms ends the loop if a replay stalls, and the caller's checks then fail
        // instead of hanging.
        u32 spent = 0;
        while (!scene->getThresholds().empty() && spent < 10000) {
            world.advance(10);
            spent += 10;
        }
        return spent;
    }
};

TEST_F(LevelCompletedSceneTest, CheckpointsAreSpacedByTheStagesTimeLimits) {
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(1, {60, 120, 120}, {true, true, true});
    ASSERT_NE(scene, nullptr);
    const core::array<f32>& thresholds = scene->getThresholds();
    ASSERT_EQ(thresholds.size(), 3u);
    // The times add up to 300 and each checkpoint sits at the end of its stage: 60/300 = 0.2,
    // 180/300 = 0.6 and 300/300 = 1.0.
    EXPECT_FLOAT_EQ(thresholds[0], 0.2f);
    EXPECT_FLOAT_EQ(thresholds[1], 0.6f);
    EXPECT_FLOAT_EQ(thresholds[2], 1.0f);
    GProgressBarWithCheckpointsNode* bar = scene->getTimeBar();
    EXPECT_EQ(bar->getCheckpointCount(), 3u);
    // The length of the replay in milliseconds, from the global configuration that writeLevels()
    // wrote, not the 300 seconds of the level.
    EXPECT_EQ(scene->getTotalTime(), 2000);
    // The button stays disabled until the replay has ended or a click has sped it up.
    EXPECT_FALSE(scene->getOkButton()->isEnabled());
    EXPECT_EQ(scene->getNumberText()->getText(), core::stringw(L"Stages: 0/3"));
}

TEST_F(LevelCompletedSceneTest, TheReplayRevealsEachStageAsTheBarReachesIt) {
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(1, {60, 120, 120}, {true, false, true});
    ASSERT_NE(scene, nullptr);
    // 0.2 of 2000 ms reveals the first stage, not yet the second.
    world.advanceUntil([&] { return scene->getThresholds().size() == 2u; }, 3000);
    // The second checkpoint is due at 0.6 of 2000, which is 1200 ms.
    EXPECT_LT(scene->getElapsed(), 1200);
    EXPECT_TRUE(scene->getTimeBar()->isCheckpointPassed(0));
    EXPECT_EQ(scene->getTimeBar()->getCheckpoint(0)->state, GProgressBarWithCheckpointsNode::ECS_PASSED_OK);
    EXPECT_EQ(scene->getNumberText()->getText(), core::stringw(L"Stages: 1/3"));
    replayUntilRanked(scene);
    EXPECT_EQ(scene->getTimeBar()->getCheckpoint(1)->state, GProgressBarWithCheckpointsNode::ECS_PASSED_FAIL);
    // All three stages are revealed by now, but only the passed ones are counted, which gives
    // "2/3".
    EXPECT_EQ(scene->getPassedShown(), 2);
    EXPECT_EQ(scene->getNumberText()->getText(), core::stringw(L"Stages: 2/3"));
    EXPECT_TRUE(scene->getOkButton()->isEnabled());
    // Two of three is at least half but not all. The key appears as it stands because the fixture
    // dictionary has no entry for it.
    EXPECT_EQ(scene->getRankText()->getText(), core::stringw(L"%Rang%"));
    // OK leaves for the map.
    ASSERT_TRUE(click(scene, "OkButton"));
    ASSERT_NE(current<GIntroScene>(), nullptr);
    EXPECT_EQ(current<GIntroScene>()->getLoadingMode(), GBaseSceneNode::ELM_MAP);
}

TEST_F(LevelCompletedSceneTest, AClickMakesTheReplayTwentyTimesFaster) {
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(1, {60, 120, 120}, {true, true, true});
    ASSERT_NE(scene, nullptr);
    world.advance(500);
    EXPECT_EQ(scene->getSpeed(), 1);
    // After 500 ms the bar is past the first checkpoint at 400 ms and short of the second at 1200
    // ms, so two are left.
    EXPECT_EQ(scene->getThresholds().size(), 2u);
    // A button with no task of its own in this scene, so the click can only count as a wish to
    // hurry.
    ASSERT_TRUE(click(scene, "Elsewhere"));
    EXPECT_EQ(scene->getSpeed(), GLevelCompletedScene::FastSpeed);
    // The OK button may be pressed from now on.
    EXPECT_TRUE(scene->getOkButton()->isEnabled());
    const s32 before = scene->getElapsed();
    world.advance(90);
    // At twenty times the speed 90 ms are worth 1800; asking for 1200, the worth of 60 ms, leaves
    // room for time that has not yet made up a full tick.
    EXPECT_GE(scene->getElapsed() - before, 20 * 60);
    // What was left of 2000 ms at normal speed takes a few ticks.
    EXPECT_LE(replayUntilRanked(scene), 100u);
}

TEST_F(LevelCompletedSceneTest, TheShareOfPassedStagesChoosesRankAndTutorial) {
    // All stages passed is the master's result, at least half the expert's, anything less the
    // gamer's. The rows 1/2 and 2/4 fix the boundary: exactly half still belongs to the expert,
    // while 1/3 and 1/4 fall below it.
    const struct {
        s32 passed;
        s32 stages;
        const wchar_t* suffix;
        const char* state;
        const wchar_t* rank;
    } cases[] = {
        {2, 3, L"Expert.xml", "Star", L"%Rang%"},
        {0, 2, L"Gamer.xml", "Fail", L"%Rang_Gamer%"},
        {1, 1, L"Master.xml", "Star", L"%Rang_Master%"},
        // One of three is below half: not the master's rank.
        {1, 3, L"Gamer.xml", "Fail", L"%Rang_Gamer%"},
        {3, 3, L"Master.xml", "Star", L"%Rang_Master%"},
        {1, 2, L"Expert.xml", "Star", L"%Rang%"},
        {2, 4, L"Expert.xml", "Star", L"%Rang%"},
        {1, 4, L"Gamer.xml", "Fail", L"%Rang_Gamer%"},
    };
    for (const auto& c : cases) {
        // resultFor() is static and depends on the two counts alone, so the table needs neither a
        // world nor an opened scene.
        const GLevelCompletedScene::SResult result = GLevelCompletedScene::resultFor(c.passed, c.stages);
        // The wide strings are wrapped in stringw so that their text is compared; EXPECT_EQ on two
        // wchar_t pointers would compare addresses.
        EXPECT_EQ(core::stringw(result.tutorialSuffix), core::stringw(c.suffix)) << c.passed << "/" << c.stages;
        EXPECT_STREQ(result.sceneState, c.state) << c.passed << "/" << c.stages;
        EXPECT_EQ(core::stringw(result.rankText), core::stringw(c.rank)) << c.passed << "/" << c.stages;
    }
}

TEST_F(LevelCompletedSceneTest, OnePassedStageOfThreeShowsTheBeginnersRank) {
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(1, {60, 120, 120}, {false, true, false});
    ASSERT_NE(scene, nullptr);
    // The state is settled as soon as the scene is open, while the rank text is read after the
    // replay.
    EXPECT_EQ(scene->getResultState(), SNameId("Fail"));
    replayUntilRanked(scene);
    EXPECT_EQ(scene->getRankText()->getText(), core::stringw(L"%Rang_Gamer%"));
}

TEST_F(LevelCompletedSceneTest, TheResultTutorialIsFoundBelowTheDataRoot) {
    // One of one passed picks the master's file. It has to exist, as the scene makes a tutorial
    // only when the file is there; the path checked below leaves out the assets folder.
    data.write("assets/levels/level1/TutorialMaster.xml", "<?xml version=\"1.0\"?>\n<Tutorial></Tutorial>\n");
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(1, {60}, {true});
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTutorialPath(), core::stringw(L"levels/level1/TutorialMaster.xml"));
    ASSERT_EQ(CTutorialDouble::made().size(), 1u);
    CTutorialDouble* tutorial = CTutorialDouble::made()[0].get();
    EXPECT_EQ(tutorial->kind, SSceneTutorialRequest::ESTK_RESULT);
    // The double begins at -1, so 0 proves that start() was called, and with the first index.
    EXPECT_EQ(tutorial->startedAt, 0);
    EXPECT_EQ(tutorial->skipText, core::stringw(L"%GamePlay_TutorialClickToContinue%"));
    EXPECT_TRUE(scene->isTutorialRunning());
    // The tutorial sees the scene's events first.
    ASSERT_EQ(scene->getPreHandlers().size(), 1u);
    EXPECT_EQ(scene->getPreHandlers()[0], static_cast<IEventHandler*>(tutorial));
    // From now on tick() returns false, upon which the scene has to stop the tutorial and take it
    // out of its pre-handlers.
    tutorial->ended = true;
    world.advance(40);
    EXPECT_FALSE(scene->isTutorialRunning());
    EXPECT_TRUE(tutorial->stopped);
    EXPECT_TRUE(scene->getPreHandlers().empty());
}

TEST_F(LevelCompletedSceneTest, WithoutTheTutorialFileNoTutorialRuns) {
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(2, {60, 60}, {false, false});
    ASSERT_NE(scene, nullptr);
    // The path is worked out from the result, none of two passed, even though no such file was
    // written.
    EXPECT_EQ(scene->getTutorialPath(), core::stringw(L"levels/level2/TutorialGamer.xml"));
    EXPECT_TRUE(CTutorialDouble::made().empty());
    EXPECT_FALSE(scene->isTutorialRunning());
}

TEST_F(LevelCompletedSceneTest, FinishingLeadsToTheMapOrAfterTheLastLevelToTheCredits) {
    // The fixture writes two levels, so the last index is 1. The second and third rows have the
    // same level index and differ only in the newest unlocked level, so passing index 1 leads to
    // the credits only once that level is unlocked.
    const struct {
        s32 levelIndex;
        s32 maxUnlocked;
        s32 expectedMode;
        bool finalCredits;
    } cases[] = {
        // Level 1 of 2 just passed: the map.
        {0, 0, GBaseSceneNode::ELM_MAP, false},
        // The level index moved on past the newest open level.
        {1, 0, GBaseSceneNode::ELM_MAP, false},
        // The last level (MaxLevelIndex 1): the main menu and the credits.
        {1, 1, GBaseSceneNode::ELM_MAIN_MENU, true},
        {2, 1, GBaseSceneNode::ELM_MAIN_MENU, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        // Cleared at the start of the round, as startOnMainMenu() adds a player and expects it to
        // be profile 0.
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
        ASSERT_TRUE(startOnMainMenu());
        setSettingInt(player(), "LevelIndex", c.levelIndex);
        setSettingInt(player(), "MaxUnlockedLevelIndex", c.maxUnlocked);
        // The level number counts from 1 and the stored index from 0.
        GLevelCompletedScene* scene = openResults(c.levelIndex + 1, {60}, {true});
        ASSERT_NE(scene, nullptr);
        // Escape leaves at once, without waiting for the replay or the OK button.
        world.keyUp(GBaseSceneNode::KeyEscape);
        GIntroScene* loader = current<GIntroScene>();
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->getLoadingMode(), c.expectedMode);
        // Saved at once: a second reading of the file has it.
        ASSERT_TRUE(profiles()->loadUserFile());
        // The profiles now come from the file, so the flag below is the saved one and not a value
        // left in memory.
        ASSERT_EQ(profiles()->getProfileCount(), 1u);
        EXPECT_EQ(getSettingBool(profiles()->getProfile(0), "ShowFinalCredits"), c.finalCredits);
        world.stop();
    }
}

TEST(LevelSceneResultsTest, ALevelSceneGivesItsObjectivesStagesAndTheOutcomesHandedIn) {
    core::refptr<GGameLevelScene> level(new GGameLevelScene());
    // The second stage is marked as having no time but still carries one, to show how the two are
    // kept apart.
    const std::string text = "<Level><Objectives><Stage Name='S1' Time='60'></Stage>"
                             "<Stage Name='S2' Time='240' WithoutTime='true'></Stage></Objectives></Level>";
    // The file is given the string's own buffer; the string is declared first and so outlives both
    // the file and the reader.
    core::refptr<CMemoryFile> file(
        new CMemoryFile(const_cast<char*>(text.data()), static_cast<s64>(text.size()), L"level.xml", false));
    core::refptr<IXMLReader> reader(new CXMLReader(file.get()));
    core::refptr<GLevelObjective> objective(new GLevelObjective());
    objective->setLevel(level.get());
    objective->readXml(*reader, false);
    level->setLevelObjective(objective.get());

    // Outcomes are not part of the level's XML; they are handed in, one for each stage in order.
    core::array<bool> outcomes;
    outcomes.push_back(true);
    outcomes.push_back(false);
    core::refptr<GLevelSceneResults> results(new GLevelSceneResults(level.get(), outcomes));
    EXPECT_EQ(results->getStageCount(), 2u);
    ASSERT_EQ(results->getStageTimes().size(), 2u);
    EXPECT_EQ(results->getStageTimes()[0], 60);
    EXPECT_EQ(results->getStageTimes()[1], 240);
    // The 240 of the stage without time still counts: 60 + 240 = 300.
    EXPECT_EQ(results->getTotalTimeSeconds(), 300);
    EXPECT_FALSE(results->isStageWithoutTime(0));
    EXPECT_TRUE(results->isStageWithoutTime(1));
    // Index 2 lies past the last stage and has to answer false rather than read beyond the array.
    EXPECT_FALSE(results->isStageWithoutTime(2));
    ASSERT_EQ(results->getStagePassedFlags().size(), 2u);
    EXPECT_TRUE(results->getStagePassedFlags()[0]);
    EXPECT_EQ(results->getLevelScene(), level.get());

    // Without a level there is nothing to replay.
    core::refptr<GLevelSceneResults> none(new GLevelSceneResults(nullptr, core::array<bool>()));
    // A null level is a valid argument: counts, times and the level number all come out empty or
    // zero.
    EXPECT_EQ(none->getStageCount(), 0u);
    EXPECT_TRUE(none->getStageTimes().empty());
    EXPECT_EQ(none->getLevelNumber(), 0);
}

TEST_F(LevelCompletedSceneTest, WithoutAPlayerTheSceneStays) {
    ASSERT_TRUE(startOnMainMenu());
    GLevelCompletedScene* scene = openResults(1, {60}, {true});
    ASSERT_NE(scene, nullptr);
    // Deleted only now, because startOnMainMenu() needs the player to reach the main menu.
    // finish() then has no profile to work on, returns false and starts no change of scene.
    profiles()->deleteProfile(0);
    EXPECT_FALSE(scene->finish());
    EXPECT_EQ(current<GLevelCompletedScene>(), scene);
}

} // namespace
} // namespace test
} // namespace qen
