/*
 * Checks how objectives are read from XML into a tree of level, stages, groups and objectives, and
 * how that tree runs. Reading adds an automatic first and last group to each stage and settles the
 * stage times for the normal or heroic mode. In a run, activating the tree announces a stage; when
 * the scene state of the same name has ended, the first group starts, and repeated updates carry
 * the stage from group to group. Objectives depend on the level's flags and history records, so
 * the tests alternate between changing the level, updating and reading the event log.
 */
#include "game/objectives/GObjectiveContainers.h"
#include "game/objectives/GStageFlowObjectives.h"
#include "game/objectives/GTypedObjectives.h"

#include "ObjectivesTestSupport.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "setup/EngineNodeServices.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <limits>

namespace qen {
namespace {

using test::ObjectivesLevel;

// The level is set before reading, because a stage's name is checked against the level's states
// while it is read. A null level will do for tests that look at the values and do not run the
// tree. The heroic argument gives the mode directly, so the active profile plays no part.
core::refptr<GLevelObjective> readLevel(const std::string& objectives, GGameLevelScene* level, bool heroic = false) {
    core::refptr<IXMLReader> reader = test::xmlReader("<Level><Objectives>" + objectives + "</Objectives></Level>");
    core::refptr<GLevelObjective> objective(new GLevelObjective());
    objective->setLevel(level);
    objective->readXml(*reader, heroic);
    return objective;
}

// Keeps the order of the children, so a comparison checks order as well as content. Children
// without a Name appear under their kind.
std::vector<SNameId> namesOf(const GObjectiveBase* container) {
    std::vector<SNameId> names;
    for (const GObjectiveBase* child : container->getChildren())
        names.push_back(child->getNameId());
    return names;
}

TEST(ObjectiveTreeTest, everyStageGetsItsAutomaticFirstAndLastGroups) {
    ObjectivesLevel level({"S1", "S2"});
    core::refptr<GLevelObjective> objective =
        readLevel("<Stage Name='S1'><ObjectivesGroup Name='G1'><Objective Type='Workers' Value='2'/></ObjectivesGroup>"
                  "</Stage><Stage Name='S2'><ObjectivesGroup Name='G2'><Objective Type='CraftItem'/>"
                  "<Objective Type='Unknown'/></ObjectivesGroup></Stage>",
                  level.Level.get());
    ASSERT_EQ(objective->getStageCount(), 2u);
    // Each stage has one group in the XML but three in the tree: index 0 is the automatic first
    // group, 1 the group from the XML and 2 the automatic last one. Code that goes from XML groups
    // to indexes must allow for that shift.
    for (u32 s = 0; s < 2; ++s) {
        GStageObjective* stage = objective->getStage(s);
        EXPECT_EQ(stage->getStageIndex(), static_cast<s32>(s));
        ASSERT_EQ(stage->getChildren().size(), 3u);
        for (u32 g = 0; g < 3; ++g)
            EXPECT_EQ(stage->getGroup(g)->getGroupIndex(), static_cast<s32>(g));
        GGroupObjective* first = stage->getGroup(0);
        EXPECT_EQ(namesOf(first), (std::vector<SNameId>{SNameId("FirstPhantomObjective")}));
        EXPECT_TRUE(first->getChildren()[0]->isHidden());
        EXPECT_FALSE(first->isStageCompleteTutorialGroup());
        // The last group is told apart by its flag and gets a tutorial file that the XML does not
        // name. Its objectives are hidden, so activating them posts no shown events.
        GGroupObjective* last = stage->getGroup(2);
        EXPECT_TRUE(last->isStageCompleteTutorialGroup());
        EXPECT_EQ(last->getTutorialFile(), L"StageCompleteTutorial.xml");
        for (const GObjectiveBase* automatic : last->getChildren())
            EXPECT_TRUE(automatic->isHidden());
    }
    // The last group depends on the stage's place: the final stage, S2, gets
    // LeaveDilizhansObjectiveName as a third objective, S1 does not.
    EXPECT_EQ(namesOf(objective->getStage(0)->getGroup(2)),
              (std::vector<SNameId>{SNameId("UserStageCompleteObjective"), SNameId("MajorCompressedObjectiveName")}));
    EXPECT_EQ(namesOf(objective->getStage(1)->getGroup(2)),
              (std::vector<SNameId>{SNameId("UserStageCompleteObjective"),
                                    SNameId("MajorCompressedObjectiveName"),
                                    SNameId("LeaveDilizhansObjectiveName")}));
    // The unknown Type is skipped.
    EXPECT_EQ(namesOf(objective->getStage(1)->getGroup(1)), (std::vector<SNameId>{SNameId("GCraftItemObjective")}));
}

TEST(ObjectiveTreeTest, stageTimesFollowTheMode) {
    // The limit is TimeHeroic in heroic mode if that is above zero, otherwise Time, and 120
    // seconds if Time is missing or not positive. So TimeHeroic='0' falls back to 90 seconds, and
    // Time='-5' gives 120000 ms. WithoutTime needs the exact text true and has no effect in heroic
    // mode. Numbers too large for an s32 end at MaxTimeSeconds instead of wrapping round.
    struct SCase {
        const char* attributes;
        bool heroic;
        s32 limitMs;
        bool withoutTime;
    } cases[] = {
        {"Time='90'", false, 90000, false},
        {"Time='90' TimeHeroic='60'", true, 60000, false},
        {"Time='90' TimeHeroic='0'", true, 90000, false},
        {"Time='90' TimeHeroic='60'", false, 90000, false},
        {"Time='0'", false, 120000, false},
        {"Time='-5'", false, 120000, false},
        {"", false, 120000, false},
        {"Time='30' WithoutTime='true'", false, 30000, true},
        {"Time='30' WithoutTime='True'", false, 30000, false},
        {"Time='30' WithoutTime='true'", true, 30000, false},
        {"Time='99999999999'", false, GStageObjective::MaxTimeSeconds * 1000, false},
        {"Time='10' TimeHeroic='99999999999'", true, GStageObjective::MaxTimeSeconds * 1000, false},
    };
    for (const SCase& c : cases) {
        core::refptr<GLevelObjective> objective =
            readLevel(std::string("<Stage Name='S' ") + c.attributes + "/>", nullptr, c.heroic);
        ASSERT_EQ(objective->getStageCount(), 1u) << c.attributes;
        EXPECT_EQ(objective->getStage(0)->getTimeLimitMs(), c.limitMs) << c.attributes;
        EXPECT_EQ(objective->isStageWithoutTime(0), c.withoutTime) << c.attributes;
        // The list counts whole seconds while the limit is in milliseconds: 90 here stands beside
        // 90000 there.
        EXPECT_EQ(objective->getStageTimes()[0], c.limitMs / 1000) << c.attributes;
    }
}

TEST(ObjectiveTreeTest, theModeIsTheActiveProfilesHeroicMode) {
    CProfileService* profiles = getDevice()->ProfileService.get();
    ASSERT_NE(profiles, nullptr);
    // Builds a new tree on each call, so that the mode in force at that moment decides the time.
    // Without a mode argument readXml takes it from the active profile. A bare Objectives root is
    // read just like one inside Level.
    const auto readStageTime = [] {
        core::refptr<IXMLReader> reader =
            test::xmlReader("<Objectives><Stage Time='90' TimeHeroic='60'/></Objectives>");
        core::refptr<GLevelObjective> objective(new GLevelObjective());
        objective->readXml(*reader);
        return objective->getStage(0)->getTimeLimitMs();
    };
    profiles->addProfile(L"ObjectivesTester");
    // The profile just added is the last in the list. It has no HeroicMode entry yet, which counts
    // as normal mode.
    ASSERT_TRUE(profiles->setActiveProfile(profiles->getProfileCount() - 1));
    EXPECT_EQ(readStageTime(), 90000);
    profiles->getActiveProfile()->setBool("HeroicMode", true);
    EXPECT_EQ(readStageTime(), 60000);
    // Removes the profile from the service, which belongs to the device and outlives this test.
    // The heroic mode goes with it, so the time returns from 60000 to 90000.
    profiles->deleteProfile(profiles->getProfileCount() - 1);
    EXPECT_EQ(readStageTime(), 90000);
}

TEST(ObjectiveTreeTest, theTotalTimeStopsAtTheLargestNumber) {
    std::string stages;
    // A thousand and one stages of the longest time add up to more than an
    // s32 holds.
    for (int i = 0; i < 1001; ++i)
        stages += "<Stage Name='S' Time='2000000000'/>";
    // Each Time is first cut to MaxTimeSeconds. As its milliseconds have to fit an s32, that limit
    // can be 2147483 seconds at most; with that value 1001 stages would add up to 2149630483,
    // above the s32 maximum of 2147483647. The sum stops at the maximum rather than turning
    // negative.
    core::refptr<GLevelObjective> objective = readLevel(stages, nullptr);
    EXPECT_EQ(objective->getStageTimes()[2], GStageObjective::MaxTimeSeconds);
    EXPECT_EQ(objective->getTotalTimeSeconds(), std::numeric_limits<s32>::max());
}

TEST(ObjectiveTreeTest, readsTheStagesSettings) {
    core::refptr<GLevelObjective> objective = readLevel(
        "<Stage Name='S1' Time='50' BuildingsGroup='North' NotUpgradePlaces='P1;;P2 ' ExpandingMajorOffice='False' "
        "CompressMajorOffice='false'><InitResources><Gold Value='5'/><Stone Value='2'/><Gold Value='7'/>"
        "</InitResources><CraftGnome Name='Gnome'/><PreStartSetState OnRoadLocations='R1; R2' State='Frozen'/>"
        "<FirstPhantomObjectivesGroup Tutorial='Intro.xml'/></Stage><Stage Name='S2' Time='70'/>",
        nullptr);
    GStageObjective* stage = objective->getStage(0);
    EXPECT_EQ(stage->getBuildingsGroup(), SNameId("North"));
    // Two places, as the empty entry between the semicolons is dropped.
    EXPECT_EQ(stage->getNotUpgradePlaces().size(), 2u);
    // 'False' is not the exact text false, so the default of true stays. The next setting uses the
    // exact text and is turned off.
    EXPECT_TRUE(stage->isExpandingMajorOffice());
    EXPECT_FALSE(stage->isCompressMajorOffice());
    // Gold is listed twice but has one entry: the later value 7 replaces 5 and is not added to it.
    EXPECT_EQ(stage->getInitResources().size(), 2u);
    EXPECT_EQ(stage->getInitResources().find(SNameId("Gold"))->getValue(), 7);
    EXPECT_EQ(stage->getInitResources().find(SNameId("Stone"))->getValue(), 2);
    EXPECT_EQ(stage->getCraftGnome(), SNameId("Gnome"));
    ASSERT_EQ(stage->getPreStartLocations().size(), 2u);
    EXPECT_EQ(stage->getPreStartLocations()[1], SNameId("R2"));
    EXPECT_EQ(stage->getPreStartState(), SNameId("Frozen"));
    // The FirstPhantomObjectivesGroup element sets the tutorial of the automatic first group.
    EXPECT_EQ(stage->getGroup(0)->getTutorialFile(), L"Intro.xml");
    EXPECT_EQ(objective->getTotalTimeSeconds(), 120);
    EXPECT_EQ(objective->getFirstStageBuildingsGroup(), SNameId("North"));
    // S2 names no buildings group but still has its entry, so the indexes of this list match those
    // of the stages.
    EXPECT_EQ(objective->getStageBuildingsGroups().size(), 2u);
    // An index outside the two stages gives false instead of reaching past the list.
    EXPECT_FALSE(objective->isStageWithoutTime(5));
    EXPECT_FALSE(objective->isStageWithoutTime(-1));
}

TEST(ObjectiveTreeTest, faultsOfTheTreeAreLoggedWhenRead) {
    ObjectivesLevel level({"S1"});
    // Must exist before the tree is read, as the faults are logged during reading.
    test::LogRecorder log;
    core::refptr<GLevelObjective> objective =
        readLevel("<Stage Name='S1'><ObjectivesGroup Name='Empty'><Objective Type='Nothing'/></ObjectivesGroup>"
                  "</Stage><Stage/><Stage Name='Missing'/>",
                  level.Level.get());
    // A fault is reported but drops no stage, so the indexes stay those of the XML; the second
    // stage, which has no name, is reported as 1. The unknown Type is skipped and leaves the group
    // without an objective, which is a fault of its own.
    EXPECT_EQ(objective->getStageCount(), 3u);
    EXPECT_TRUE(log.has("\"Empty\" has no valid objective"));
    EXPECT_TRUE(log.has("Stage 1 of the level has no Name"));
    EXPECT_TRUE(log.has("\"Missing\", which is no state"));
    EXPECT_FALSE(log.has("\"S1\""));
}

// Plays the level's part: the state a prepared stage names ends at once.
class ObjectivesRunTest : public ::testing::Test {
protected:
    // The objectives of Build depend on one another: A waits for a Build record, then shows B and
    // activates C, which waits for a Repair record. B is disabled but can be skipped, so it does
    // not hold the group. The second B, in Other, is there to check that A's lists stop at their
    // own group.
    ObjectivesRunTest() : World({"S1", "S2"}) {
        World.addOffice();
        Objective = readLevel(
            "<Stage Name='S1'><ObjectivesGroup Name='Build'>"
            "<Objective Type='TypedHistoryActionsCount' Name='A' Action='Build' Value='1' Show='B' Activate='C'/>"
            "<Objective Type='TypedHistoryActionsCount' Name='B' Action='Build' Value='0' Hidden='true' "
            "CanBeSkipped='true' Enabled='false'/>"
            "<Objective Type='TypedHistoryActionsCount' Name='C' Action='Repair' Value='1' Enabled='false'/>"
            "</ObjectivesGroup><ObjectivesGroup Name='Other'>"
            "<Objective Type='Workers' Name='B' Value='0' Hidden='true'/></ObjectivesGroup></Stage>"
            "<Stage Name='S2'><ObjectivesGroup Name='Last'><Objective Type='Workers' Value='0'/></ObjectivesGroup>"
            "</Stage>",
            World.Level.get());
    }

