/*
 * Tests the level scene from loading to walking: binding of its layers and objects, configuration,
 * clocks, input and path search. Levels are written as scene text and loaded through the shared
 * fixture; afterLoad() binds the nodes, the configurations then switch the objects on or off, and
 * rebuildWalkCosts() turns the road and its obstacles into costs for the path finder. Later steps
 * rest on the earlier ones, so a test that searches a path after changing an obstacle rebuilds the
 * costs first. Time is passed in by hand, either through the level's update() or through its
 * scene's scheduler.
 */
#include "game/level/GGameLevelScene.h"

#include "core/properties/PropertyReading.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/SQENDeviceParameters.h"
#include "device/events/CEventKeyInput.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GCharacterNode.h"
#include "game/level/GWGridNode.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"
#include "video/CVideoDriverNull.h"

#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using namespace test;

// A level of every layer: a grid at (64, 32) with one road along its first
// row four units below the cell centres, two loose places and a group of
// three, an on-road object and a hidden group, the cargos layer (no
// effects layer) and one micro tutorial hint.
std::string fullLevel() {
    // Four of the five places each have one thing wrong: "Hut" names no template, "Farm" is
    // hidden, "Office" names an unknown template and "Shed" is disabled. "Mill" is in order. The
    // diagnostics test counts on exactly these.
    const std::string buildings = node(
        "ControlNode",
        "Buildings",
        "",
        node("TestPlace", "Mill", templateName("House")) + node("TestPlace", "Hut") +
            node("BaseNode",
                 "Stage1",
                 "",
                 node("TestPlace", "Farm", templateName("House") + hidden()) +
                     node("TestPlace", "Office", templateName("Unknown")) +
                     node("TestPlace", "Shed", templateName("House") + "<bool Name=\"Enabled\" Value=\"false\" />")));
    // The hidden group mixes an on-road object with a plain node, because binding has to keep the
    // two kinds in separate lists.
    const std::string onRoad =
        node("BaseNode",
             "OnRoadLocations",
             "",
             node("TestOnRoad", "Rock", templateName("House")) +
                 node("BaseNode",
                      "Group1",
                      hidden(),
                      node("TestOnRoad", "Log", templateName("House")) + node("BaseNode", "Sign")));
    const std::string micro = node("BaseNode", "MicroTutorial", "", node("GMultipleHolesNode", "Hint1"));
    return node(
        "GGameLevelScene",
        "Level",
        "",
        node(
            "BaseNode", "Scene", "", gridWithFirstRowRoad() + buildings + onRoad + node("BaseNode", "Cargos") + micro));
}

std::vector<std::string> namesOf(const core::array<GObjectNode*>& objects) {
    std::vector<std::string> names;
    for (GObjectNode* object : objects)
        names.push_back(object->getName().getName().c_str());
    return names;
}

using Names = std::vector<std::string>;

class LevelSceneTest : public testing::Test, public LevelSceneFixture {};

