/*
 * Drives the in-game menu inside a running game world: a test loads the menu scene, opens it over
 * the main menu, then clicks a button or sends a key and looks at which scene is current
 * afterwards. Answers to a confirmation are not clicked in the message box but handed straight to
 * the menu's result handler, 0 for yes and 1 for no. Tests that loop over several buttons share
 * one world, so each round ends by stopping it and clearing the profile files and the main-menu
 * flag.
 */
#include "LevelMenuFixtures.h"

#include "controls/MessageBoxNode.h"
#include "core/threads/CScheduler.h"
#include "game/scenes/GInGameMenuScene.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventScene.h"

namespace qen {
namespace test {
namespace {

class InGameMenuSceneTest : public LevelMenuTest {
protected:
    // The menu over the main menu, which stands in for the gameplay scene,
    // itself over the loading scene; the level's units are stopped, as
    // while the menu is up in a level.
    GInGameMenuScene* openMenu() {
        if (!startOnMainMenu())
            return nullptr;
        // Both scenes are noted before the menu opens, because afterwards currentScene() is the
        // menu.
        gameplay = world.currentScene();
        loader = gameplay->getBackLink();
        // Disabled here so that a test can tell from isEnabled() whether an answer released the
        // level or left it stopped.
        world.Game->getLevelScheduler()->setEnabled(false);
        return open(loadScene<GInGameMenuScene>(L"scenes/InGameMenuScene.qscn"));
    }
    void answer(GInGameMenuScene* menu, s32 button) {
        core::refptr<CEventSceneMessageBoxResult> result(new CEventSceneMessageBoxResult(button));
        menu->onMessageBoxResult(result.get());
    }
    MessageBoxNode* messageBox() const { return current<MessageBoxNode>(); }

    SceneNode* gameplay = nullptr;
    SceneNode* loader = nullptr;
};

TEST_F(InGameMenuSceneTest, TheMenuNamesTheLevelBeingPlayed) {
    ASSERT_TRUE(startOnMainMenu());
    // The index counts from 0 and the text from 1, so index 1 fills the dictionary's "Level #P" as
    // "Level 2".
    setSettingInt(player(), "LevelIndex", 1);
    GInGameMenuScene* menu = open(loadScene<GInGameMenuScene>(L"scenes/InGameMenuScene.qscn"));
    ASSERT_NE(menu, nullptr);
    TextNode* text = core::reflectCast<TextNode>(menu->findChildByName(SNameId("Lvl")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), core::stringw(L"Level 2"));
}

TEST_F(InGameMenuSceneTest, ResumeAndTheBackKeysReturnToTheLevel) {
    for (const char* way : {"ResumeButton", "Escape", "Enter"}) {
        SCOPED_TRACE(way);
        GInGameMenuScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        if (std::string(way) == "ResumeButton")
            EXPECT_TRUE(click(menu, way));
        else
            world.keyUp(std::string(way) == "Escape" ? GBaseSceneNode::KeyEscape : GBaseSceneNode::KeyEnter);
        EXPECT_TRUE(world.advanceUntil([&] { return world.currentScene() == gameplay; }, 2000));
        // openMenu() adds a player and activates profile 0, so the next round has to start without
        // the profile saved by this one.
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(InGameMenuSceneTest, NoInAConfirmationLeavesTheMenuAsItWas) {
    for (const char* name : {"RestartButton", "ReturnToMapButton", "MainMenuButton"}) {
        SCOPED_TRACE(name);
        GInGameMenuScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(click(menu, name));
        ASSERT_NE(messageBox(), nullptr);
        // The clicked button is remembered until the answer comes, which is how one result handler
        // serves all three questions.
        ASSERT_NE(menu->getPendingButton(), nullptr);
        EXPECT_EQ(menu->getPendingButton()->getName(), SNameId(name));
        answer(menu, 1);
        EXPECT_EQ(menu->getPendingButton(), nullptr);
        // Time for a wrongly started change of scene to show before the checks that none happened.
        world.advance(100);
        EXPECT_EQ(current<GIntroScene>(), nullptr);
        EXPECT_FALSE(world.Game->getLevelScheduler()->isEnabled());
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(InGameMenuSceneTest, YesLeavesForTheMapOrTheMainMenuThroughTheLoadingScene) {
    const struct {
        const char* button;
        s32 mode;
        // Whether the level scheduler runs again right after the yes: still stopped on the way to
        // the map, enabled on the way to the main menu.
        bool levelReleased;
    } cases[] = {
        {"ReturnToMapButton", GBaseSceneNode::ELM_MAP, false},
        {"MainMenuButton", GBaseSceneNode::ELM_MAIN_MENU, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        GInGameMenuScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(click(menu, c.button));
        answer(menu, 0);
        // No time is advanced after the answer, so the loading scene has to be current at once.
        GIntroScene* next = current<GIntroScene>();
        ASSERT_NE(next, nullptr);
        // Leaving uses a fresh loading scene, unlike a restart, which returns to the one below the
        // gameplay scene.
        EXPECT_NE(next, loader);
        EXPECT_EQ(next->getLoadingMode(), c.mode);
        EXPECT_EQ(world.Game->getLevelScheduler()->isEnabled(), c.levelReleased);
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(InGameMenuSceneTest, YesToARestartGoesBackToTheSameLoadingScene) {
    GInGameMenuScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(click(menu, "RestartButton"));
    answer(menu, 0);
    // The restart enables the scheduler and empties the level's scene manager immediately; only
    // the return to the loading scene takes time.
    EXPECT_TRUE(world.Game->getLevelScheduler()->isEnabled());
    EXPECT_EQ(world.Game->getLevelSceneManager()->getCurrentScene(), nullptr);
    EXPECT_TRUE(world.advanceUntil([&] { return world.currentScene() == loader; }, 2000));
}

TEST_F(InGameMenuSceneTest, OptionsAndTheQuitQuestionOpenOverTheMenu) {
    // Plain SceneNode files are enough, since only the opening over the menu is tested and one
    // type check then serves both buttons.
    data.write("assets/scenes/OptionsScene.qscn", sceneFile("SceneNode", "Options"));
    data.write("assets/scenes/QuitConfirmationScene.qscn", sceneFile("SceneNode", "QuitConfirmation"));
    for (const char* name : {"OptionsButton", "ExitGameButton"}) {
        SCOPED_TRACE(name);
        GInGameMenuScene* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(click(menu, name));
        ASSERT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(L"SceneNode"); }, 2000));
        // The menu stays under it and is where going back returns.
        EXPECT_EQ(world.currentScene()->getBackLink(), menu);
        EXPECT_TRUE(menu->isVisible());
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(InGameMenuSceneTest, AResultWithoutAPendingButtonDoesNothing) {
    GInGameMenuScene* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // No button was clicked, so even a yes has no question to belong to and the menu must remain
    // current.
    answer(menu, 0);
    world.advance(100);
    EXPECT_EQ(current<GInGameMenuScene>(), menu);
}

} // namespace
} // namespace test
} // namespace qen
