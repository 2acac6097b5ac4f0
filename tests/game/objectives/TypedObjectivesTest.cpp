/*
 * Builds objectives from one-line XML elements, attaches them to a test level, and checks when
 * update() reports them reached and which values and texts they show. typedFrom() makes the
 * objective and record() the history entries it may count; a test then changes the level and calls
 * update() again, so the order of level changes and updates is what is being tested. update(false)
 * asks whether the goal is met, while update(true) forces completion. Objectives get the level as
 * a raw pointer, so each test declares the level first: locals are destroyed in reverse order, and
 * the objective lets go before the level dies.
 */
#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "game/objectives/GStageFlowObjectives.h"
#include "game/objectives/GTypedObjectives.h"

#include "ObjectivesTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using test::ObjectivesLevel;

// T needs a default constructor, readXml() and setLevel(). The attributes are read before the
// level is attached, so the objective is fully configured by the time a test first updates it.
template <class T>
core::refptr<T> typedFrom(const std::string& element, GGameLevelScene* level) {
    core::refptr<IXMLReader> reader = test::readerOnFirstElement(element);
    core::refptr<T> objective(new T());
    objective->readXml(*reader);
    objective->setLevel(level);
    return objective;
}

// With the amount left at 0 a record still counts as one action, but adds nothing to a sum of
// amounts.
GHistoryRecord record(s32 action, const char* type, const char* place, s32 amount = 0) {
    GHistoryRecord result;
    result.Action = action;
    result.BuildingType = SNameId(type);
    result.Place = SNameId(place);
    result.Amount = amount;
    return result;
}

// Without an office the count is 0 and the progress text still works. The residents are then
// changed directly on the office node, and the next update has to pick up the new number: 2 of 3
// is short, 3 of 3 is reached.
TEST(WorkersObjectiveTest, countsTheMainKindOfTheMainOffice) {
    ObjectivesLevel level;
    auto objective = typedFrom<GWorkersLevelObjective>("<Objective Value='3'/>", level.Level.get());
    EXPECT_FALSE(objective->update(false));
    EXPECT_EQ(objective->getCurrentValue(), 0);
    EXPECT_EQ(objective->getProgressText(), L"0/3");

    test::TestOfficeNode* office = level.addOffice();
    office->Residents = 2;
    EXPECT_FALSE(objective->update(false));
    EXPECT_EQ(objective->getProgressText(), L"2/3");
    office->Residents = 3;
    EXPECT_TRUE(objective->update(false));
    EXPECT_EQ(objective->getTargetValue(), 3);
}

// Comparing 0 workers with a target of 0 would succeed at once, so the first update shows that a
// missing office blocks completion by itself.
TEST(WorkersObjectiveTest, aTargetOfZeroCompletesOnlyWithAnOffice) {
    ObjectivesLevel level;
    auto objective = typedFrom<GWorkersLevelObjective>("<Objective Value='0'/>", level.Level.get());
    EXPECT_FALSE(objective->update(false));
    level.addOffice();
    EXPECT_TRUE(objective->update(false));
}

TEST(WorkersObjectiveTest, describesItselfThroughTheDictionary) {
    ASSERT_TRUE(registerContentServices());
    CDictionary* dictionary = getDictionary();
    ASSERT_NE(dictionary, nullptr);
    // The first #P becomes the target value and the second leaves nothing behind, giving "Hire 12
    // workers".
    dictionary->set("Obj_Workers", L"Hire #P workers#P");
    ObjectivesLevel level;
    auto objective = typedFrom<GWorkersLevelObjective>("<Objective Value='12'/>", level.Level.get());
    EXPECT_EQ(objective->getDescription(), L"Hire 12 workers");
}

