// The scripted run of the game on its generated data: the logos (one
// skipped with Escape, one with a click), the loading scene, the first
// run's name input (the proposed name taken with Enter) and the main menu
// greeting the new player, then the options (the music switched off, back
// to the menu, and read back from the saved profile on a second start), with
// golden images of the logos, the loading scene, the menu and the options.
// Later parts of the game continue the same run.
//
// The golden images are reduced frames (a quarter in each direction) of
// the 1280 x 1024 virtual screen, compared with a stated tolerance: moving
// things (clouds, leaves, the parallax strips) and the pace of the frames
// differ a little from run to run. Renew them with QEN_UPDATE_GOLDEN=1
// after a deliberate change of the data or of the drawing.

#include "GameDriver.h"
#include "RunFigures.h"

#include "core/properties/CProperties.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GLogosConfig.h"
#include "game/app/GSettings.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GLogosScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/GOptionsScene.h"
#include "game/scenes/GSelectPlayerInputNameScene.h"
#include "support/GoldenImage.h"

#include "controls/EditNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace qen {
namespace test {
namespace {

// Still pictures: only the pace of the frames may move an edge.
const SGoldenTolerance StillPicture{12, 0.01};
// The menu's clouds, leaves and parallax strips never stand still.
const SGoldenTolerance MovingPicture{48, 0.2};

template <class T>
T* sceneAs(const CGameDriver& driver) {
    return core::reflectCast<T>(driver.currentScene());
}

class ScriptedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const core::stringw data = dataFolder();
        if (!std::filesystem::exists(core::stringc(data + L"/assets/scenes/LogosScene.qscn").c_str()))
            GTEST_SKIP() << "no game data in " << core::stringc(data).c_str() << " (the build generates it)";
        ASSERT_TRUE(driver.start(data));
        started = true;
    }
    // The figures measured on the way, printed and kept at the end; and on
    // the fast clock every update was one logic step of the level's tick.
    void TearDown() override {
        if (!started)
            return;
        figures.report();
        const std::map<u32, u32> lengths = driver.fastUpdateLengths();
        EXPECT_FALSE(lengths.empty());
        for (const auto& length : lengths)
            EXPECT_EQ(length.first, GGameApplication::FastClockStepMs) << length.second << " updates";
    }

    // Start-up as a first run meets it, and the menu's frames.
    void measureMenuFigures() {
        EXPECT_TRUE(figures.measureStartUp(L"GSelectPlayerInputNameScene"));
        EXPECT_TRUE(figures.measureFrames("main menu"));
    }

    // Follows the level table step by step: after each step the bar is as
    // wide as the weights done so far make it.
    void checkLevelLoadingBar(GIntroScene* loading) {
        const GIntroScene::SStepTable table = GIntroScene::levelTable();
        ASSERT_EQ(loading->getStepCount(), table.count);
        BaseNode* bar = loading->findChildByName(SNameId("Progress"));
        BaseNode* full = loading->findChildByName(SNameId("ProgressBg"));
        ASSERT_TRUE(bar && full);
        f32 done = 0.f;
        for (s32 step = 0; step < table.count; ++step) {
            done += table.steps[step].weight;
            ASSERT_TRUE(driver.waitUntil(
                [&] { return loading->getNextStep() > step || !driver.currentSceneIs(L"GIntroScene"); }));
            if (loading->getNextStep() != step + 1)
                break;
            EXPECT_NEAR(bar->getBounds().x, done / loading->getTotalWeight() * full->getBounds().x, 0.5f)
                << "after step " << step;
        }
    }

    u32 logosLeft() const { return driver.game()->getLogosConfig()->logos.size(); }

    CGameDriver driver;
    CRunFigures figures{driver};
    bool started = false;
};