TEST_F(LevelSceneTest, BindsItsLayersPlacesAndOnRoadObjects) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    BaseNode* scene = level->getSceneNode();
    // A child named "Scene" is taken as the scene node; the level itself serves when there is
    // none.
    ASSERT_NE(scene, level.get());
    EXPECT_EQ(scene->getName(), SNameId("Scene"));

    ASSERT_NE(level->getGrid(), nullptr);
    EXPECT_EQ(level->getGrid()->getColumns(), 4);
    EXPECT_EQ(level->getPathFinder().getColumns(), 4);
    EXPECT_EQ(level->getPathFinder().getRows(), 2);
    EXPECT_TRUE(level->getGrid()->isRoadCell(3, 0));
    EXPECT_FALSE(level->getGrid()->isRoadCell(0, 1));

    // Places directly under "Buildings" are kept apart from those in a stage group, which are
    // found by the group's name.
    EXPECT_EQ(namesOf(level->getPlaces()), (Names{"Mill", "Hut"}));
    ASSERT_NE(level->getPlacesByGroup().find(SNameId("Stage1")), nullptr);
    EXPECT_EQ(namesOf(level->getPlacesByGroup().find(SNameId("Stage1"))->getValue()),
              (Names{"Farm", "Office", "Shed"}));
    EXPECT_EQ(namesOf(level->getOnRoadLocations()), (Names{"Rock"}));
    ASSERT_NE(level->getHiddenOnRoadByGroup().find(SNameId("Group1")), nullptr);
    EXPECT_EQ(namesOf(level->getHiddenOnRoadByGroup().find(SNameId("Group1"))->getValue()), (Names{"Log"}));
    const auto* others = level->getHiddenOthersByGroup().find(SNameId("Group1"));
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(others->getValue().size(), 1u);
    EXPECT_EQ(others->getValue()[0]->getName(), SNameId("Sign"));
    // The group node is switched to visible although the file hides it. Hiding then rests with its
    // members, which the diagnostics test finds invisible.
    EXPECT_TRUE(level->getOnRoadNode()->findChildByName(SNameId("Group1"), 1)->isVisible());
    // The order is fixed: loose places, grouped places, on-road objects, then hidden on-road
    // objects.
    EXPECT_EQ(namesOf(level->getAllObjects()), (Names{"Mill", "Hut", "Farm", "Office", "Shed", "Rock", "Log"}));

    ASSERT_NE(level->getCargosNode(), nullptr);
    EXPECT_EQ(level->getEffectsNode(), level->getCargosNode()); // no "Effects": the cargos layer
    ASSERT_NE(level->getMicroTutorialNode(), nullptr);
    EXPECT_FALSE(level->getMicroTutorialNode()->findChildByName(SNameId("Hint1"), 1)->isVisible());
    ASSERT_NE(level->getMarkerLayer(), nullptr);
    EXPECT_EQ(level->getMarkerLayer()->getParent(), scene);
    EXPECT_TRUE(level->getMarkerLayer()->isPartNode()); // not written with the scene
    EXPECT_EQ(level->findObjectByName(SNameId("Log"))->getName(), SNameId("Log"));
    EXPECT_EQ(level->findObjectByName(SNameId("Mill")), nullptr); // places are not on-road objects

    // Binding again starts from nothing.
    const u32 children = scene->getChildren().size();
    // An unchanged child count shows that the marker layer is not added a second time, and equal
    // names that no list is filled twice.
    level->afterLoad();
    EXPECT_EQ(namesOf(level->getAllObjects()), (Names{"Mill", "Hut", "Farm", "Office", "Shed", "Rock", "Log"}));
    EXPECT_EQ(scene->getChildren().size(), children);
}

TEST_F(LevelSceneTest, LevelsWithoutSceneOrGridBindWhatTheyHave) {
    core::refptr<GGameLevelScene> level = loadLevel(
        L"bare.qscn", node("GGameLevelScene", "Level", "", node("BaseNode", "Effects") + node("BaseNode", "Cargos")));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getSceneNode(), level.get());
    EXPECT_EQ(level->getGrid(), nullptr);
    EXPECT_EQ(level->getEffectsNode()->getName(), SNameId("Effects"));
    GPointPath path;
    // Without a grid a path search fails and the length is -1, which keeps "no way" apart from a
    // short way.
    EXPECT_FALSE(level->findWalkPath({0.f, 0.f}, {50.f, 0.f}, path, false));
    EXPECT_EQ(level->getPathLength({0.f, 0.f}, {50.f, 0.f}), -1);
    level->rebuildWalkCosts(); // nothing to rebuild
}

TEST_F(LevelSceneTest, GridsWithCellsBelowOneUnitLeaveTheLevelWithoutAGrid) {
    // Recording starts before loading, because the message is written while the level binds its
    // grid.
    LogRecorder log;
    core::refptr<GGameLevelScene> level =
        loadLevel(L"flat.qscn",
                  node("GGameLevelScene",
                       "Level",
                       "",
                       node("BaseNode",
                            "Scene",
                            "",
                            node("GWGridNode", "WGrid", "<vector2d Name=\"CellSize\" Value=\"0;32\" />"))));
    ASSERT_TRUE(level);
    // A cell 0 wide cannot turn a position into a column, so the grid is turned down and the path
    // finder stays unallocated.
    EXPECT_EQ(level->getGrid(), nullptr);
    EXPECT_FALSE(level->getPathFinder().isAllocated());
    EXPECT_TRUE(log.has("cell size"));
}