    // The level's answers to the end of a stage's first and last groups.
    void passAutomaticGroups(bool first) {
        // The first group waits for a single flag. The other three are set together, so that the
        // same call serves the last group of S1 and that of S2, which has one objective more.
        if (first) {
            World.Level->setStageReady(true);
        } else {
            World.Level->setStageCompletedFlag(true);
            World.Level->setStageFinishing(true);
            World.Level->setStagecoachLeft(true);
        }
        // One update is enough to complete the automatic group and to begin what follows it.
        Objective->update(false);
    }

    // Declared before Objective and so destroyed after it, since the tree is handed the level as a
    // plain pointer.
    ObjectivesLevel World;
    core::refptr<GLevelObjective> Objective;
};

TEST_F(ObjectivesRunTest, stagesStartWhenTheirStateEndsAndCompleteInOrder) {
    Objective->activate();
    EXPECT_EQ(World.Log.types(), (std::vector<u32>{GET_STAGE_PREPARED}));
    EXPECT_EQ(World.Log.Events[0].Name, SNameId("S1"));
    // Before the state ends no group runs.
    Objective->update(false);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_STARTED), 0u);

    World.endSceneState("S1");
    // The first group activates its objective before the stage is reported as started, so a
    // handler of the stage event finds that group already running. There is no shown event, as the
    // objective is hidden.
    EXPECT_EQ(World.Log.types(),
              (std::vector<u32>{
                  GET_STAGE_PREPARED, GET_OBJECTIVE_GROUP_STARTED, GET_OBJECTIVE_ACTIVATED, GET_STAGE_STARTED}));
    World.Log.clear();