TEST_F(ScriptedRunTest, FromTheLogosToTheMainMenuWithTheFirstPlayer) {
    // The logos: the first one once its fade-in has ended.
    ASSERT_TRUE(driver.waitForScene(L"GLogosScene"));
    GLogosScene* logos = sceneAs<GLogosScene>(driver);
    const u32 logoCount = logosLeft();
    ASSERT_GE(logoCount, 2u) << "the run skips two logos";
    const s32 firstTime = driver.game()->getLogosConfig()->logos[0].Time;
    ASSERT_TRUE(
        driver.waitUntil([&] { return logosLeft() == logoCount - 1 && logos->getTimeLeft() < firstTime - 900; }));
    core::refptr<CSoftwareImage> logosShot = driver.shot();
    ASSERT_TRUE(logosShot);
    EXPECT_TRUE(matchesGoldenImage(*logosShot, golden("logos.png").c_str(), StillPicture));

    // Escape skips the first logo, a click the second.
    driver.key(SDLK_ESCAPE);
    ASSERT_TRUE(driver.waitUntil([&] { return logosLeft() == logoCount - 2; }, 2000));
    ASSERT_TRUE(driver.waitUntil([&] { return logos->isSkippable(); }, 2000));
    driver.clickAt(core::vector2di(640, 512));
    ASSERT_TRUE(driver.waitUntil([&] { return logos->isFinished() || logosLeft() < logoCount - 2; }, 2000));

    // The loading scene, after its second step.
    ASSERT_TRUE(driver.waitForScene(L"GIntroScene"));
    GIntroScene* intro = sceneAs<GIntroScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return intro->getNextStep() >= 2; }));
    core::refptr<CSoftwareImage> loadingShot = driver.shot();
    ASSERT_TRUE(loadingShot);
    EXPECT_TRUE(matchesGoldenImage(*loadingShot, golden("loading.png").c_str(), StillPicture));

    // A first run: the name input lies over the player list and the menu.
    ASSERT_TRUE(driver.waitForScene(L"GSelectPlayerInputNameScene"));
    GSelectPlayerInputNameScene* input = sceneAs<GSelectPlayerInputNameScene>(driver);
    // The field ignores keys for a moment (of real time) after its text was
    // set.
    ASSERT_TRUE(driver.waitUntil(
        [&] { return input->isTicking() && input->getNameEdit() && input->getNameEdit()->takesKeys(); }));
    ASSERT_NE(input->getNameEdit(), nullptr);
    // The field takes clicks over the whole frame its template draws.
    EXPECT_EQ(input->getNameEdit()->getBounds(), core::vector3df(320.f, 48.f, 0.f));
    const core::stringw proposed = input->getNameEdit()->getText();
    ASSERT_FALSE(proposed.empty());
    // Enter takes the proposed name.
    driver.key(SDLK_RETURN);

    // Back on the menu, which greets the new player.
    ASSERT_TRUE(driver.waitForScene(L"GMainMenuScene"));
    CProfileService* profiles = getDevice()->ProfileService;
    ASSERT_NE(profiles->getActiveProfile(), nullptr);
    EXPECT_EQ(profiles->getActiveProfile()->getProfileName(), proposed);
    EXPECT_TRUE(std::filesystem::exists(core::stringc(profiles->getUserFilePath()).c_str()));
    GMainMenuScene* menu = sceneAs<GMainMenuScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return menu->isTicking() && menu->getElapsedTime() >= 600; }));
    core::refptr<CSoftwareImage> menuShot = driver.shot();
    ASSERT_TRUE(menuShot);
    EXPECT_TRUE(matchesGoldenImage(*menuShot, golden("main-menu.png").c_str(), MovingPicture));
    measureMenuFigures();

    // A wait that never comes true ends with the watchdog's report, which
    // names the scene the game stands in and keeps a screenshot.
    EXPECT_FALSE(driver.waitUntil([] { return false; }, 5));
    const std::string report = driver.describeStall("checking the report");
    EXPECT_NE(report.find("* GMainMenuScene"), std::string::npos) << report;
    EXPECT_NE(report.find("INF: "), std::string::npos) << report;
    EXPECT_NE(report.find("screenshot: "), std::string::npos) << report;

    // The options slide in over the menu and show the new player's settings.
    ASSERT_TRUE(driver.click("OptionsButton"));
    ASSERT_TRUE(driver.waitForScene(L"GOptionsScene"));
    GOptionsScene* options = sceneAs<GOptionsScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return options->isTicking() && options->getElapsedTime() >= 300; }));
    core::refptr<CSoftwareImage> optionsShot = driver.shot();
    ASSERT_TRUE(optionsShot);
    EXPECT_TRUE(matchesGoldenImage(*optionsShot, golden("options.png").c_str(), MovingPicture));

    // The music goes off, into the saved profile; Back returns to the menu.
    CProfile* player = profiles->getActiveProfile();
    ASSERT_TRUE(getSettingBool(player, "MusicOn"));
    ASSERT_TRUE(driver.click("MuteMusicButton"));
    ASSERT_TRUE(driver.waitUntil([&] { return !getSettingBool(player, "MusicOn"); }, 5000));
    ASSERT_TRUE(driver.click("BackButton"));
    ASSERT_TRUE(driver.waitForScene(L"GMainMenuScene", 10000));

    // A second start reads the choice back from the player's file.
    driver.stop();
    ASSERT_TRUE(driver.start(dataFolder()));
    CProfile* again = getDevice()->ProfileService->getActiveProfile();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getProfileName(), proposed);
    EXPECT_FALSE(getSettingBool(again, "MusicOn"));
    EXPECT_TRUE(getSettingBool(again, "SoundOn"));
    // The known player goes straight on to the main menu, which takes
    // clicks once it has come in.
    ASSERT_TRUE(driver.waitForScene(L"GMainMenuScene"));
    GMainMenuScene* menuAgain = sceneAs<GMainMenuScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return menuAgain->isTicking() && menuAgain->getElapsedTime() >= 600; }));
    // New Game: the first player plays level 1 first.
    ASSERT_TRUE(driver.click("NewGameButton"));
    ASSERT_TRUE(driver.waitUntil([&] {
        GIntroScene* loading = sceneAs<GIntroScene>(driver);
        return loading && loading->getLoadingMode() == GBaseSceneNode::ELM_LEVEL;
    }));
    GIntroScene* loading = sceneAs<GIntroScene>(driver);
    checkLevelLoadingBar(loading);

    // The level is set up on its first frame.
    ASSERT_TRUE(driver.waitForScene(L"GGamePlayScene"));
    GGamePlayScene* play = sceneAs<GGamePlayScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return play->hasArrived(); }));
    ASSERT_NE(play->getLevel(), nullptr);
    EXPECT_EQ(play->getLevel()->getLevelNumber(), 1);
    // After the intro clip the first level starts at once; otherwise it
    // waits for its first click on the start banner.
    const bool startsAtOnce = play->isStarted();
    ASSERT_NE(play->getStartButton(), nullptr);
    EXPECT_NE(play->getStartButton()->isVisible(), startsAtOnce);
    core::refptr<CSoftwareImage> levelShot = driver.shot();
    ASSERT_TRUE(levelShot);
    EXPECT_TRUE(matchesGoldenImage(*levelShot, golden("level1-start.png").c_str(), MovingPicture));

    // Once started: the stage's stock, the stagecoach's visit, then the camp
    // expands and the stage is ready to play.
    GGameLevelScene* level = play->getLevel();
    if (!startsAtOnce) {
        ASSERT_TRUE(driver.click("StartLevelButton"));
        ASSERT_TRUE(driver.waitUntil([&] { return play->isStarted(); }));
    }
    GMajorOfficeNode* camp = core::reflectCast<GMajorOfficeNode>(level->getMainOffice());
    ASSERT_NE(camp, nullptr);
    ASSERT_TRUE(driver.waitUntil([&] { return level->isStageReady() && camp->isExpanded(); }));
    EXPECT_EQ(level->getStockAmount(SNameId("Gold")), 10);
    EXPECT_EQ(level->getStockAmount(SNameId("Food")), 4);
}

} // namespace
} // namespace test
} // namespace qen