TEST_F(LevelSceneTest, PlaceDiagnosticsCountFromOneInEachGroup) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->InitResources[GameNameConstants::Gold] = 40;
    // Starts after loading, so the counts below cover just the messages written while the
    // configurations are set.
    LogRecorder log;
    // The templates are set first, as the level configuration's checks look the places' templates
    // up in them.
    level->setObjectsConfiguration(Objects.get());
    level->setLevelConfiguration(configuration.get());

    // "Hut" is the second loose place. The grouped places count from one again, so "Office" is
    // also a place 2.
    EXPECT_EQ(log.count("Undefined building template detected on place 2!"), 1u);
    EXPECT_EQ(log.count("Invisible building detected on place 1!"), 1u);
    EXPECT_EQ(log.count("Wrong building template detected on place 2!"), 1u);
    EXPECT_EQ(log.count("Disabled building detected on place 3!"), 1u);
    // The total rules out further messages, for instance one about "Mill".
    EXPECT_EQ(log.count("detected on place"), 4u);

    const auto& stage = level->getPlacesByGroup().find(SNameId("Stage1"))->getValue();
    const GObjectNode* hut = level->getPlaces()[1];
    // A place without a template is both hidden and disabled, not just reported.
    EXPECT_FALSE(hut->isVisible());
    EXPECT_FALSE(hut->isEnabled());
    EXPECT_FALSE(stage[0]->isEnabled()); // hidden Farm stays hidden and is disabled
    EXPECT_FALSE(stage[1]->isVisible()); // unknown template
    EXPECT_TRUE(stage[2]->isEnabled());  // a disabled building is enabled again
    EXPECT_EQ(level->getPlaces()[0]->getLevel(), level.get());

    EXPECT_TRUE(level->getOnRoadLocations()[0]->isEnabled());
    const GObjectNode* log1 = level->getHiddenOnRoadByGroup().find(SNameId("Group1"))->getValue()[0];
    EXPECT_FALSE(log1->isVisible());
    EXPECT_FALSE(log1->isEnabled());
    const BaseNode* sign = level->getHiddenOthersByGroup().find(SNameId("Group1"))->getValue()[0];
    EXPECT_FALSE(sign->isVisible());
    EXPECT_FALSE(sign->canBeHit());
    // The initial resources of the configuration become the level's stock.
    EXPECT_EQ(level->getStockAmount(GameNameConstants::Gold), 40);
}

// The places of the first stage take part at once, those of later stage
// groups wait; every object takes its template's configuration, a wrong
// template the building place's, and an on-road object that cannot be hit
// is kept out of the highlights.
TEST_F(LevelSceneTest, ObjectsTakeTheirConfigurationsAndStageFlags) {
    std::string text = fullLevel();
    const std::string rock = "<string Name=\"Name\" Value=\"Rock\" />";
    // The flag is put in right after the name, so it becomes a property of that same node. This
    // needs the name to be written exactly as in the searched text.
    text.replace(text.find(rock), rock.size(), rock + "<bool Name=\"CanBeHit\" Value=\"false\" />");
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", text);
    ASSERT_TRUE(level);
    // The lists hold the base type; the cast is good because this level's places and on-road
    // objects are test nodes.
    auto place = [&](const core::array<GObjectNode*>& list, u32 index) {
        return static_cast<TestPlaceNode*>(list[index]);
    };
    const auto& stage = level->getPlacesByGroup().find(SNameId("Stage1"))->getValue();
    EXPECT_EQ(place(level->getPlaces(), 0)->StageActive, 0) << "bound places wait for the configuration";
    EXPECT_TRUE(place(level->getOnRoadLocations(), 0)->Inactive);

    core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    level->setObjectsConfiguration(Objects.get());
    level->setLevelConfiguration(configuration.get());
    GBuildingConfiguration* house = Objects->findBuildingTemplate(SNameId("House"));
    GBuildingConfiguration* empty = Objects->findBuildingTemplate(SNameId("BuildingPlace"));
    struct SCase {
        TestPlaceNode* object;
        // 1 for a place taking part, 0 for one that waits and -1 for on-road objects, which have
        // no stage flag set.
        int stageActive;
        GBuildingConfiguration* configuration;
    };
    const auto* hidden = level->getHiddenOnRoadByGroup().find(SNameId("Group1"));
    // "Farm" and "Shed" name the same known template. The hidden one still gets the building
    // place's configuration, while the disabled one keeps the house's.
    const SCase cases[] = {
        {place(level->getPlaces(), 0), 1, house},           // Mill
        {place(level->getPlaces(), 1), 1, empty},           // Hut, without a template
        {place(stage, 0), 0, empty},                        // Farm, hidden
        {place(stage, 1), 0, empty},                        // Office, of an unknown template
        {place(stage, 2), 0, house},                        // Shed
        {place(level->getOnRoadLocations(), 0), -1, house}, // Rock
        {place(hidden->getValue(), 0), -1, house},          // Log, hidden
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.object->getName().getName().c_str());
        EXPECT_EQ(row.object->StageActive, row.stageActive);
        EXPECT_EQ(row.object->Configuration, row.configuration);
    }

    // Once the scene is shown every object converts its points into the
    // grid's and the scene's space.
    core::refptr<CEventSceneNavigationEnd> shown(new CEventSceneNavigationEnd(nullptr, level.get(), false));
    level->handleEvent(shown.get());
    for (GObjectNode* object : level->getAllObjects()) {
        EXPECT_EQ(static_cast<TestPlaceNode*>(object)->ConvertedGrid, level->getGrid());
        EXPECT_EQ(static_cast<TestPlaceNode*>(object)->ConvertedWorld, level->getSceneNode());
    }
}