// A target of -3 is raised to 1. Four cakes don't count towards pies, and two pies show as 1/1
// because the progress is capped at the target. Once reached, the objective survives the clearing
// of the history, and its completion event is sent a single time although update() returns true
// twice.
TEST(CraftItemObjectiveTest, needsAtLeastOneItemAndStaysReached) {
    ObjectivesLevel level;
    auto objective =
        typedFrom<GCraftItemObjective>("<Objective CollectedName='Pie' Value='-3' InfoStr='Bake'/>", level.Level.get());
    EXPECT_EQ(objective->getTargetValue(), 1);
    EXPECT_EQ(objective->getDescription(), L"Bake");
    EXPECT_FALSE(objective->update(false));
    level.Level->addCraftedItem(SNameId("Cake"), 4);
    EXPECT_FALSE(objective->update(false));
    level.Level->addCraftedItem(SNameId("Pie"), 2);
    EXPECT_EQ(objective->getProgressText(), L"1/1");
    EXPECT_TRUE(objective->update(false));
    level.Level->clearGroupHistory();
    EXPECT_TRUE(objective->update(false));
    EXPECT_EQ(level.Log.count(GET_OBJECTIVE_COMPLETED), 1u);
}

// Value compares the number of matching records, Amount the sum of their amounts. The three builds
// add up to 100 + 200 + 400 = 700, so 500 is reached and 701 is not. Building types are split at
// semicolons and their surrounding spaces ignored. An unknown action matches nothing, which is
// enough only when no target is given.
TEST(HistoryObjectiveTest, countsTheMatchingRecords) {
    struct SCase {
        const char* attributes;
        bool reached;
        s32 current;
    } cases[] = {
        {"Action='Build' Value='2'", true, 3},
        {"Action='Build' Value='4'", false, 3},
        {"Action='Build' Value='2' BuildingTypes='Mill'", false, 1},
        {"Action='Build' Value='2' BuildingTypes=' Mill ; House'", true, 3},
        {"Action='Build' Value='1' PlaceNames='P2'", true, 1},
        {"Action='Repair' Value='1'", true, 1},
        {"Action='Build' Amount='500'", true, 700},
        {"Action='Build' Amount='701'", false, 700},
        {"Action='Fly' Value='1'", false, 0},
        {"Action='Fly'", true, 0},
    };
    ObjectivesLevel level;
    level.Level->addHistoryRecord(record(EHA_BUILD, "House", "P1", 100));
    level.Level->addHistoryRecord(record(EHA_BUILD, "House", "P2", 200));
    level.Level->addHistoryRecord(record(EHA_REPAIR, "House", "P1", 50));
    level.Level->addHistoryRecord(record(EHA_BUILD, "Mill", "P3", 400));
    // A new objective for each row keeps a reached state from leaking into the next one; the
    // attributes are printed to identify a failing row.
    for (const SCase& c : cases) {
        auto objective = typedFrom<GTypedHistoryActionsCountLevelObjective>(
            std::string("<Objective ") + c.attributes + "/>", level.Level.get());
        EXPECT_EQ(objective->update(false), c.reached) << c.attributes;
        EXPECT_EQ(objective->getCurrentValue(), c.current) << c.attributes;
    }
}

// When both Amount and Value are given, the sum decides: the target is 500, not 1, and the current
// value is 1250, not one record.
TEST(HistoryObjectiveTest, progressGroupsTheThousandsOfTheSum) {
    ObjectivesLevel level;
    level.Level->addHistoryRecord(record(EHA_TAKE_ON_ROAD_MATERIALS, "Rock", "R1", 1250));
    auto objective = typedFrom<GTypedHistoryActionsCountLevelObjective>(
        "<Objective Action='TakeOnRoadMaterials' Amount='500' Value='1'/>", level.Level.get());
    EXPECT_EQ(objective->getProgressText(), L"1,250/500");
    EXPECT_EQ(objective->getCurrentValue(), 1250);
    EXPECT_EQ(objective->getTargetValue(), 500);
    EXPECT_TRUE(objective->update(false));
}

TEST(HistoryObjectiveTest, theDictionaryMayNameAnotherGroupingCharacter) {
    ASSERT_TRUE(registerContentServices());
    CDictionary* dictionary = getDictionary();
    ASSERT_NE(dictionary, nullptr);
    ObjectivesLevel level;
    // The large amount is a decoy: the objective has a Value and no Amount, so this record counts
    // as 1, and with the 1499 added below the total is 1500.
    level.Level->addHistoryRecord(record(EHA_BUILD, "House", "P1", 1234567));
    auto objective = typedFrom<GTypedHistoryActionsCountLevelObjective>("<Objective Action='Build' Value='1000'/>",
                                                                        level.Level.get());
    for (s32 i = 0; i < 1499; ++i)
        level.Level->addHistoryRecord(record(EHA_BUILD, "House", "P1"));
    // The delimiter is looked up whenever the text is made, so the same objective follows the
    // change. It applies to the current value, while the target stays "1000". Setting the comma
    // last leaves the dictionary with the grouping the previous test expects.
    dictionary->set("ThousandsDelimiter", L".");
    EXPECT_EQ(objective->getProgressText(), L"1.500/1000");
    dictionary->set("ThousandsDelimiter", L",");
    EXPECT_EQ(objective->getProgressText(), L"1,500/1000");
}

