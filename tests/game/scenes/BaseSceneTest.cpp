/*
 * Checks which ratio state a window shape selects, and that a switch through the loader leaves the
 * loading scene as the scene manager's one child. The second test starts a fresh world for each
 * mode and drives it to the first run's name input, so each switch begins from the same place.
 */
#include "GameDataFixtures.h"

#include "game/scenes/GBaseSceneNode.h"
#include "game/scenes/GIntroScene.h"

namespace qen {
namespace test {
namespace {

TEST(BaseSceneTest, TheLayoutStateFollowsTheWindowsShape) {
    const struct {
        f32 width, height;
        const char* state;
    } cases[] = {
        {1280, 800, "Ratio_16/10"},
        {1152, 768, "Ratio_3/2"},
        {1228, 768, "Ratio_16/10"},
        {800, 600, "Ratio_4/3"},
        {2560, 1080, "Ratio_16/9"},
        {5, 4, "Ratio_4/3"},
        {1920, 1080, "Ratio_16/9"},
        {1024, 768, "Ratio_4/3"},
        // Halfway between 3:2 and 16:10 the narrower wins.
        {1550, 1000, "Ratio_3/2"},
    };
    // The nearest ratio is expected, not an exact one: 1228 / 768 is 1.599 and counts as 16:10,
    // while 5 / 4 falls to the narrowest state.
    for (const auto& c : cases)
        EXPECT_EQ(GBaseSceneNode::screenRatioStateFor(c.width / c.height), SNameId(c.state))
            << c.width << "x" << c.height;
}

TEST(BaseSceneTest, EveryLoadingSwitchLeavesTheLoadingSceneAlone) {
    SDataFolder data;
    writeFirstRunData(data);
    for (s32 mode : {GBaseSceneNode::ELM_MAIN_MENU, GBaseSceneNode::ELM_MAP, GBaseSceneNode::ELM_LEVEL}) {
        SGameWorld world;
        ASSERT_TRUE(world.start(data));
        ASSERT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(L"GSelectPlayerInputNameScene"); }));
        GBaseSceneNode* scene = core::reflectCast<GBaseSceneNode>(world.currentScene());
        ASSERT_TRUE(scene->goToLoader(mode));
        // An advance of 1 already has to complete the switch.
        world.advance(1);
        EXPECT_EQ(world.Game->getSceneManager()->getChildren().size(), 1u) << mode;
        GIntroScene* intro = core::reflectCast<GIntroScene>(world.currentScene());
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->getLoadingMode(), mode);
        world.stop();
    }
}

} // namespace
} // namespace test
} // namespace qen