struct STickCase {
    const char* name;
    bool paused, clockStopped, timeStop, withoutTime, finalGroup;
    // The most time the stage clock may count, in milliseconds.
    s32 limit;
    // With a limit of 30 the first tick brings the counted time to 20. The second would bring it
    // to 40, past the limit, so it stays at 20 while the elapsed time goes on to 40.
    s32 levelTime, stageElapsed, counted;
    // Two ticks take 100 down to 60. Of the flags below, the pause alone holds it at 100; a
    // stopped clock does not stop the hint.
    s32 tutorialTimeLeft;
};

// Two ticks of 20 ms from a shown micro tutorial hint with 100 ms to go.
TEST_F(LevelSceneTest, TheTickAdvancesClocksAndHintsByItsFlags) {
    const STickCase cases[] = {
        {"running", false, false, false, false, false, 1000, 40, 40, 40, 60},
        {"paused", true, false, false, false, false, 1000, 0, 0, 0, 100},
        {"clock stopped", false, true, false, false, false, 1000, 0, 0, 0, 60},
        {"time stop", false, false, true, false, false, 1000, 0, 0, 0, 60},
        {"stage without time", false, false, false, true, false, 1000, 40, 0, 0, 60},
        {"stage-complete tutorial group", false, false, false, false, true, 1000, 40, 0, 0, 60},
        {"stage clock at its limit", false, false, false, false, false, 30, 40, 40, 20, 60},
    };
    for (const STickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each row, since the clocks add up and cannot be carried over.
        core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
        ASSERT_TRUE(level);
        GGlobalConfig global;
        global.MicroTutorialHideTime = 100;
        level->setGlobalConfig(&global);
        // Comes after the global configuration is set, because the hint takes its 100 ms from
        // there.
        level->showMicroTutorial(SNameId("Hint1"), 0);
        level->setPaused(c.paused);
        level->setClockStopped(c.clockStopped);
        level->setTimeStopRequested(c.timeStop);
        level->setFinalTutorialGroup(c.finalGroup);
        level->setStageClock(c.limit, c.withoutTime);
        level->update(20);
        level->update(20);
        EXPECT_EQ(level->getLevelTime(), c.levelTime);
        EXPECT_EQ(level->getStageElapsed(), c.stageElapsed);
        EXPECT_EQ(level->getStageCountedTime(), c.counted);
        EXPECT_EQ(level->getTutorialTimeLeft(), c.tutorialTimeLeft);
        // The configuration is a local declared after the level and goes first, so the level must
        // drop its pointer here.
        level->setGlobalConfig(nullptr);
    }
}

TEST_F(LevelSceneTest, APausedLevelStillMovesItsStagecoach) {
    // Declared before the level, so it is still there when the level is released.
    struct SStagecoach : ILevelStagecoach {
        void update(u32 elapsed) override { travelled += elapsed; }
        u32 travelled = 0;
    } stagecoach;
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    level->setStagecoach(&stagecoach);
    level->setClockStopped(false);
    level->setPaused(true);
    level->update(20);
    EXPECT_EQ(stagecoach.travelled, 20u);
    EXPECT_EQ(level->getLevelTime(), 0);
    // The second tick has no stagecoach to move, and the distance stays at 20.
    level->setStagecoach(nullptr);
    level->update(20);
    EXPECT_EQ(stagecoach.travelled, 20u);
}