    passAutomaticGroups(true);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_COMPLETED, "FirstPhantomObjective"), 1u);
    // The automatic group has no Name, so its event carries the kind instead.
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_COMPLETED, "GGroupObjective"), 1u);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_STARTED, "Build"), 1u);
    // Only A was activated and shown: B is hidden, C disabled.
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_ACTIVATED), 1u);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_SHOWN, "A"), 1u);
    World.Log.clear();

    // A has no Build record yet, so an update alone completes nothing. B has a Value of 0 but is
    // disabled, and so is not completed either.
    Objective->update(false);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_COMPLETED), 0u);

    World.Level->addHistoryRecord(GHistoryRecord{EHA_BUILD, SNameId("House"), SNameId("P1"), 0});
    // This update completes A, and A's lists then act: B is shown and C becomes active. C is still
    // open, so the group goes on.
    Objective->update(false);
    GGroupObjective* build = Objective->getStage(0)->getGroup(1);
    GGroupObjective* other = Objective->getStage(0)->getGroup(2);
    // A's Show and Activate lists reach only the objectives of its group.
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_COMPLETED, "A"), 1u);
    ASSERT_EQ(World.Log.count(GET_OBJECTIVE_SHOWN, "B"), 1u);
    // Both objectives called B would log the same name, so the pointer settles which of them was
    // shown.
    for (const test::SSeenEvent& seen : World.Log.Events) {
        if (seen.Type == GET_OBJECTIVE_SHOWN && seen.Name == SNameId("B")) {
            EXPECT_EQ(seen.Objective, build->getChildren()[1]);
        }
    }
    EXPECT_FALSE(build->getChildren()[1]->isHidden());
    EXPECT_TRUE(other->getChildren()[0]->isHidden());
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_ACTIVATED, "C"), 1u);
    EXPECT_FALSE(build->isCompleted());
    World.Log.clear();

    // With the Repair record a single update completes C, completes the group and starts Other.
    // The objective in Other has a Value of 0, so it needs no further change of the level.
    World.Level->addHistoryRecord(GHistoryRecord{EHA_REPAIR, SNameId("House"), SNameId("P1"), 0});
    Objective->update(false);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_COMPLETED, "C"), 1u);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_COMPLETED, "Build"), 1u);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_STARTED, "Other"), 1u);
    Objective->update(false);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_COMPLETED, "Other"), 1u);
    World.Log.clear();

    // Completing S1 prepares S2 within the same call, so the current stage is already 1 while S2
    // still waits for its state to end.
    passAutomaticGroups(false);
    EXPECT_EQ(World.Log.count(GET_STAGE_COMPLETED, "S1"), 1u);
    EXPECT_EQ(World.Log.count(GET_STAGE_PREPARED, "S2"), 1u);
    EXPECT_EQ(Objective->getCurrentStage(), 1);
    EXPECT_FALSE(Objective->isCompleted());

    World.endSceneState("S2");
    EXPECT_EQ(World.Log.count(GET_STAGE_STARTED, "S2"), 1u);
    // The level cleared the stage's flags when the stage began: the second
    // stage passes its automatic groups again.
    passAutomaticGroups(true);
    // Passes the group Last, whose Value of 0 is met as things stand, so that the automatic group
    // behind it can run.
    Objective->update(false);
    World.Log.clear();
    passAutomaticGroups(false);
    EXPECT_EQ(World.Log.count(GET_STAGE_COMPLETED, "S2"), 1u);
    EXPECT_EQ(World.Log.count(GET_LEVEL_COMPLETED), 1u);
    EXPECT_TRUE(Objective->isCompleted());
    // A completed tree still accepts updates and answers false.
    EXPECT_FALSE(Objective->update(false));
}

