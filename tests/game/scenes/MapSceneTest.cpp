/*
 * Opens the level map in a running game and checks what it makes of a player's progress: the look
 * of its buttons, the level hint, the map tutorial, scrolling and the ways out. A test describes
 * the progress in an SProgress, and openMap() stores it in the profile before the map is loaded,
 * since the map sets its buttons up from the profile then. Clicks and keys write back to that
 * profile, which the tests read again. Tests that open the map several times stop the world,
 * remove the profile files and reset the loading scene's static flag after each round.
 */
#include "LevelMenuFixtures.h"

#include "game/nodes/GScrollNode.h"
#include "game/scenes/GMapLocationButton.h"
#include "game/scenes/GMapScene.h"
#include "nodes/TextNode.h"
#include "scene/NodeState.h"

namespace qen {
namespace test {
namespace {

// The defaults describe a player who has passed nothing.
struct SProgress {
    // Index of the highest level passed, not of the newest one open: with 4, level index 5 is the
    // one to play next. At -1 that is the first level.
    s32 maxUnlocked = -1;
    // Index of a level passed for the first time and not yet shown on the map. Neither -10 nor -1
    // matches a button.
    s32 firstPassed = -10;
    s32 levelIndex = 0;
    // These lists hold one number per level index, separated by semicolons.
    const wchar_t* adventure = L"";
    const wchar_t* heroic = L"";
    const wchar_t* stages = L"";
};

class MapSceneTest : public LevelMenuTest {
protected:
    // The map reached from the main menu through the loading scene, for a
    // player with that progress.
    GMapScene* openMap(const SProgress& progress, bool developer = false) {
        if (!startOnMainMenu(developer))
            return nullptr;
        CProfile* profile = player();
        setSettingInt(profile, "MaxUnlockedLevelIndex", progress.maxUnlocked);
        setSettingInt(profile, "FirstPassedLevelNum", progress.firstPassed);
        setSettingInt(profile, "LevelIndex", progress.levelIndex);
        // Set here so that a test can see the map clear it.
        setSettingBool(profile, "PlayFirstLevel", true);
        profile->setStringW("LevelsRanksAdventure", progress.adventure);
        profile->setStringW("LevelsRanksHeroic", progress.heroic);
        profile->setStringW("LevelsStages", progress.stages);
        // The profile has to be complete at this point, because the map that the loader brings up
        // takes its state from it.
        if (!current<GMainMenuScene>()->goToLoader(GBaseSceneNode::ELM_MAP))
            return nullptr;
        world.advanceUntil([&] { return current<GMapScene>() && current<GMapScene>()->isTicking(); }, 5000);
        // Null when the map did not come up within the limit, which the tests check before using
        // it.
        return current<GMapScene>();
    }
    GMapLocationButton* buttonOf(GMapScene* map, u32 index) const {
        return index < map->getLocationButtons().size() ? map->getLocationButtons()[index] : nullptr;
    }
};

TEST_F(MapSceneTest, TheButtonsShowTheProgressOfTheProfile) {
    // Eight levels and eight buttons, instead of the two buttons the map has by default, leave
    // room for hidden levels behind the newest open one.
    writeLevels(data, {1, 1, 1, 1, 1, 1, 1, 1});
    data.write("assets/scenes/MapNewScene.qscn", mapScene(8));
    SProgress progress;
    progress.maxUnlocked = 4;
    progress.firstPassed = 4;
    progress.levelIndex = 2;
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getLocationButtons().size(), 8u);
    // With 4 as the highest level passed, buttons 0 to 3 are passed and 4 is marked as passed for
    // the first time. Button 5 is the newest open level: its progress state is Locked although it
    // can be played. Buttons 6 and 7 stay hidden. Two buttons are selected at once, 2 from the
    // stored LevelIndex and 5 as the newest.
    const struct {
        const char* progress;
        bool visible;
        bool unlocked;
        bool selected;
        bool lastUnlocked;
    } expected[] = {
        {"Passed", true, true, false, false},
        {"Passed", true, true, false, false},
        {"Passed", true, true, true, false},
        {"Passed", true, true, false, false},
        {"FirstPassed", true, true, false, false},
        {"Locked", true, true, true, true},
        {"Locked", false, false, false, false},
        {"Locked", false, false, false, false},
    };
    for (u32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        GMapLocationButton* button = buttonOf(map, i);
        EXPECT_EQ(button->getProgressState(), SNameId(expected[i].progress));
        EXPECT_EQ(button->isVisible(), expected[i].visible);
        EXPECT_EQ(button->isUnlocked(), expected[i].unlocked);
        EXPECT_EQ(button->isSelected(), expected[i].selected);
        EXPECT_EQ(button->isMarkedLastUnlocked(), expected[i].lastUnlocked);
        EXPECT_EQ(button->getText(), core::stringw(static_cast<s32>(i) + 1));
    }
    EXPECT_EQ(buttonOf(map, 6)->getShownMarkerState(), SNameId("Unavailable"));
    // The newest level keeps its glow under the look of a chosen button.
    EXPECT_EQ(buttonOf(map, 5)->getShownMarkerState(), SNameId("DefaultPressed"));
    EXPECT_EQ(buttonOf(map, 5)->getButtonState(), SNameId("Selected"));
    // The map has seen the level first passed.
    EXPECT_EQ(getSettingInt(player(), "FirstPassedLevelNum"), GMapScene::NoFirstPassedLevel);
    // openMap() had set it to true.
    EXPECT_FALSE(getSettingBool(player(), "PlayFirstLevel"));
}

TEST_F(MapSceneTest, ANewPlayerSeesOnlyTheFirstLevelGlowing) {
    SProgress progress;
    // Not the index of a button, so the first level shows as Locked, the state of an open level
    // not yet passed.
    progress.firstPassed = -1;
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getLocationButtons().size(), 2u);
    EXPECT_TRUE(buttonOf(map, 0)->isVisible());
    EXPECT_EQ(buttonOf(map, 0)->getProgressState(), SNameId("Locked"));
    EXPECT_TRUE(buttonOf(map, 0)->isMarkedLastUnlocked());
    EXPECT_FALSE(buttonOf(map, 1)->isVisible());
}

TEST_F(MapSceneTest, RanksOfEitherModeGiveTheMarkerItsLook) {
    // The rows are read at button 1, the second entry of each list. The marker takes the better
    // rank of the two modes, 2 for gold and 1 for silver, while the heroic state follows the
    // heroic rank alone. "x;-" holds a single number, 0, and so has no entry for this level; the
    // silver comes from the heroic list.
    const struct {
        const wchar_t* adventure;
        const wchar_t* heroic;
        const char* marker;
        const char* heroicState;
    } cases[] = {
        {L"0;1", L"0;2", "Gold", "HeroicGold"},
        {L"0;2", L"0;0", "Gold", "HeroicOff"},
        {L"0;1", L"", "Silver", "HeroicOff"},
        {L"x;-", L"0;1", "Silver", "HeroicSilver"},
        {L"", L"", "Default", "HeroicOff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        SProgress progress;
        progress.maxUnlocked = 1;
        progress.adventure = c.adventure;
        progress.heroic = c.heroic;
        GMapScene* map = openMap(progress);
        ASSERT_NE(map, nullptr);
        GMapLocationButton* second = buttonOf(map, 1);
        EXPECT_EQ(second->getShownMarkerState().getName(), core::stringc(c.marker));
        EXPECT_EQ(second->getHeroicState(), SNameId(c.heroicState));
        // LevelIndex is still 0, so this button is the chosen one and shows the pressed form of
        // its marker.
        EXPECT_EQ(buttonOf(map, 0)->getShownMarkerState().getName(), core::stringc("DefaultPressed"));
        // The next round needs a new player and a first visit to the main menu. Without these
        // steps the stored ranks and the flag would carry over.
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(MapSceneTest, ProfileListsReadTheNumbersTheyHold) {
    // Commas and blanks separate as semicolons do, and fractions are cut: " 1 , 2.7;;-1" gives 1,
    // 2 and -1. In "a-b" the minus alone is read as 0.
    const struct {
        const wchar_t* text;
        std::vector<s32> numbers;
    } cases[] = {
        {L"2;0;1", {2, 0, 1}},
        {L"", {}},
        {L" 1 , 2.7;;-1", {1, 2, -1}},
        {L"a-b", {0}},
        {L"-", {0}},
    };
    for (const auto& c : cases) {
        const core::array<s32> numbers = GMapScene::readNumberList(c.text);
        // A differing size ends the test here, before the loop could index past the shorter list.
        ASSERT_EQ(numbers.size(), c.numbers.size()) << core::stringc(c.text).c_str();
        for (u32 i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], c.numbers[i]) << core::stringc(c.text).c_str();
    }
}

TEST_F(MapSceneTest, AChosenLevelPastTheLastIsWrittenBackAsTheLast) {
    SProgress progress;
    progress.maxUnlocked = 1;
    // There are two levels, so 40 is brought down to index 1, and the corrected value goes back
    // into the profile.
    progress.levelIndex = 40;
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(getSettingInt(player(), "LevelIndex"), 1);
    EXPECT_TRUE(buttonOf(map, 1)->isSelected());
}

TEST_F(MapSceneTest, ClickingALevelChoosesItAndPlayStartsItThroughTheLevelTable) {
    SProgress progress;
    progress.maxUnlocked = 0;
    progress.levelIndex = 0;
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    // Loc2 has level index 1, which is open because level 0 is passed. Button names and level
    // folders count from 1, the settings from 0, hence LevelIndex 1 and the folder level2 below.
    ASSERT_TRUE(click(map, "Loc2"));
    EXPECT_EQ(getSettingInt(player(), "LevelIndex"), 1);
    EXPECT_TRUE(buttonOf(map, 1)->isSelected());
    EXPECT_FALSE(buttonOf(map, 0)->isSelected());
    ASSERT_TRUE(click(map, "PlayButton"));
    GIntroScene* loader = current<GIntroScene>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getLoadingMode(), GBaseSceneNode::ELM_LEVEL);
    EXPECT_EQ(loader->getStepCount(), GIntroScene::levelTable().count);
    EXPECT_EQ(loader->getLevelFolder(), core::stringw(L"levels/level2/"));
}

TEST_F(MapSceneTest, MenuAndEscapeReturnToTheMainMenu) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        GMapScene* map = openMap(SProgress());
        ASSERT_NE(map, nullptr);
        if (escape)
            world.keyUp(GBaseSceneNode::KeyEscape);
        else
            ASSERT_TRUE(click(map, "MenuButton"));
        ASSERT_NE(current<GIntroScene>(), nullptr);
        EXPECT_EQ(current<GIntroScene>()->getLoadingMode(), GBaseSceneNode::ELM_MAIN_MENU);
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(MapSceneTest, ALevelFirstPassedPlaysItsMapTutorial) {
    // The file number counts from 1, so Level1.xml belongs to level index 0. An empty tutorial is
    // enough, as CTutorialDouble stands in for the one that would play it.
    data.write("assets/scenes/MapNew/Tutorial/Level1.xml", "<?xml version=\"1.0\"?>\n<Tutorial></Tutorial>\n");
    SProgress progress;
    progress.maxUnlocked = 0;
    progress.firstPassed = 0;
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(CTutorialDouble::made().size(), 1u);
    CTutorialDouble* tutorial = CTutorialDouble::made()[0].get();
    EXPECT_EQ(tutorial->kind, SSceneTutorialRequest::ESTK_MAP);
    EXPECT_EQ(tutorial->startedAt, 0);
    EXPECT_TRUE(map->isTutorialRunning());
    EXPECT_EQ(map->getButtonsState(), SNameId("HideButtons"));
    EXPECT_NE(map->findChildByName(SNameId("TutorialHolder"), 2), nullptr);
    // The next level is the newest open one.
    EXPECT_TRUE(buttonOf(map, 1)->isMarkedLastUnlocked());
    // The map notices the end while time passes, so nothing is expected to change before the
    // advance. It then stops the tutorial and brings the buttons back.
    tutorial->ended = true;
    world.advance(40);
    EXPECT_FALSE(map->isTutorialRunning());
    EXPECT_TRUE(tutorial->stopped);
    EXPECT_EQ(map->getButtonsState(), SNameId("ShowButtons"));
}

TEST_F(MapSceneTest, WithoutALevelFirstPassedOrItsFileNoTutorialRuns) {
    // With -10 there is no level to explain; with 0 there is one, but this test writes no
    // Level1.xml. In both cases no tutorial object may even be made.
    for (s32 firstPassed : {-10, 0}) {
        SCOPED_TRACE(firstPassed);
        SProgress progress;
        progress.maxUnlocked = 0;
        progress.firstPassed = firstPassed;
        GMapScene* map = openMap(progress);
        ASSERT_NE(map, nullptr);
        EXPECT_FALSE(map->isTutorialRunning());
        EXPECT_TRUE(CTutorialDouble::made().empty());
        world.stop();
        world.removeProfileFiles();
        GIntroScene::resetMainMenuLoadedBefore();
    }
}

TEST_F(MapSceneTest, TheHintShowsTheLevelsNameAndStars) {
    // Four stages for the first level and two for the second.
    writeLevels(data, {4, 2});
    SProgress progress;
    progress.maxUnlocked = 1;
    // One entry, for the first level only: 5 = 1 + 4 sets bits 0 and 2.
    progress.stages = L"5";
    auto starState = [](GMapScene* map, const char* star) {
        BaseNode* node = map->getStars()->findChildByName(SNameId(star), 1);
        NodeState* state = node->getCurrentState();
        // A star without a current state gives a default name, so the comparison fails instead of
        // reading through null.
        return state ? state->getNameId() : SNameId();
    };
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getHint(), nullptr);
    EXPECT_FALSE(map->getHint()->isVisible());
    // Called directly, so the test needs no pointer resting on the button.
    map->showLevelHint(buttonOf(map, 0));
    EXPECT_TRUE(map->getHint()->isVisible());
    EXPECT_EQ(map->getStarsState(), SNameId("Star0"));
    EXPECT_EQ(map->getHintText()->getText(), core::stringw(L"%Level_1%"));
    // Stages 1 and 3 passed (bits 0 and 2).
    EXPECT_EQ(starState(map, "Star1"), SNameId("Gold"));
    EXPECT_EQ(starState(map, "Star2"), SNameId("Silver"));
    EXPECT_EQ(starState(map, "Star3"), SNameId("Gold"));
    map->showLevelHint(buttonOf(map, 1));
    // Two stages, but no stages entry for the level.
    EXPECT_EQ(map->getStarsState(), SNameId("None"));
    EXPECT_EQ(map->getHintText()->getText(), core::stringw(L"%Level_2%"));
}

TEST_F(MapSceneTest, ComingBackFromTheModeChoiceRepeatsNoSetUpAndEndsATutorial) {
    data.write("assets/scenes/SelectModeScene.qscn", sceneFile("SceneNode", "SelectMode"));
    data.write("assets/scenes/MapNew/Tutorial/Level1.xml", "<?xml version=\"1.0\"?>\n<Tutorial></Tutorial>\n");
    SProgress progress;
    progress.maxUnlocked = 0;
    progress.firstPassed = 0;
    GMapScene* map = openMap(progress);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->isTutorialRunning());
    // A mark that a second set-up would overwrite.
    buttonOf(map, 0)->setNumberText(L"x");
    // The choice opens over the map; the click is not the map's to take.
    EXPECT_FALSE(click(map, "SelectModeButton"));
    ASSERT_TRUE(world.advanceUntil([&] { return world.currentSceneIs(L"SceneNode"); }, 2000));
    ASSERT_TRUE(world.currentScene()->navigateBack());
    // The pointer comparison shows that the same map came back and not a newly loaded one.
    ASSERT_TRUE(world.advanceUntil([&] { return current<GMapScene>() == map && map->isTicking(); }, 2000));
    EXPECT_EQ(buttonOf(map, 0)->getText(), core::stringw(L"x"));
    EXPECT_FALSE(map->isTutorialRunning());
    EXPECT_TRUE(CTutorialDouble::made()[0]->stopped);
    // No second tutorial was started on the return.
    EXPECT_EQ(CTutorialDouble::made().size(), 1u);
}