TEST_F(LevelSceneTest, OpenedInASceneManagerItTicksEveryTwentyMillisecondsOnItsScenesScheduler) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    core::refptr<SceneManager> manager(new SceneManager());
    manager->setScene(level.get());
    ASSERT_NE(level->SceneNode::getScheduler(), nullptr);
    // The level has a getScheduler() from each of two bases, so the calls name the base. Both must
    // give the same scheduler, or clocks and scene would run apart.
    EXPECT_EQ(level->TimerClient::getScheduler(), level->SceneNode::getScheduler());
    level->setClockStopped(false);
    level->setStageClock(1000, false);
    // Driven through the scheduler and not through level->update(), to show that the level is
    // registered there: two ticks of 20 give 40.
    level->SceneNode::getScheduler()->update(20);
    level->SceneNode::getScheduler()->update(20);
    EXPECT_EQ(level->getLevelTime(), 40);

    // Disabling the scheduler freezes the level with every unit on it.
    level->setSchedulerEnabled(false);
    level->SceneNode::getScheduler()->update(20);
    EXPECT_EQ(level->getLevelTime(), 40);
    // A modal pause outranks the switch: it has to end before the scheduler can be enabled again.
    level->setModalPause(true);
    level->setSchedulerEnabled(true); // ignored during a modal pause
    level->SceneNode::getScheduler()->update(20);
    EXPECT_EQ(level->getLevelTime(), 40);
    level->setModalPause(false);
    level->setSchedulerEnabled(true);

    // Leaving the manager must take the level off the scheduler, which would otherwise be kept as
    // an old pointer.
    manager->setScene(nullptr);
    EXPECT_EQ(level->TimerClient::getScheduler(), nullptr);
}

TEST_F(LevelSceneTest, ClicksStartTheClockOnlyWhenTheStageIsReady) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    auto click = [&] {
        // The event starts with one reference held here, so it is released by hand once the result
        // is known.
        auto* clicked = new CEventControlClicked(level.get());
        const bool taken = level->onEvent(clicked);
        clicked->releaseRef();
        return taken;
    };
    // A new level waits with its clock stopped until a click starts it.
    EXPECT_TRUE(level->isClockStopped());
    EXPECT_TRUE(click()); // not ready: taken, nothing happens
    EXPECT_TRUE(level->isClockStopped());
    level->setStageReady(true);
    // Being ready is not enough: a click during a pause is taken and leaves the clock stopped.
    level->setPaused(true);
    EXPECT_TRUE(click());
    EXPECT_TRUE(level->isClockStopped());
    level->setPaused(false);
    EXPECT_FALSE(click()); // goes on to its other receivers
    EXPECT_FALSE(level->isClockStopped());
}

TEST_F(LevelSceneTest, ReentryIsTakenOnceWhenTheLevelStartsNotWhenItIsBuilt) {
    CProfileService* profiles = getDevice()->ProfileService.get();
    ASSERT_NE(profiles, nullptr);
    // A new profile is added at the end, so its index is the count less one both here and when it
    // is deleted.
    profiles->addProfile(L"LevelTester");
    ASSERT_TRUE(profiles->setActiveProfile(profiles->getProfileCount() - 1));
    CProfile* profile = profiles->getActiveProfile();
    // False stands for a player who was not last in a level. A load that read and set the flag too
    // early would turn it to true.
    profile->setBool("IsLevelLastScene", false);

    // Loading builds a prototype and hands out its clone; neither reads
    // the profile.
    core::refptr<GGameLevelScene> first = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(first);
    // Starts as true, so the check below shows that false was really read from the profile and not
    // left over.
    bool flag = true;
    readPresent(*profile, "IsLevelLastScene", flag);
    EXPECT_FALSE(flag);

    core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    first->setObjectsConfiguration(Objects.get());
    first->setLevelConfiguration(configuration.get());
    first->startLevel();
    // The old value is taken before the new one is written: this level found false, and the
    // profile now says true for the next.
    EXPECT_FALSE(first->isReentered()); // a first visit
    readPresent(*profile, "IsLevelLastScene", flag);
    EXPECT_TRUE(flag);

    core::refptr<GGameLevelScene> again = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    again->setLevelConfiguration(configuration.get());
    // The second level finds the true left by the first. Its configuration is enough for that; it
    // is not started here.
    EXPECT_TRUE(again->isReentered());
    profiles->deleteProfile(profiles->getProfileCount() - 1);
}

