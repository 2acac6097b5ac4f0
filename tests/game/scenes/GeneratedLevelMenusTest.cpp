// The map, the in-game menu and the level-completed scene as the game ships
// them: the generated scene files bind every part their classes look up.

#include "LevelMenuFixtures.h"

#include "controls/ButtonNode.h"
#include "game/app/GGlobalConfig.h"
#include "game/nodes/GDialogNode.h"
#include "game/nodes/GProgressBarWithCheckpointsNode.h"
#include "game/nodes/GScrollNode.h"
#include "game/objectives/GTutorialController.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GInGameMenuScene.h"
#include "game/scenes/GLevelCompletedScene.h"
#include "game/scenes/GMapLocationButton.h"
#include "game/scenes/GMapScene.h"
#include "nodes/TextNode.h"

#include <filesystem>

namespace qen {
namespace test {
namespace {

// The fixture's world and clean-up, on the generated data instead of its own.
class GeneratedLevelMenusTest : public LevelMenuTest {
protected:
    // Replaces the set-up of LevelMenuTest without calling it, since that one would work on its
    // own data. A skip or a failed assertion here ends the set-up, and the test body is then not
    // run.
    void SetUp() override {
        // Old profiles go before the application starts, so that Ann, added below, is the player
        // at index 0 who is then made active.
        world.removeProfileFiles();
        if (!std::filesystem::exists(std::filesystem::path(QEN_GAME_DATA_DIR) / "assets/scenes/MapNewScene.qscn"))
            GTEST_SKIP() << "no game data in " << QEN_GAME_DATA_DIR << " (the build generates it)";
        // The flag is static and outlives the application, so an earlier test in the same process
        // would otherwise decide how the intro scene behaves here.
        GIntroScene::resetMainMenuLoadedBefore();
        SGameStartOptions options;
        options.dataFolder = core::stringw(QEN_GAME_DATA_DIR);
        options.languageFolder = L"assets_en";
        // The application is created by hand because the world's own start accepts only a scratch
        // folder. Storing it in the world still lets advanceUntil and the clean-up work as usual.
        world.Game = core::refptr<GGameApplication>(new GGameApplication());
        ASSERT_TRUE(world.Game->init(options));
        profiles()->addProfile(L"Ann");
        profiles()->setActiveProfile(0);
        ASSERT_TRUE(world.advanceUntil([&] { return current<GMainMenuScene>(); }, 30000));
    }
};

TEST_F(GeneratedLevelMenusTest, TheMapBindsItsButtonsHintAndScroller) {
    ASSERT_TRUE(current<GMainMenuScene>()->goToLoader(GBaseSceneNode::ELM_MAP));
    ASSERT_TRUE(world.advanceUntil([&] { return current<GMapScene>(); }, 5000));
    GMapScene* map = current<GMapScene>();
    // One button per level of the global configuration.
    ASSERT_EQ(map->getLocationButtons().size(), static_cast<u32>(world.Game->getGlobalConfig()->MaxLevelIndex + 1));
    // The marker and its text are asserted for each button, so a single level that lacks them
    // fails the test.
    for (GMapLocationButton* button : map->getLocationButtons()) {
        ASSERT_NE(button->getLevelMarker(), nullptr);
        ASSERT_NE(button->getMarkerText(), nullptr) << "the marker's template holds Text";
        EXPECT_NE(button->findChildByName(SNameId("HintPosition"), 1), nullptr);
    }
    EXPECT_NE(map->getScroller(), nullptr);
    ASSERT_NE(map->getHint(), nullptr);
    // The button at index 0 belongs to level 1, which is why the text expected below is the key
    // %Level_1% and not one with a zero.
    map->showLevelHint(map->getLocationButtons()[0]);
    EXPECT_TRUE(map->getHint()->isVisible()) << "every part of the hint is bound";
    EXPECT_EQ(map->getHintText()->getText(), core::stringw(L"%Level_1%"));
    // Casting to ButtonNode also catches a node that has the right name but the wrong type, which
    // a lookup by name alone would let pass.
    for (const char* name : {"MenuButton", "PlayButton", "SelectModeButton", "LeftScrollButton", "RightScrollButton"})
        EXPECT_NE(core::reflectCast<ButtonNode>(map->findChildByName(SNameId(name))), nullptr) << name;
}

TEST_F(GeneratedLevelMenusTest, TheGameplaySideScenesBindTheirParts) {
    // The scene is loaded on its own, with no level behind it, so this checks the binding of its
    // parts and not the way a player gets there.
    core::refptr<GInGameMenuScene> menu = loadScene<GInGameMenuScene>(L"scenes/InGameMenuScene.qscn");
    ASSERT_NE(menu, nullptr);
    TextNode* level = core::reflectCast<TextNode>(menu->findChildByName(SNameId("Lvl")));
    ASSERT_NE(level, nullptr);
    // The first six characters are the word and its space. The number after them is left open, as
    // it depends on the player's level.
    EXPECT_EQ(level->getText().subString(0, 6), core::stringw(L"Level "));
    for (const char* name :
         {"ResumeButton", "RestartButton", "OptionsButton", "ReturnToMapButton", "MainMenuButton", "ExitGameButton"})
        EXPECT_NE(core::reflectCast<ButtonNode>(menu->findChildByName(SNameId(name))), nullptr) << name;

    core::refptr<GLevelCompletedScene> results = loadScene<GLevelCompletedScene>(L"scenes/LevelCompletedScene.qscn");
    ASSERT_NE(results, nullptr);
    // The bar itself is asserted because the next three checks go through it. Its parts are only
    // expected, so one run reports all that are missing.
    ASSERT_NE(results->getTimeBar(), nullptr);
    EXPECT_NE(results->getTimeBar()->getCheckpointTemplate(), nullptr);
    EXPECT_NE(results->getTimeBar()->getSlidingArea(), nullptr);
    EXPECT_NE(results->getTimeBar()->getKnob(), nullptr);
    EXPECT_NE(results->getOkButton(), nullptr);
    EXPECT_NE(results->getNumberText(), nullptr);
    EXPECT_NE(results->getRankText(), nullptr);
}

TEST_F(GeneratedLevelMenusTest, LevelOnesTutorialShowsItsFirstWindowWhenTheLevelStarts) {
    // The setting counts from zero, so 0 opens level 1. It is written before goToLoader, because
    // the loader needs to know which level to load.
    setSettingInt(player(), "LevelIndex", 0);
    ASSERT_TRUE(current<GMainMenuScene>()->goToLoader(GBaseSceneNode::ELM_LEVEL));
    // The scene can be current before it has arrived, and the start button is used only after
    // that. The limit is generous because the full game data is loaded.
    ASSERT_TRUE(world.advanceUntil([&] { return current<GGamePlayScene>() && current<GGamePlayScene>()->hasArrived(); },
                                   30000));
    GGamePlayScene* scene = current<GGamePlayScene>();
    GTutorialController* tutorial = scene->getTutorials().getLevelTutorial();
    ASSERT_NE(tutorial, nullptr) << "level 1 ships a Tutorial.xml";
    auto* start = core::reflectCast<ControlNode>(scene->getStartButton());
    ASSERT_NE(start, nullptr);
    core::refptr<CEventControlClicked> clicked(new CEventControlClicked(start));
    // The click is routed to the button as an event, so the test does not depend on where the
    // generated scene places it.
    RouteEvent(start, ERM_BUBBLE, clicked.get());
    ASSERT_TRUE(world.advanceUntil([&] { return scene->isStarted(); }, 2000));
    world.advance(100);
    // Which window the first hint uses is up to the shipped tutorial file, so one visible window
    // is enough, while all four must exist.
    bool shown = false;
    for (const char* name :
         {"TutorialWindow", "TutorialWindowQuest", "TutorialWindowSmall", "TutorialWindowQuestSmall"}) {
        GDialogNode* window = tutorial->getWindow(SNameId(name));
        EXPECT_NE(window, nullptr) << name << " is in the gameplay templates";
        // A missing window is reported without ending the loop, so the pointer is checked again
        // here before it is used.
        shown = shown || (window && window->isVisible());
    }
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace test
} // namespace qen