TEST_F(ObjectivesRunTest, forceCompletesTheRunningGroupOnly) {
    Objective->activate();
    World.endSceneState("S1");
    // Force ends the group that is running when the call is made: the automatic group completes
    // without its ready flag, while Build is merely started.
    Objective->update(true);
    GStageObjective* stage = Objective->getStage(0);
    EXPECT_TRUE(stage->getGroup(0)->isCompleted());
    EXPECT_EQ(stage->getCurrentGroup(), 1);
    EXPECT_TRUE(stage->getGroup(1)->isActivated());
    World.Log.clear();
    Objective->update(true);
    // Forced completion shows and activates nothing.
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_SHOWN), 0u);
    // A, B and C are counted, so force also completes objectives that are disabled. A's lists are
    // not followed here, or B would have been shown.
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_COMPLETED), 3u);
    EXPECT_EQ(stage->getCurrentGroup(), 2);
}

// Reads a group with no stage around it. Neither scene states nor automatic groups take part, so
// the test itself calls activate and update.
core::refptr<GGroupObjective> readGroup(const std::string& element, GGameLevelScene* level) {
    core::refptr<IXMLReader> reader = test::readerOnFirstElement(element);
    core::refptr<GGroupObjective> group(new GGroupObjective());
    group->setLevel(level);
    group->readXml(*reader);
    return group;
}