TEST_F(LevelSceneTest, WalksFollowTheRoadOfAGridAwayFromTheOrigin) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    level->rebuildWalkCosts();
    GPointPath path;
    // The grid begins at (64, 32) with cells of 32, so x 70 lies in column 0 and x 185 in column
    // 3, as (185 - 64) / 32 is about 3.8. Both points are in row 0, on the road.
    const core::vector2df from(70.f, 40.f);
    const core::vector2df to(185.f, 60.f);
    ASSERT_TRUE(level->findWalkPath(from, to, path, false));
    ASSERT_EQ(path.size(), 4u);
    // Paths are stored from the target back to the start. The exact end points replace the road
    // points of the first and last cells, and the cells between keep theirs.
    EXPECT_EQ(path[0], to);
    EXPECT_EQ(path[1], core::vector2df(144.f, 52.f)); // a road point: the centre plus the offset (0, 4)
    EXPECT_EQ(path[3], from);
    // The length counts cells, both ends included.
    EXPECT_EQ(level->getPathLength(from, to), 4);

    // An obstacle on the third road cell, given in the scene's space.
    auto* rock = static_cast<TestOnRoadNode*>(level->getOnRoadLocations()[0]);
    // (140 - 64) / 32 is about 2.4, which is column 2 in row 0.
    rock->Footprint.push_back(core::vector2df(140.f, 40.f));
    level->rebuildWalkCosts();
    EXPECT_EQ(level->getPathFinder().getCost(2, 0), 255);
    // 255 marks a blocked cell. The road is one cell wide, so there is no way round.
    EXPECT_EQ(level->getPathLength(from, to), -1);

    struct SCase {
        const char* name;
        s32 workState;
        bool hides, visible, enabled;
        bool blocks;
    };
    // The first row is the base case; each later row changes the state or one flag to find out
    // what lifts the block.
    const SCase cases[] = {
        {"waiting for work", IWalkSite::kWorkStateOpen, false, true, true, true},
        {"completed, keeps blocking", IWalkSite::kWorkStateCompleted, false, true, true, true},
        {"completed, hides when unreachable", IWalkSite::kWorkStateCompleted, true, true, true, false},
        {"invisible", IWalkSite::kWorkStateOpen, false, false, true, false},
        {"disabled", IWalkSite::kWorkStateOpen, false, true, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        rock->WorkState = c.workState;
        rock->HideUnreachableAfterBuild = c.hides;
        rock->setVisible(c.visible);
        rock->setEnabled(c.enabled);
        // Changing the rock does nothing to the path finder until the costs are built again.
        level->rebuildWalkCosts();
        EXPECT_EQ(level->getPathFinder().getCost(2, 0), c.blocks ? 255 : 0);
    }
    // Every rebuild has the on-road objects and the working places (all
    // places while none is active) measure their walks again.
    const auto* mill = static_cast<TestPlaceNode*>(level->getPlaces()[0]);
    // One rebuild before the obstacle, one with it and one for each of the five rows, seven in
    // all.
    EXPECT_EQ(rock->ReachabilityUpdates, 1 + 1 + static_cast<int>(std::size(cases)));
    EXPECT_EQ(mill->ReachabilityUpdates, rock->ReachabilityUpdates);
}

TEST_F(LevelSceneTest, CharactersWalkTheLevelsPathsOnItsScheduler) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    core::refptr<SceneManager> manager(new SceneManager());
    manager->setScene(level.get());
    auto* walker = addNamed<GCharacterNode>(level->getSceneNode(), "Walker");
    // Giving the walker its level also puts it on that level's scheduler.
    walker->setLevel(level.get());
    EXPECT_EQ(walker->TimerClient::getScheduler(), level->SceneNode::getScheduler());

    ASSERT_TRUE(walker->walkTo({70.f, 40.f}, {185.f, 60.f}, false));
    EXPECT_EQ(walker->getPath().size(), 4u);
    EXPECT_FLOAT_EQ(walker->getPosition().x, 70.f);
    EXPECT_EQ(walker->getCurrentDirectionState(), SNameId("MoveRight"));
    // y 90 falls into the second row, which has no road, so the walk is refused.
    EXPECT_FALSE(walker->walkTo({70.f, 40.f}, {70.f, 90.f}, false)); // off the road

    // Starts again, so that what follows does not depend on what the refused walk left behind.
    ASSERT_TRUE(walker->walkTo({70.f, 40.f}, {185.f, 60.f}, false));
    // A paused level does not stop walking; a disabled scheduler does.
    level->setPaused(true);
    CScheduler* scheduler = level->SceneNode::getScheduler();
    scheduler->update(30);
    const f32 walked = walker->getPosition().x;
    EXPECT_GT(walked, 70.f);
    level->setSchedulerEnabled(false);
    // With the scheduler disabled the same 30 ms must not move the walker.
    scheduler->update(30);
    EXPECT_FLOAT_EQ(walker->getPosition().x, walked);
    level->setSchedulerEnabled(true);
    // Far more time than the way needs: the walker has to stop exactly on the target and not run
    // past it.
    scheduler->update(3000);
    EXPECT_EQ(walker->getPosition().x, 185.f);
    EXPECT_FALSE(walker->isWalking());

    walker->setLevel(nullptr); // changes nothing
    // Leaving the level keeps the walker on the scheduler, so it is taken off separately before
    // the scene is closed.
    walker->TimerClient::setScheduler(nullptr);
    manager->setScene(nullptr);
}