TEST_F(MapSceneTest, TheDeveloperKeyOpensTheNextLevel) {
    writeLevels(data, {1, 1, 1});
    data.write("assets/scenes/MapNewScene.qscn", mapScene(3));
    SProgress progress;
    progress.maxUnlocked = 0;
    GMapScene* map = openMap(progress, true);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(buttonOf(map, 2)->isVisible());
    // The stored maximum rises from 0 to 1, so level 1 counts as just passed and level 2 becomes
    // the newest open one, visible and chosen.
    world.keyUp(GMapScene::KeyUnlockNext);
    EXPECT_EQ(getSettingInt(player(), "MaxUnlockedLevelIndex"), 1);
    EXPECT_EQ(getSettingInt(player(), "LevelIndex"), 2);
    EXPECT_EQ(buttonOf(map, 1)->getProgressState(), SNameId("FirstPassed"));
    EXPECT_TRUE(buttonOf(map, 2)->isVisible());
    EXPECT_TRUE(buttonOf(map, 2)->isMarkedLastUnlocked());
}

TEST_F(MapSceneTest, TheScrollButtonsMoveTheMapWhileThePointerRestsOnThem) {
    GMapScene* map = openMap(SProgress());
    ASSERT_NE(map, nullptr);
    // The left button moves the scroller forward and the right one backward.
    const struct {
        const char* button;
        s32 moving;
    } cases[] = {
        {"LeftScrollButton", GScrollNode::ESS_FORWARD},
        {"RightScrollButton", GScrollNode::ESS_BACKWARD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        BaseNode* button = map->findChildByName(SNameId(c.button));
        ASSERT_NE(button, nullptr);
        core::refptr<CEventControlHoverIn> in(new CEventControlHoverIn(button));
        map->onControlHoverIn(in.get());
        EXPECT_EQ(map->getScroller()->getScrollState(), c.moving);
        core::refptr<CEventControlHoverOut> out(new CEventControlHoverOut(button));
        map->onControlHoverOut(out.get());
        // Only the end of this movement is checked, not the state the scroller goes to.
        EXPECT_NE(map->getScroller()->getScrollState(), c.moving);
    }
}

TEST_F(MapSceneTest, WithoutAPlayerNoClickIsTaken) {
    GMapScene* map = openMap(SProgress());
    ASSERT_NE(map, nullptr);
    // This removes the one player there is while the map is still open. The clicks must then be
    // declined and leave the map current.
    profiles()->deleteProfile(0);
    for (const char* name : {"Loc1", "PlayButton", "MenuButton", "SelectModeButton"})
        EXPECT_FALSE(click(map, name)) << name;
    EXPECT_EQ(current<GMapScene>(), map);
}

} // namespace
} // namespace test
} // namespace qen