TEST(ObjectiveTreeTest, stageEventsCarryTheStagesSettings) {
    ObjectivesLevel world({"S1"});
    core::refptr<GLevelObjective> objective = readLevel(
        "<Stage Name='S1' Time='45' WithoutTime='true' BuildingsGroup='North' NotUpgradePlaces='P1' "
        "CompressMajorOffice='false'><InitResources><Gold Value='5'/></InitResources><CraftGnome Name='Gnome'/>"
        "<PreStartSetState OnRoadLocations='R1' State='Frozen'/></Stage>",
        world.Level.get());
    // One handler catches both events, which come at different moments: prepared out of activate,
    // started when the state ends. It holds a reference to each for the checks after the run.
    struct Catcher : IEventHandler {
        bool onEvent(CEvent* event) override {
            if (auto* prepared = eventCast<GEventStagePrepared>(event))
                Prepared.share(prepared);
            if (auto* started = eventCast<GEventStageStarted>(event))
                Started.share(started);
            return false;
        }
        core::refptr<GEventStagePrepared> Prepared;
        core::refptr<GEventStageStarted> Started;
    } catcher;
    world.Level->addPreHandler(&catcher);
    objective->activate();
    world.endSceneState("S1");
    world.Level->removePreHandler(&catcher);

    ASSERT_TRUE(catcher.Prepared);
    EXPECT_EQ(catcher.Prepared->BuildingsGroup, SNameId("North"));
    EXPECT_TRUE(catcher.Prepared->FirstStage);
    // ExpandingMajorOffice is absent from the XML and keeps its default of true.
    EXPECT_TRUE(catcher.Prepared->ExpandingMajorOffice);
    EXPECT_FALSE(catcher.Prepared->CompressMajorOffice);
    ASSERT_EQ(catcher.Prepared->PreStartLocations.size(), 1u);
    EXPECT_EQ(catcher.Prepared->PreStartState, SNameId("Frozen"));
    ASSERT_TRUE(catcher.Started);
    // The event points at the stage's own resources and does not copy them, so a handler may use
    // the pointer only as long as the stage lives.
    EXPECT_EQ(catcher.Started->InitResources, &objective->getStage(0)->getInitResources());
    EXPECT_EQ(catcher.Started->StageIndex, 0);
    EXPECT_EQ(catcher.Started->TimeLimitMs, 45000);
    EXPECT_TRUE(catcher.Started->WithoutTime);
    EXPECT_EQ(catcher.Started->CraftGnome, SNameId("Gnome"));
    ASSERT_EQ(catcher.Started->NotUpgradePlaces.size(), 1u);
}

