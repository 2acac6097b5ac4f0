#include "core/xml/IXMLReader.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GObjectiveContainers.h"
#include "game/objectives/GTutorialAction.h"

#include "game/objectives/ObjectivesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A level run from its objective tree through the level's own reactions:
// nothing stands in for the level, which prepares and starts each stage,
// follows the groups and objectives and leaves after the last stage.

namespace qen {
namespace {

core::refptr<GLevelObjective> readObjectives(const std::string& stages, GGameLevelScene* level) {
    core::refptr<IXMLReader> reader = test::xmlReader("<Level><Objectives>" + stages + "</Objectives></Level>");
    core::refptr<GLevelObjective> objective(new GLevelObjective());
    objective->setLevel(level);
    objective->readXml(*reader, false);
    return objective;
}

class LevelRunOrderTest : public testing::Test {
protected:
    void SetUp() override {
        World.addOffice();
        // The stage groups hold no main office: each stage goes on without
        // a stagecoach visit, announced ready at once.
        Objective = readObjectives(
            "<Stage Name='S1' BuildingsGroup='Camp1' CompressMajorOffice='false'>"
            "<ObjectivesGroup Name='Build'>"
            "<Objective Type='TypedHistoryActionsCount' Name='A' Action='Build' Value='1' Show='B' Activate='C'/>"
            "<Objective Type='TypedHistoryActionsCount' Name='B' Action='Build' Value='0' Hidden='true' "
            "CanBeSkipped='true' Enabled='false'/>"
            "<Objective Type='TypedHistoryActionsCount' Name='C' Action='Repair' Value='1' Enabled='false'/>"
            "</ObjectivesGroup><ObjectivesGroup Name='Other'>"
            "<Objective Type='TypedHistoryActionsCount' Name='B' Action='Build' Value='1' Hidden='true'/>"
            "</ObjectivesGroup></Stage>"
            "<Stage Name='S2' BuildingsGroup='Camp2' CompressMajorOffice='false'><ObjectivesGroup Name='Last'>"
            "<Objective Type='Workers' Value='0'/></ObjectivesGroup></Stage>",
            World.Level.get());
        World.Level->setLevelObjective(Objective.get());
        World.Level->startLevel();
    }

    // The player closes the running stage.
    void closeStage() {
        World.Level->setStageCompleted(true);
        World.Level->updateObjectives(false);
    }

    test::ObjectivesLevel World{"S1", "S2"};
    core::refptr<GLevelObjective> Objective;
};

TEST_F(LevelRunOrderTest, StagesGroupsAndObjectivesRunInOrderThroughTheLevelsReactions) {
    World.Level->startObjectives();
    // The stage is prepared, announced ready and its state entered on the
    // "Scene" node; its groups wait for the state's end.
    EXPECT_EQ(World.Log.types(), (std::vector<u32>{GET_STAGE_PREPARED, GET_STAGE_READY}));
    EXPECT_TRUE(World.Level->isStageReady());
    EXPECT_FALSE(World.Level->isPaused());
    World.Log.clear();

    World.endSceneState("S1");
    EXPECT_EQ(World.Log.count(GET_STAGE_STARTED, "S1"), 1u);
    EXPECT_EQ(World.Level->getStageIndex(), 0);
    // The first automatic group completes on the ready stage at once.
    World.Level->updateObjectives(false);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_STARTED, "Build"), 1u);
    EXPECT_EQ(World.Level->getGroupId(), SNameId("Build"));
    World.Log.clear();

    World.Level->addHistoryRecord(GHistoryRecord{EHA_BUILD, SNameId("House"), SNameId("P1"), 0});
    World.Level->updateObjectives(false);
    GGroupObjective* build = Objective->getStage(0)->getGroup(1);
    GGroupObjective* other = Objective->getStage(0)->getGroup(2);
    // A's Show and Activate lists reach only the objectives of its group.
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_COMPLETED, "A"), 1u);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_SHOWN, "B"), 1u);
    EXPECT_FALSE(build->getChildren()[1]->isHidden());
    EXPECT_TRUE(other->getChildren()[0]->isHidden());
    EXPECT_FALSE(other->getChildren()[0]->isActivated());
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_ACTIVATED, "C"), 1u);

    World.Level->addHistoryRecord(GHistoryRecord{EHA_REPAIR, SNameId("House"), SNameId("P1"), 0});
    World.Level->updateObjectives(false);
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_COMPLETED, "Build"), 1u);
    // The level emptied the group's history: the next group's B waits for a
    // build of its own.
    EXPECT_TRUE(World.Level->getHistory().empty());
    EXPECT_EQ(World.Log.count(GET_OBJECTIVE_GROUP_STARTED, "Other"), 1u);
    World.Level->updateObjectives(false);
    EXPECT_FALSE(other->isCompleted());
    World.Level->addHistoryRecord(GHistoryRecord{EHA_BUILD, SNameId("House"), SNameId("P2"), 0});
    World.Level->updateObjectives(false);
    EXPECT_TRUE(other->isCompleted());
    World.Log.clear();

    // The stage-complete group waits for the player; the user objective
    // stops the clock and, without compressing, finishes the stage.
    World.Level->updateObjectives(false);
    EXPECT_EQ(World.Log.count(GET_STAGE_COMPLETED), 0u);
    closeStage();
    EXPECT_TRUE(World.Level->isClockStopped());
    // Within that one update: the user objective, then the compressed one
    // on the finishing stage, the group and the stage complete, and the
    // next stage is prepared, which clears the finishing flag again.
    EXPECT_EQ(World.Log.types(),
              (std::vector<u32>{GET_NEXT_STAGE_REQUESTED,
                                GET_OBJECTIVE_COMPLETED,
                                GET_OBJECTIVE_COMPLETED,
                                GET_OBJECTIVE_GROUP_COMPLETED,
                                GET_STAGE_COMPLETED,
                                GET_STAGE_PREPARED,
                                GET_STAGE_READY}));
    const core::array<SNameId>& completed = World.Level->getCompletedObjectives();
    ASSERT_GE(completed.size(), 2u);
    EXPECT_EQ(completed[completed.size() - 2], SNameId("UserStageCompleteObjective"));
    EXPECT_EQ(completed[completed.size() - 1], SNameId("MajorCompressedObjectiveName"));
    EXPECT_FALSE(World.Level->isStageFinishing());
    EXPECT_EQ(World.Level->getStageResults().size(), 1u);
    EXPECT_EQ(World.Log.count(GET_LEVEL_COMPLETED), 0u);
    World.Log.clear();

    World.endSceneState("S2");
    EXPECT_EQ(World.Log.count(GET_STAGE_STARTED, "S2"), 1u);
    // Its stage was ready again, its flags were cleared when it began.
    EXPECT_FALSE(World.Level->isStageCompleted());
    EXPECT_FALSE(World.Level->isStageFinishing());
    World.Level->updateObjectives(false);
    World.Level->updateObjectives(false);
    EXPECT_EQ(World.Log.count(GET_LEVEL_COMPLETED), 0u);
    // On the last stage the user objective sends the stagecoach away; with
    // no destination the departure is over at once and the level completes.
    closeStage();
    World.Level->updateObjectives(false);
    EXPECT_TRUE(World.Level->isFinalDepartureDone());
    EXPECT_EQ(World.Log.count(GET_STAGE_COMPLETED, "S2"), 1u);
    EXPECT_EQ(World.Log.count(GET_LEVEL_COMPLETED), 1u);
    EXPECT_TRUE(Objective->isCompleted());
}

