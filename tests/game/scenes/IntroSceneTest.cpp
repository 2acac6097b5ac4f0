/*
 * Checks the loading scene: the step table behind each kind of load, the bar width that follows
 * the steps' weights, the scene it ends on, and the picture and paths it derives from the level
 * index. Most tests start a game on the first-run data and wait until the loading scene is
 * current, then step it or request another load with goToLoader(). As no player is saved, the
 * first load ends on the name input scene, from which the later loads are requested.
 */
#include "GameDataFixtures.h"

#include "content/CDictionary.h"
#include "device/DeviceServices.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "nodes/SpriteNode.h"
#include "video/textures/AtlasTextureResource.h"

#include <filesystem>
#include <vector>

namespace qen {
namespace test {
namespace {

class IntroSceneTest : public ::testing::Test {
protected:
    // The flag is static and the user file lies on disk, so both outlast a test; clearing them
    // makes the next start a first run again.
    void SetUp() override {
        writeFirstRunData(data);
        GIntroScene::resetMainMenuLoadedBefore();
        // With an error code, remove() reports a failure there instead of throwing, and the set-up
        // goes on.
        std::error_code ignored;
        std::filesystem::remove(core::stringc(world.Device->ProfileService->getUserFilePath()).c_str(), ignored);
    }

    GIntroScene* intro() const { return core::reflectCast<GIntroScene>(world.currentScene()); }

    // Starts, lets the logos go and waits for the loading to begin.
    GIntroScene* startLoading() {
        if (!world.start(data))
            return nullptr;
        // The outcome of the wait is not checked here: if the loading scene has not appeared after
        // 3000 ms, intro() gives null and the caller's assertion fails.
        world.advanceUntil([&] { return intro() != nullptr; }, 3000);
        return intro();
    }

    // The data is declared before the world, so the world is destroyed first.
    SDataFolder data;
    SGameWorld world;
};

TEST_F(IntroSceneTest, TheTablesWeighTheirSteps) {
    const struct {
        GIntroScene::SStepTable table;
        s32 count;
        f32 total;
    } cases[] = {
        {GIntroScene::mainMenuFirstTable(), 5, 1062.f},
        {GIntroScene::mainMenuTable(), 3, 617.f},
        {GIntroScene::mapTable(), 4, 541.f},
        {GIntroScene::levelTable(), 13, 1495.f},
        {GIntroScene::levelRestartTable(), 4, 434.f},
        {GIntroScene::namedSceneTable(), 2, 60.f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.table.count, c.count);
        // The weights are summed from the steps themselves, so changing, adding or dropping a step
        // in a table means updating its count and total here.
        f32 total = 0.f;
        for (s32 i = 0; i < c.table.count; ++i)
            total += c.table.steps[i].weight;
        EXPECT_FLOAT_EQ(total, c.total);
    }
}

TEST_F(IntroSceneTest, TheBarGrowsByTheCumulativeWeights) {
    GIntroScene* scene = startLoading();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->getTotalWeight(), 1062.f);
    // The width read after each step is compared with the running sum of the weights, scaled to a
    // bar of 600, so the order of the steps matters as well as their total.
    const std::vector<f32> widths = barWidthsPerStep(world, scene);
    const std::vector<f32> expected = cumulativeWidths(GIntroScene::mainMenuFirstTable(), 600.f);
    ASSERT_EQ(widths.size(), expected.size());
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_FLOAT_EQ(widths[i], expected[i]) << "after step " << i + 1;
    EXPECT_FLOAT_EQ(scene->findChildByName(SNameId("Progress"))->getBounds().y, 28.f);
    EXPECT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(L"GSelectPlayerInputNameScene"); }));
}