// Reaching the count doesn't complete this objective; it sends one tutorial request, which a
// second update must not repeat, and then holds until the level reports the tutorial finished.
TEST(HistoryObjectiveTest, withTutorialAsksOnceThenWaitsForTheTutorial) {
    ObjectivesLevel level;
    auto objective = typedFrom<GTypedHistoryActionsCountWithTutorialObjective>(
        "<Objective Action='Build' Value='1' CompleteTutorial='Mill.xml'/>", level.Level.get());
    EXPECT_EQ(objective->getKindId(), SNameId("TypedHistoryActionsCountWithTutorial"));
    EXPECT_FALSE(objective->update(false));
    EXPECT_EQ(level.Log.count(GET_OBJECTIVE_TUTORIAL_REQUEST), 0u);
    level.Level->addHistoryRecord(record(EHA_BUILD, "Mill", "P1"));
    EXPECT_FALSE(objective->update(false));
    EXPECT_FALSE(objective->update(false));
    EXPECT_EQ(level.Log.count(GET_OBJECTIVE_TUTORIAL_REQUEST), 1u);
    level.Level->setTutorialFinished(true);
    EXPECT_TRUE(objective->update(false));

    // One build of five is recorded, so the count is unmet; forcing completes the objective anyway
    // and skips the tutorial request.
    auto forced = typedFrom<GTypedHistoryActionsCountWithTutorialObjective>(
        "<Objective Action='Build' Value='5' CompleteTutorial='Mill.xml'/>", level.Level.get());
    EXPECT_TRUE(forced->update(true));
    EXPECT_FALSE(forced->isTutorialRequested());
}

TEST(StageFlowObjectivesTest, eachWaitsForItsFlagOfTheLevel) {
    ObjectivesLevel level;
    auto phantom = typedFrom<GFirstPhantomObjective>("<Objective/>", level.Level.get());
    auto compressed = typedFrom<GMajorCompressedObjective>("<Objective/>", level.Level.get());
    auto leave = typedFrom<GLeaveDilizhansObjective>("<Objective/>", level.Level.get());
    EXPECT_FALSE(phantom->update(false));
    EXPECT_FALSE(compressed->update(false));
    EXPECT_FALSE(leave->update(false));
    level.Level->setStageReady(true);
    level.Level->setStageFinishing(true);
    level.Level->setStagecoachLeft(true);
    EXPECT_TRUE(phantom->update(false));
    EXPECT_TRUE(compressed->update(false));
    EXPECT_TRUE(leave->update(false));
}

// Three conditions must hold in the same update: stage completed, residents home, office not
// upgrading. Each failing update leaves one of them unmet, and the getters tell what that last
// update found, so they are read after it.
TEST(StageFlowObjectivesTest, userStageCompleteWaitsForEveryResidentAndTheOffice) {
    ObjectivesLevel level;
    test::TestOfficeNode* office = level.addOffice();
    auto objective = typedFrom<GUserStageCompleteObjective>("<Objective/>", level.Level.get());
    office->AllHome = false;
    level.Level->setStageCompletedFlag(true);
    EXPECT_FALSE(objective->update(false));
    EXPECT_TRUE(objective->wasStageCompleted());
    EXPECT_FALSE(objective->wereResidentsHome());
    office->AllHome = true;
    level.Level->setOfficeUpgrading(true);
    EXPECT_FALSE(objective->update(false));
    EXPECT_FALSE(objective->wasOfficeIdle());
    level.Level->setOfficeUpgrading(false);
    EXPECT_TRUE(objective->update(false));
}

} // namespace
} // namespace qen