TEST(LevelObjectiveHoldTest, theLevelStartsAndUpdatesTheObjectiveItHolds) {
    ObjectivesLevel world({"S1"});
    // A level that holds no objective accepts these calls: nothing is posted, the total time is 0
    // and the list of times is empty.
    world.Level->startObjectives();
    world.Level->updateObjectives(true);
    EXPECT_TRUE(world.Log.Events.empty());
    EXPECT_EQ(world.Level->getTotalStageTime(), 0);
    EXPECT_TRUE(world.Level->getStageTimes().empty());

    core::refptr<GLevelObjective> objective =
        readLevel("<Stage Name='S1' Time='40'/><Stage Name='S2' Time='50'/>", world.Level.get());
    world.Level->setLevelObjective(objective.get());
    // One reference is held here and one by the level, so the tree stays alive while either
    // remains.
    EXPECT_EQ(objective->getReferenceCount(), 2);
    EXPECT_EQ(world.Level->getTotalStageTime(), 90);
    EXPECT_EQ(world.Level->getStageTimes().size(), 2u);

    world.Level->startObjectives();
    EXPECT_EQ(world.Log.count(GET_STAGE_PREPARED, "S1"), 1u);
    world.endSceneState("S1");
    world.Level->updateObjectives(true);
    // The forced update completed the automatic group without the ready flag, moving the index
    // from 0 to 1.
    EXPECT_EQ(objective->getStage(0)->getCurrentGroup(), 1);

    // Setting null makes the level give its reference back, which leaves the one held here.
    world.Level->setLevelObjective(nullptr);
    EXPECT_EQ(objective->getReferenceCount(), 1);
}