TEST_F(LevelSceneTest, DeveloperKeysToggleTheOverlaysThatDrawTheWalkCosts) {
    core::refptr<GGameLevelScene> level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
    ASSERT_TRUE(level);
    level->rebuildWalkCosts();
    auto keyUp = [&](u32 key) {
        auto* up = new CEventKeyInputUp(0, key, false, false);
        const bool taken = level->onEvent(up);
        up->releaseRef();
        return taken;
    };
    EXPECT_FALSE(keyUp(112)); // not in the developer mode
    EXPECT_FALSE(level->isCostOverlayShown());
    RenderList plain;
    // The list without overlays is the measure for the one with them.
    level->collectRenderItems(plain);

    level->setDeveloperMode(true);
    EXPECT_TRUE(keyUp(112));
    EXPECT_TRUE(level->isCostOverlayShown());
    // This key switches no overlay and is not taken, even in the developer mode.
    EXPECT_FALSE(keyUp(113));
    RenderList withOverlay;
    level->collectRenderItems(withOverlay);
    // The overlay adds a single item for the level itself, at the end and with a z of 10000.
    ASSERT_EQ(withOverlay.size(), plain.size() + 1);
    EXPECT_EQ(withOverlay.getLast().node, level.get());
    EXPECT_FLOAT_EQ(withOverlay.getLast().z, 10000.f);

    SQENVideoParameters parameters;
    core::refptr<CVideoDriverNull> driver(createVideoDriverNull(parameters, nullptr));
    driver->setRecordingDraws(true);
    level->render(driver.get());
    const core::array<SRecordedDraw>& draws = driver->getRecordedDraws();
    ASSERT_FALSE(draws.empty());
    // Two triangles per cell: road cells opaque red, blocked ones clear.
    EXPECT_EQ(draws[0].primitiveType, PrimitiveType::Triangles);
    // Four columns times two rows times two triangles, 16 in one draw.
    EXPECT_EQ(draws[0].primitiveCount, 4u * 2u * 2u);
    EXPECT_EQ(draws[0].vertices[0].color.value, 0xFFFF0000u);
    // A cell takes six vertices, so number 24 is the first one after the four road cells. It
    // belongs to the second row, where there is no road, and its alpha is 0.
    EXPECT_EQ(draws[0].vertices[4 * 6].color.value, 0x00FF0000u);
    // The left edge of the grid, so the overlay is drawn in the scene's space and not from the
    // origin.
    EXPECT_EQ(draws[0].vertices[0].x, 64.f);

    EXPECT_TRUE(keyUp(115));
    EXPECT_TRUE(level->isBoundsOverlayShown());
    EXPECT_TRUE(keyUp(112));
    // Each key switches its own overlay, so turning the costs off leaves the bounds shown.
    EXPECT_FALSE(level->isCostOverlayShown());
    level->render(driver.get()); // the bounds overlay alone
}

// Pairs can be compared and printed by the test library, which makes a wrong path readable.
std::vector<std::pair<s32, s32>> cellsOf(const GCellPath& path) {
    std::vector<std::pair<s32, s32>> cells;
    for (const SGridCell& cell : path)
        cells.push_back({cell.column, cell.row});
    return cells;
}

using Cells = std::vector<std::pair<s32, s32>>;