TEST_F(IntroSceneTest, LaterMainMenuLoadsRunTheShortTable) {
    ASSERT_NE(startLoading(), nullptr);
    ASSERT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(L"GSelectPlayerInputNameScene"); }));
    GBaseSceneNode* current = core::reflectCast<GBaseSceneNode>(world.currentScene());
    // The first load has already been through the main menu, so this one runs 3 steps weighing 617
    // instead of 5 weighing 1062.
    ASSERT_TRUE(current->goToLoader(GBaseSceneNode::ELM_MAIN_MENU));
    GIntroScene* again = intro();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getStepCount(), 3);
    EXPECT_FLOAT_EQ(again->getTotalWeight(), 617.f);
    // Only the loading scene is open once the stack was replaced.
    world.advance(20);
    EXPECT_EQ(world.Game->getSceneManager()->getChildren().size(), 1u);
}

TEST_F(IntroSceneTest, ALevelThatCannotBePlayedYetEndsBackOnTheMainMenu) {
    ASSERT_NE(startLoading(), nullptr);
    ASSERT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(L"GSelectPlayerInputNameScene"); }));
    GBaseSceneNode* current = core::reflectCast<GBaseSceneNode>(world.currentScene());
    // The data cannot carry a level load through, so the loader has to fall back. Either the main
    // menu or the name input scene counts as arriving, because there is still no player.
    ASSERT_TRUE(current->goToLoader(GBaseSceneNode::ELM_LEVEL));
    EXPECT_TRUE(world.advanceUntil(
        [&] {
            return (world.currentScene() && world.currentScene()->isOfType(GMainMenuScene::StaticTypeId)) ||
                   world.currentSceneIs(L"GSelectPlayerInputNameScene");
        },
        5000));
    // Separates the fallback from the last resort, closing the device, which the next test
    // provokes.
    EXPECT_EQ(world.Device->closeCalls, 0);
}

TEST_F(IntroSceneTest, AMainMenuThatCannotOpenClosesTheGame) {
    // Removed before the start, so the load has no scene to end on and nothing to fall back to.
    data.remove("assets/scenes/MainMenuScene.qscn");
    ASSERT_NE(startLoading(), nullptr);
    EXPECT_TRUE(world.advanceUntil([&] { return world.Device->closeCalls > 0; }, 2000));
}

TEST_F(IntroSceneTest, ThePictureFollowsTheLevelBeingLoaded) {
    // Only the picture shown before any level is chosen exists.
    data.write("assets/scenes/Loading/Load_BG.jpg", makeJpegFile(8, 8));
    // Paths use the index plus one: -1, no level chosen, gives "levels/level0/", and 4 gives
    // "levels/level5/".
    for (s32 levelIndex : {-1, 4}) {
        // Each index gets a world of its own, so the loading scene is created anew and reads the
        // index set for it.
        SGameWorld game;
        ASSERT_TRUE(game.start(data));
        CProfileService* profiles = game.Device->ProfileService;
        profiles->addProfile(L"Ann");
        profiles->setActiveProfile(0);
        // Set after the start but before the loading scene is waited for, so the value is there
        // when the scene chooses its picture.
        profiles->getActiveProfile()->setInt("LevelIndex", levelIndex);
        ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneIs(L"GIntroScene"); }, 3000));
        GIntroScene* scene = core::reflectCast<GIntroScene>(game.currentScene());
        SpriteNode* picture = core::reflectCast<SpriteNode>(scene->findChildByName(SNameId("Bg")));
        ASSERT_NE(picture, nullptr);
        // Load_BG.jpg serves index -1 only; for index 4 the level's own picture does not exist and
        // the sprite stays without a texture.
        EXPECT_EQ(picture->getAtlasTexture() != nullptr, levelIndex < 0) << levelIndex;
        const core::stringw number(levelIndex + 1);
        EXPECT_EQ(scene->getLevelFolder(), core::stringw(L"levels/level") + number + L"/");
        EXPECT_EQ(scene->getLevelAtlasPath(), core::stringw(L"atlases/Level") + number + L".xml");
        EXPECT_EQ(scene->getLevelSoundPackPath(), core::stringw(L"sounds/SoundPackLevel") + number + L".xml");
        game.stop();
        // The profile is deleted so that the player added in the next round is profile 0 again.
        profiles->deleteProfile(0);
    }
}

} // namespace
} // namespace test
} // namespace qen