TEST(ObjectivesRunOnASchedulerTest, theGroupsStartOnlyWhenTheStagesStateHasRun) {
    ObjectivesLevel world;
    // The state must be called S1 like the stage, since the name links the two. Its key frames run
    // from 0 to 100, which gives the state a length that the updates below can fall short of or
    // pass.
    core::refptr<IXMLReader> states = test::readerOnFirstElement(
        "<States><State Name='S1'><Animator Type='KeyFrame'><Properties><vector3d Name='Position' "
        "Value='0;0;0'/></Properties><KeyFrame t='0' Value0='0;0;0'/><KeyFrame t='100' Value0='0;10;0'/>"
        "</Animator></State></States>");
    core::refptr<CNodeFactory> factory(new CNodeFactory());
    registerEngineNodeClasses(*factory);
    ASSERT_TRUE(NodeState::readStatesXml(states.get(), world.Scene, nullptr, factory.get()));
    core::refptr<SceneManager> manager(new SceneManager());
    manager->setScene(world.Level.get());
    // Fetched after the level has been handed to the manager. The test then drives it by hand, to
    // decide how far the state has run at each check.
    CScheduler* scheduler = world.Level->SceneNode::getScheduler();
    ASSERT_NE(scheduler, nullptr);

    core::refptr<GLevelObjective> objective =
        readLevel("<Stage Name='S1'><ObjectivesGroup Name='G'><Objective Type='Workers'/></ObjectivesGroup></Stage>",
                  world.Level.get());
    objective->activate();
    // At 60 of 100 the state is still running, so no group has started. Another 60 make 120, past
    // the end, and the group and stage events follow within that update.
    scheduler->update(60);
    EXPECT_EQ(world.Log.count(GET_OBJECTIVE_GROUP_STARTED), 0u);
    EXPECT_EQ(world.Log.count(GET_STAGE_STARTED), 0u);
    scheduler->update(60);
    EXPECT_EQ(world.Log.types(),
              (std::vector<u32>{
                  GET_STAGE_PREPARED, GET_OBJECTIVE_GROUP_STARTED, GET_OBJECTIVE_ACTIVATED, GET_STAGE_STARTED}));
    EXPECT_TRUE(objective->getStage(0)->getGroup(0)->isActivated());
    manager->setScene(nullptr);
}