// The road of the full level from the office in its first cell to the
// mill beside its last, the rock on the third.
class LevelObstacleTest : public LevelSceneTest {
protected:
    // The arrivals and the rock's footprint have to be set before the costs are built, because the
    // rebuild is what turns the footprint into a blocked cell.
    void SetUp() override {
        Level = loadLevel(L"levels/level1/Level.qscn", fullLevel());
        ASSERT_TRUE(Level);
        Office = core::refptr<TestPlaceNode>(new TestPlaceNode());
        Office->Arrivals.push_back(core::vector2df(70.f, 40.f));
        Level->setMainOffice(Office.get());
        Mill = static_cast<TestPlaceNode*>(Level->getPlaces()[0]);
        Mill->Arrivals.push_back(core::vector2df(185.f, 40.f));
        Rock = static_cast<TestOnRoadNode*>(Level->getOnRoadLocations()[0]);
        Rock->Footprint.push_back(core::vector2df(140.f, 40.f));
        Level->rebuildWalkCosts();
    }

    core::refptr<GGameLevelScene> Level;
    core::refptr<TestPlaceNode> Office;
    // Plain pointers to nodes that the level owns.
    TestPlaceNode* Mill = nullptr;
    TestOnRoadNode* Rock = nullptr;
};

TEST_F(LevelObstacleTest, FindsTheObstacleWaitingOnThePathWithTheOthersPassable) {
    EXPECT_EQ(Level->findBlockingObstacle(Mill), Rock);
    EXPECT_EQ(Level->getBlockingObstacle(), Rock);
    // The path runs from the mill back to the office, column 3 first. The rock in column 2 is
    // therefore at index 1.
    EXPECT_EQ(cellsOf(Level->getObstaclePath()), (Cells{{3, 0}, {2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(Level->getObstacleIndex(), 1);
    EXPECT_EQ(Level->getPathFinder().getCost(2, 0), 255); // blocking again after the search

    GPointPath towardsOffice;
    GPointPath towardsTarget;
    // The obstacle's cell belongs to both parts, so four cells give 2 + 3 points. Both parts keep
    // the order from target to office.
    ASSERT_TRUE(Level->splitObstaclePath(towardsOffice, towardsTarget));
    const core::vector2df p0(80.f, 52.f), p1(112.f, 52.f), p2(144.f, 52.f), p3(176.f, 52.f);
    ASSERT_EQ(towardsTarget.size(), 2u);
    EXPECT_EQ(towardsTarget[0], p3);
    EXPECT_EQ(towardsTarget[1], p2);
    ASSERT_EQ(towardsOffice.size(), 3u);
    EXPECT_EQ(towardsOffice[0], p2);
    EXPECT_EQ(towardsOffice[1], p1);
    EXPECT_EQ(towardsOffice[2], p0);
}

TEST_F(LevelObstacleTest, IgnoresObstaclesNotWaitingOrNotReachable) {
    struct SCase {
        const char* name;
        s32 workState;
        bool reachable;
    };
    const SCase cases[] = {{"not reachable", IWalkSite::kWorkStateOpen, false}, {"at work", 2, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rock->WorkState = c.workState;
        Rock->Reachable = c.reachable;
        EXPECT_EQ(Level->findBlockingObstacle(Mill), nullptr);
        // An index equal to the path's length means that no obstacle was found on it; the path
        // itself is still kept.
        EXPECT_EQ(Level->getObstacleIndex(), 4); // the whole path
        EXPECT_EQ(Level->getObstaclePath().size(), 4u);
    }
}

TEST_F(LevelObstacleTest, TakesTheShortestOfSeveralArrivalsAndKeepsThePathWhenNoneIsFound) {
    // (120 - 64) / 32 is 1.75, column 1. The way there takes two cells instead of four and ends
    // before the rock, so nothing blocks it.
    Mill->Arrivals.push_back(core::vector2df(120.f, 40.f)); // the second cell
    EXPECT_EQ(Level->findBlockingObstacle(Mill), nullptr);
    EXPECT_EQ(cellsOf(Level->getObstaclePath()), (Cells{{1, 0}, {0, 0}}));
    EXPECT_EQ(Level->getObstacleIndex(), 2);

    Mill->Arrivals.clear();
    Mill->Arrivals.push_back(core::vector2df(120.f, 80.f)); // off the road
    EXPECT_EQ(Level->findBlockingObstacle(Mill), nullptr);
    // A search that finds no way leaves the last path alone, so the cells are still those of the
    // search before.
    EXPECT_EQ(cellsOf(Level->getObstaclePath()), (Cells{{1, 0}, {0, 0}}));

    // Without an office there is no start, and without a target no end; both give null.
    Level->setMainOffice(nullptr);
    EXPECT_EQ(Level->findBlockingObstacle(Mill), nullptr);
    EXPECT_EQ(Level->findBlockingObstacle(nullptr), nullptr);
}

} // namespace
} // namespace qen