TEST(LevelRunOrderCompressTest, AnOfficeThatCompressesEndsTheLastStageOnce) {
    test::ObjectivesLevel world{"S1"};
    GMajorOfficeNode* office = test::addNamed<GMajorOfficeNode>(world.Level.get(), "Office");
    office->setLevel(world.Level.get());
    world.Level->setMainOffice(office);
    core::refptr<GLevelObjective> objective = readObjectives(
        "<Stage Name='S1' BuildingsGroup='Camp'><ObjectivesGroup Name='Only'><Objective Type='Workers' Value='0'/>"
        "</ObjectivesGroup></Stage>",
        world.Level.get());
    world.Level->setLevelObjective(objective.get());
    world.Level->startObjectives();
    world.endSceneState("S1");
    for (int i = 0; i < 3; ++i)
        world.Level->updateObjectives(false);
    EXPECT_EQ(world.Log.count(GET_LEVEL_COMPLETED), 0u);
    world.Log.clear();

    // The user objective gives the office its compressing task, which tells
    // the level at once; the level updates its objectives from inside that
    // update, and the stage and the level still complete once each.
    world.Level->setStageCompleted(true);
    world.Level->updateObjectives(false);
    EXPECT_EQ(office->getCondition(), GBC_BUSY);
    EXPECT_EQ(world.Log.count(GET_MAJOR_OFFICE_COMPRESSED), 1u);
    EXPECT_TRUE(world.Level->isFinalDepartureDone());
    world.Level->updateObjectives(false);
    EXPECT_EQ(world.Log.count(GET_OBJECTIVE_COMPLETED, "UserStageCompleteObjective"), 1u);
    EXPECT_EQ(world.Log.count(GET_OBJECTIVE_COMPLETED, "MajorCompressedObjectiveName"), 1u);
    EXPECT_EQ(world.Log.count(GET_OBJECTIVE_GROUP_COMPLETED), 1u);
    EXPECT_EQ(world.Log.count(GET_STAGE_COMPLETED, "S1"), 1u);
    EXPECT_EQ(world.Log.count(GET_LEVEL_COMPLETED), 1u);
    EXPECT_TRUE(objective->isCompleted());
}

struct SPauseCase {
    const char* Name;
    const char* Element;
    // The level's pause after the hint is shown and after it ended.
    bool PausedWhileShown;
    bool PausedAfter;
};

TEST(LevelPauseActionTest, APauseActionHoldsTheLevelAsItsValueSays) {
    const SPauseCase cases[] = {
        {"without a value: while the hint is shown", "<Action Type='GeneratePauseRequest'/>", true, false},
        {"true: once, when shown", "<Action Type='GeneratePauseRequest' Value='true'/>", true, true},
        {"false: once, when shown", "<Action Type='GeneratePauseRequest' Value='false'/>", false, false},
    };
    for (const SPauseCase& test : cases) {
        SCOPED_TRACE(test.Name);
        test::ObjectivesLevel world;
        core::refptr<GGeneratePauseRequestAction> action(new GGeneratePauseRequestAction());
        core::refptr<IXMLReader> reader = test::readerOnFirstElement(test.Element);
        action->readXml(*reader);
        action->setTarget(world.Level.get());
        EXPECT_EQ(world.Level->isPaused(), test.PausedWhileShown);
        EXPECT_EQ(world.Level->isModalPause(), test.PausedWhileShown);
        action->onHintFinished();
        EXPECT_EQ(world.Level->isPaused(), test.PausedAfter);
        EXPECT_EQ(world.Log.count(GET_PAUSE_REQUEST), test.PausedWhileShown == test.PausedAfter ? 1u : 2u);
    }
}

} // namespace
} // namespace qen