TEST(ObjectiveGroupTest, anEmptyGroupCompletesAsItStarts) {
    ObjectivesLevel level({"S1"});
    test::LogRecorder log;
    core::refptr<GLevelObjective> objective =
        readLevel("<Stage Name='S1'><ObjectivesGroup Name='Empty'/></Stage>", level.Level.get());
    objective->activate();
    level.endSceneState("S1");
    level.Level->setStageReady(true);
    // The ready flag lets the automatic group end in this update. Empty starts and completes in
    // the same one, having nothing to wait for.
    objective->update(false);
    GGroupObjective* empty = objective->getStage(0)->getGroup(1);
    EXPECT_TRUE(empty->isCompleted());
    EXPECT_EQ(level.Log.count(GET_OBJECTIVE_GROUP_COMPLETED, "Empty"), 1u);
    // By this second update the stage has moved on from Empty to the automatic last group at index
    // 2.
    objective->update(false);
    EXPECT_EQ(objective->getStage(0)->getCurrentGroup(), 2);
}

TEST(ObjectiveGroupTest, aSkippableObjectiveDoesNotHoldTheGroup) {
    ObjectivesLevel level;
    core::refptr<GGroupObjective> group =
        readGroup("<ObjectivesGroup Name='G'><Objective Type='Workers' Value='5' CanBeSkipped='true'/>"
                  "<Objective Type='TypedHistoryActionsCount' Action='Build' Value='1'/></ObjectivesGroup>",
                  level.Level.get());
    group->activate();
    // True tells that the group is still running, as the Build objective is open.
    EXPECT_TRUE(group->update(false));
    EXPECT_FALSE(group->isCompleted());
    level.Level->addHistoryRecord(GHistoryRecord{EHA_BUILD, SNameId("House"), SNameId("P1"), 0});
    group->update(false);
    EXPECT_TRUE(group->isCompleted());
    // The group is complete although this objective is not, so a completed group does not mean
    // that its skippable objectives were met.
    EXPECT_FALSE(group->getChildren()[0]->isCompleted());
}

TEST(ObjectiveGroupTest, pauseRequestsAndClicksAtTheSceneNodeSuspendTheRandomEvents) {
    ObjectivesLevel level;
    core::refptr<GGroupObjective> group =
        readGroup("<ObjectivesGroup Name='G'><Objective Type='Workers' Value='5'/><RandomEvents>"
                  "<Event Type='OneTimeFireBuildingRequest' TimeRange='200;200'/></RandomEvents></ObjectivesGroup>",
                  level.Level.get());
    ASSERT_EQ(group->getRandomEvents()->Requests.size(), 1u);
    // The group listens at the scene node, which is why the events below are routed there and not
    // to the level.
    EXPECT_EQ(group->getListenedNode(), level.Scene);

    // The maker of an event owns its first reference and gives it back once the event has been
    // routed.
    auto pause = [&](bool value) {
        auto* request = new GEventPauseRequest();
        request->Pause = value;
        RouteEvent(level.Scene, ERM_DIRECT, request);
        request->releaseRef();
    };
    pause(true);
    EXPECT_FALSE(group->getRandomEvents()->Requests[0]->Suspended) << "an inactive group ignores it";
    group->activate();
    pause(true);
    EXPECT_TRUE(group->getRandomEvents()->Requests[0]->Suspended);
    CEventControlClicked* click = new CEventControlClicked(nullptr);
    // The click lifts the suspension by itself, with no second pause request, and does so even
    // though it names no control.
    RouteEvent(level.Scene, ERM_DIRECT, click);
    click->releaseRef();
    EXPECT_FALSE(group->getRandomEvents()->Requests[0]->Suspended);

    // Drops the sole reference, so the group is destroyed and must take itself out of the node's
    // handlers; an entry left behind would point at freed memory.
    group = nullptr;
    EXPECT_TRUE(level.Scene->getPreHandlers().empty());
}

} // namespace
} // namespace qen
