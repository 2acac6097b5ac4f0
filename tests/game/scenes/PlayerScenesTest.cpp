/*
 * Drives the real scenes through the player screens and checks the profile service, the scene
 * stack and the control states after each step. Each test starts a game world from a data folder,
 * lets time pass until the expected scene is on top, then feeds it key codes, clicks or message
 * box results. Saved profiles are made by a separate, earlier world, which has to be finished
 * before the test's own world starts and reads them. The main menu's load flag, the dictionary and
 * the profile files outlive a single world, so they are reset around every test.
 */
#include "GameDataFixtures.h"

#include "content/CDictionary.h"
#include "controls/EditNode.h"
#include "controls/ListNode.h"
#include "controls/MessageBoxNode.h"
#include "device/DeviceServices.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/GSelectPlayerInputNameScene.h"
#include "game/scenes/GSelectPlayerScene.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

#include <filesystem>

namespace qen {
namespace test {
namespace {

class PlayerScenesTest : public ::testing::Test {
protected:
    // The profile files go here as well as in TearDown, since a run that stopped midway would
    // otherwise leave players behind and break the exact counts.
    void SetUp() override {
        writeFirstRunData(data);
        GIntroScene::resetMainMenuLoadedBefore();
        getDictionary()->clear();
        world.removeProfileFiles();
    }
    void TearDown() override {
        world.removeProfileFiles();
        getDictionary()->clear();
    }

    CProfileService* profiles() const { return world.Device->ProfileService; }

    // Null when the top scene is of another type, so it doubles as the condition in waitFor.
    // Scenes change as the world advances, so fetch the pointer again after each wait.
    template <class T>
    T* current() const {
        return core::reflectCast<T>(world.currentScene());
    }
    // Gives up after limitMs and returns false, which is why callers wrap it in ASSERT_TRUE before
    // they use current().
    template <class T>
    bool waitFor(u32 limitMs = 5000) {
        return world.advanceUntil([&] { return current<T>() != nullptr; }, limitMs);
    }

    // A click of the named control as the control itself reports it.
    static void click(GBaseSceneNode* scene, const char* name) {
        ControlNode* control = core::reflectCast<ControlNode>(scene->findChildByName(SNameId(name)));
        ASSERT_NE(control, nullptr) << name;
        core::refptr<CEventControlClicked> clicked(new CEventControlClicked(control));
        scene->onButtonClick(clicked.get());
    }

    // Players saved by an earlier run.
    void savePlayers(u32 count) {
        SDataFolder folder;
        folder.write("assets/scenes/LogosScene.qscn", logosScene());
        SGameWorld earlier;
        ASSERT_TRUE(earlier.start(folder));
        // Names count from zero: savePlayers(2) gives Player0 and Player1, so a list index matches
        // the digit in the name.
        for (u32 i = 0; i < count; ++i)
            earlier.Device->ProfileService->addProfile(core::stringw(L"Player") + core::stringw(i));
        ASSERT_TRUE(earlier.Device->ProfileService->saveUserFile());
    }

