// The scripted run's later half, for a player who has passed level 1: the
// main menu's New Game leads to the map of levels, which shows level 1
// passed and level 2 freshly unlocked with its glow while the map's
// tutorial for the passed level runs; Play then loads level 2, which waits
// for the player's first click.
//
// The player's profile is written into a user folder of the run's own
// before the game starts, as the end of level 1 leaves it, so this half
// does not wait for level 1 to be played.

#include "GameDriver.h"

#include "device/linux/CFileSystemLinux.h"
#include "device/linux/IPropertyTextSource.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GSettings.h"
#include "game/app/GStartupChoices.h"
#include "game/level/GGameLevelScene.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GLogosScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/GMapLocationButton.h"
#include "game/scenes/GMapScene.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qen {
namespace test {
namespace {

// The map's water and the hint's fade move a little from run to run.
const SGoldenTolerance MapPicture{32, 0.05};

template <class T>
T* sceneAs(const CGameDriver& driver) {
    return core::reflectCast<T>(driver.currentScene());
}

// The publisher and title the game names its user folder after.
class CGameTitleNames : public IPropertyTextSource {
public:
    core::stringc getPropertyText(const c8* name) const override {
        return core::stringc(std::string(name) == "PublisherName" ? "TolvaneEntertainment" : "PemrikOfVarno");
    }
};

// The player's file as the game leaves it once level 1 (one stage, in time)
// was passed: level 2 is the newest unlocked level and the one chosen, the
// map has not been shown since, and the map was seen before (so New Game
// goes to the map, not straight into a level).
bool writePlayerWhoPassedLevelOne(const core::stringw& name) {
    CGameTitleNames names;
    core::refptr<CFileSystemLinux> files(new CFileSystemLinux(&names));
    core::refptr<CProfileService> service(new CProfileService(files.get(), nullptr));
    service->setKey(QEN_PROFILE_SCRAMBLE_KEY);
    registerSettingsDefaults(*service);
    service->loadProfiles();
    if (!service->addProfile(name) || !service->setActiveProfile(service->getProfileCount() - 1))
        return false;
    CProfile* player = service->getActiveProfile();
    setSettingInt(player, "MaxUnlockedLevelIndex", 0);
    setSettingInt(player, "LevelIndex", 1);
    setSettingInt(player, "FirstPassedLevelNum", 0);
    setSettingBool(player, "PlayFirstLevel", false);
    player->setStringW("LevelsRanksAdventure", L"2");
    player->setStringW("LevelsRanksHeroic", L"0");
    player->setStringW("LevelsStages", L"1");
    return service->saveUserFile();
}

class ScriptedRunLateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const core::stringw data = dataFolder();
        if (!std::filesystem::exists(core::stringc(data + L"/assets/scenes/LogosScene.qscn").c_str()))
            GTEST_SKIP() << "no game data in " << core::stringc(data).c_str() << " (the build generates it)";
        // A user folder of this run's own, whatever the first half left.
        std::string pattern = "/tmp/qen-late-run-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        userData = pattern;
        setenv("XDG_DATA_HOME", userData.c_str(), 1);
        ASSERT_TRUE(writePlayerWhoPassedLevelOne(PlayerName));
        ASSERT_TRUE(driver.start(data));
    }
    void TearDown() override {
        driver.stop();
        unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        if (!userData.empty())
            std::filesystem::remove_all(userData, ignored);
    }

    // Escape skips every logo as soon as it may be skipped.
    bool skipLogos() {
        if (!driver.waitForScene(L"GLogosScene"))
            return false;
        return driver.waitUntil([&] {
            GLogosScene* logos = sceneAs<GLogosScene>(driver);
            if (!logos)
                return true;
            if (logos->isSkippable())
                driver.key(SDLK_ESCAPE);
            return false;
        });
    }

    // Clicks through a running map tutorial until the map shows its buttons.
    bool waitForMapButtons(GMapScene& map) {
        return driver.waitUntil([&] {
            if (map.getButtonsState() != SNameId("HideButtons"))
                return true;
            if (!driver.click("SkipButton"))
                driver.clickAt(core::vector2di(640, 512));
            return false;
        });
    }

    CProfile* player() const { return getDevice()->ProfileService->getActiveProfile(); }

    static constexpr const wchar_t* PlayerName = L"Tamsin";
    CGameDriver driver;
    std::string userData;
};

TEST_F(ScriptedRunLateTest, FromTheMapIntoLevelTwo) {
    ASSERT_TRUE(skipLogos());
    // The known player goes straight on to the main menu.
    ASSERT_TRUE(driver.waitForScene(L"GMainMenuScene"));
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->getProfileName(), core::stringw(PlayerName));
    GMainMenuScene* menu = sceneAs<GMainMenuScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return menu->isTicking(); }));

    // New Game leads a player who has seen the map before to the map.
    ASSERT_TRUE(driver.click("NewGameButton"));
    ASSERT_TRUE(driver.waitForScene(L"GMapScene"));
    GMapScene* map = sceneAs<GMapScene>(driver);
    ASSERT_TRUE(driver.waitUntil([&] { return map->isTicking(); }));
    const core::array<GMapLocationButton*>& buttons = map->getLocationButtons();
    ASSERT_EQ(buttons.size(), 2u);
    // Level 1 passed with the full rank, level 2 open and chosen, with the
    // glow of the level just unlocked.
    EXPECT_EQ(buttons[0]->getProgressState(), SNameId("FirstPassed"));
    EXPECT_TRUE(buttons[0]->isGold());
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_TRUE(buttons[1]->isUnlocked());
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_TRUE(buttons[1]->isMarkedLastUnlocked());
    EXPECT_EQ(buttons[1]->getProgressState(), SNameId("Locked"));
    // The map's tutorial for the passed level hides the buttons meanwhile,
    // and the map has taken the news: it is not shown again.
    EXPECT_EQ(getSettingInt(player(), "FirstPassedLevelNum"), -10);
    EXPECT_FALSE(getSettingBool(player(), "PlayFirstLevel"));
    ASSERT_TRUE(driver.waitUntil([&] { return map->getElapsedTime() >= 600; }));
    core::refptr<CSoftwareImage> mapShot = driver.shot();
    ASSERT_TRUE(mapShot);
    EXPECT_TRUE(matchesGoldenImage(*mapShot, golden("map.png").c_str(), MapPicture));

    // The map's tutorial, where one runs, ends when read.
    ASSERT_TRUE(waitForMapButtons(*map));
    ASSERT_TRUE(driver.click("PlayButton"));
    ASSERT_TRUE(driver.waitForScene(L"GGamePlayScene"));
    GGamePlayScene* play = sceneAs<GGamePlayScene>(driver);
    ASSERT_EQ(play->getLevelFolder(), core::stringw(L"levels/level2/"));
    ASSERT_NE(play->getLevel(), nullptr);
    ASSERT_TRUE(driver.waitUntil([&] { return play->getStartState() == 1; }));
    // The level waits for the player's first click; what follows is
    // played once the level's start takes that click.
    EXPECT_FALSE(play->isStarted());
}

} // namespace
} // namespace test
} // namespace qen