    // Declared before the world, so it is destroyed after it, and the folder outlasts the world
    // started from it.
    SDataFolder data;
    SGameWorld world;
};

TEST_F(PlayerScenesTest, AFirstRunAsksForANameAndCreatesTheActivePlayer) {
    ASSERT_TRUE(world.start(data));
    ASSERT_TRUE(waitFor<GSelectPlayerInputNameScene>());
    GSelectPlayerInputNameScene* input = current<GSelectPlayerInputNameScene>();
    // The name input lies over the player list, which lies over the menu.
    ASSERT_NE(input->getBackLink(), nullptr);
    EXPECT_TRUE(input->getBackLink()->isOfType(GSelectPlayerScene::StaticTypeId));
    ASSERT_NE(input->getBackLink()->getBackLink(), nullptr);
    EXPECT_TRUE(input->getBackLink()->getBackLink()->isOfType(GMainMenuScene::StaticTypeId));
    ASSERT_NE(input->getNameEdit(), nullptr);
    EXPECT_EQ(input->getNameEdit()->getText(), core::stringw(L"Wren"));

    // Differs from the prefilled name, so the profile check below proves that the edited text was
    // used.
    input->getNameEdit()->setText(L"Tess");
    world.keyUp(13);
    ASSERT_EQ(profiles()->getProfileCount(), 1u);
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(profiles()->getActiveProfile()->getProfileName(), core::stringw(L"Tess"));
    EXPECT_TRUE(std::filesystem::exists(world.userFile()));
    // Back past the list, to the menu.
    EXPECT_TRUE(world.advanceUntil([&] { return current<GMainMenuScene>() != nullptr; }));
}

TEST_F(PlayerScenesTest, EmptyOrTakenNamesAreRefused) {
    savePlayers(1);
    ASSERT_TRUE(world.start(data));
    ASSERT_TRUE(waitFor<GSelectPlayerInputNameScene>());
    GSelectPlayerInputNameScene* input = current<GSelectPlayerInputNameScene>();
    // With one saved player, Player0 is taken. Both refusals must leave the count at 1.
    for (const wchar_t* name : {L"", L"Player0"}) {
        input->getNameEdit()->setText(name);
        EXPECT_FALSE(input->acceptName());
        EXPECT_EQ(profiles()->getProfileCount(), 1u);
    }
    input->getNameEdit()->setText(L"Player1");
    EXPECT_TRUE(input->acceptName());
    EXPECT_EQ(profiles()->getProfileCount(), 2u);
    // A further player returns to the list, with the new player selected.
    ASSERT_TRUE(waitFor<GSelectPlayerScene>());
    EXPECT_EQ(current<GSelectPlayerScene>()->getPlayersList()->getSelectedItem(), 1);
}

TEST_F(PlayerScenesTest, TenPlayersAreTheMostAndDeletingAsksFirst) {
    savePlayers(GSelectPlayerScene::MaxPlayers);
    ASSERT_TRUE(world.start(data));
    ASSERT_TRUE(waitFor<GSelectPlayerInputNameScene>());
    // Key code 27 leaves the name input without adding a player and uncovers the list below it.
    world.keyUp(27);
    ASSERT_TRUE(waitFor<GSelectPlayerScene>());
    GSelectPlayerScene* list = current<GSelectPlayerScene>();
    // The list was filled when it was entered, with ten players.
    EXPECT_EQ(list->getPlayersList()->getItemsCount(), 10u);
    EXPECT_FALSE(list->getNewPlayerButton()->isEnabled());
    EXPECT_TRUE(list->getDeletePlayerButton()->isEnabled());

    // Index 9 is the last of ten. Once it is deleted, indexes 0 to 8 remain, so the selection has
    // to move to 8.
    list->getPlayersList()->setSelectedItem(9, true);
    click(list, "DeletePlayerButton");
    // A two-button box asks; nothing is deleted yet.
    EXPECT_NE(core::reflectCast<MessageBoxNode>(world.currentScene()), nullptr);
    EXPECT_EQ(profiles()->getProfileCount(), 10u);
    // Results are handed straight to the list instead of pressing the box's buttons: 1 declines, 0
    // confirms the deletion.
    core::refptr<CEventSceneMessageBoxResult> no(new CEventSceneMessageBoxResult(1));
    list->onMessageBoxResult(no.get());
    EXPECT_EQ(profiles()->getProfileCount(), 10u);
    core::refptr<CEventSceneMessageBoxResult> yes(new CEventSceneMessageBoxResult(0));
    list->onMessageBoxResult(yes.get());
    EXPECT_EQ(profiles()->getProfileCount(), 9u);
    EXPECT_EQ(list->getPlayersList()->getSelectedItem(), 8);
    EXPECT_TRUE(list->getNewPlayerButton()->isEnabled());
}

TEST_F(PlayerScenesTest, DeletingTheOnlyPlayerDisablesOk) {
    savePlayers(1);
    ASSERT_TRUE(world.start(data));
    ASSERT_TRUE(waitFor<GSelectPlayerInputNameScene>());
    world.keyUp(27);
    ASSERT_TRUE(waitFor<GSelectPlayerScene>());
    GSelectPlayerScene* list = current<GSelectPlayerScene>();
    EXPECT_TRUE(list->getOkButton()->isEnabled());
    // No delete click comes first: the handler acts on the result alone and removes the selected
    // player.
    core::refptr<CEventSceneMessageBoxResult> yes(new CEventSceneMessageBoxResult(0));
    list->onMessageBoxResult(yes.get());
    EXPECT_EQ(profiles()->getProfileCount(), 0u);
    EXPECT_FALSE(list->getOkButton()->isEnabled());
    EXPECT_FALSE(list->getDeletePlayerButton()->isEnabled());
}

TEST_F(PlayerScenesTest, ChoosingAPlayerMakesItActiveAndGreetsIt) {
    savePlayers(2);
    ASSERT_TRUE(world.start(data));
    ASSERT_TRUE(waitFor<GSelectPlayerInputNameScene>());
    world.keyUp(27);
    ASSERT_TRUE(waitFor<GSelectPlayerScene>());
    current<GSelectPlayerScene>()->getPlayersList()->setSelectedItem(1, true);
    world.keyUp(13);
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(profiles()->getActiveProfile()->getProfileName(), core::stringw(L"Player1"));
    // SetUp cleared the dictionary, so this value can't be left over from another test.
    EXPECT_EQ(getDictionary()->lookup("user_name"), core::stringw(L"Player1"));
    ASSERT_TRUE(waitFor<GMainMenuScene>());
}

TEST_F(PlayerScenesTest, ADamagedProfileWarnsFirstAndIsKeptAside) {
    savePlayers(1);
    // Flip bytes in the middle of the scrambled text.
    {
        // Opening for both in and out keeps the existing contents; out alone would truncate the
        // file. The inner scope closes the stream, so bytes 20 to 23 are on disk before the world
        // starts.
        std::fstream file(world.userFile(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(20);
        file.write("\x01\x02\x03\x04", 4);
    }
    ASSERT_TRUE(world.start(data));
    EXPECT_FALSE(profiles()->isChecksumValid());
    ASSERT_TRUE(world.advanceUntil([&] { return core::reflectCast<MessageBoxNode>(world.currentScene()); }));
    MessageBoxNode* box = core::reflectCast<MessageBoxNode>(world.currentScene());
    // The box links back to the scene that it covers, and that scene, the menu, is the one to
    // receive the result.
    GMainMenuScene* menu = core::reflectCast<GMainMenuScene>(box->getBackLink());
    ASSERT_NE(menu, nullptr);
    core::refptr<CEventSceneMessageBoxResult> ok(new CEventSceneMessageBoxResult(0));
    menu->onMessageBoxResult(ok.get());
    ASSERT_TRUE(waitFor<GSelectPlayerInputNameScene>());
    current<GSelectPlayerInputNameScene>()->getNameEdit()->setText(L"Fresh");
    ASSERT_TRUE(current<GSelectPlayerInputNameScene>()->acceptName());
    // The damaged file went aside before the new one replaced it.
    bool keptAside = false;
    // One file name containing "damaged" beside the user file is enough; its contents aren't
    // compared.
    for (const auto& entry : std::filesystem::directory_iterator(world.userFile().parent_path()))
        keptAside = keptAside || entry.path().filename().string().find("damaged") != std::string::npos;
    EXPECT_TRUE(keptAside);
}

TEST_F(PlayerScenesTest, TheMenuGreetsTheActivePlayer) {
    savePlayers(1);
    ASSERT_TRUE(world.start(data));
    // Set before the world advances to the menu. In the other tests saved players without an
    // active one lead to the name input instead.
    profiles()->setActiveProfile(0);
    ASSERT_TRUE(waitFor<GMainMenuScene>());
    ASSERT_NE(current<GMainMenuScene>()->getWelcomeText(), nullptr);
    EXPECT_EQ(current<GMainMenuScene>()->getWelcomeText()->getText(), core::stringw(L"Hello, Player0!"));
}

} // namespace
} // namespace test
} // namespace qen
