/*
 * Checks how a building node answers for its condition, costs, workers, arrival points and work
 * times. The fixture keeps one mill record that is both the "Mill" template and the configuration
 * of the building in the level, so a test can change the record after open() and the building sees
 * the change. Most tests call open() first, then set a condition, free workers or stock, and read
 * back the state log of the building or its icon. The tests for worker rounding and for record
 * ownership build bare nodes instead, and the last test loads the level without the mill record.
 */
#include "game/buildings/GBuildingNode.h"

#include "game/app/GObjectsConfiguration.h"
#include "game/level/events/GameEvents.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::amounts;
using test::marker;
using test::nameOf;

const SNameId kMill("Mill");
const SNameId kMill2("Mill2");

// The mill of level 1 that upgrades to "Mill2", with the costs and workers
// of every work: build 5 gold and 2 workers, repair 1 stone and 1 worker,
// fire 2 food and 3 workers, capture 1 gold and 1 worker.
class BuildingNodeTest : public testing::Test, public test::BuildingLevelFixture {
protected:
    BuildingNodeTest() {
        // The fixture, the template map and later the building share this one record. Editing mill
        // in a test therefore reaches the building without another setConfiguration call.
        mill = makeRecord(kMill, 1);
        mill->NextLevelName = kMill2;
        Objects->BuildingTemplates[kMill] = mill;
        Objects->BuildingTemplates[kMill2] = makeRecord(kMill2, 2);
    }

    // Makes a new record on each call, so raising a value in one record leaves the others alone.
    // Both levels of the mill get the same costs and workers.
    static core::refptr<GBuildingConfiguration> makeRecord(SNameId name, s32 level) {
        core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
        record->Kind = GBK_PRODUCE;
        record->Name = name;
        record->Level = level;
        record->Build.Costs = amounts({{Gold, 5}});
        record->Build.Workers = 2;
        record->Repair.Costs = amounts({{Stone, 1}});
        record->Repair.Workers = 1;
        record->PutOutFire.Costs = amounts({{Food, 2}});
        record->PutOutFire.Workers = 3;
        record->Capture.Costs = amounts({{Gold, 1}});
        record->Capture.Workers = 1;
        return record;
    }

    // Opens the road level with the mill's markers and its configuration.
    void open(const std::string& markers = marker("185;60;0")) {
        // ASSERT_TRUE returns from open() alone when it fails; the calling test goes on. It also
        // needs this function to return void.
        ASSERT_TRUE(openLevel(markers));
        // The level file gives the building the template "House", so the mill record has to be set
        // by hand after loading.
        Mill->setConfiguration(mill.get());
        // The stock covers each single work: 10 gold for the 5 of a build, and exactly the 1 stone
        // of a repair and the 2 food of a fire.
        Level->addStock(amounts({{Gold, 10}, {Stone, 1}, {Food, 2}}));
    }

    core::refptr<GBuildingConfiguration> mill;
};

// One worker offset and the count each of the four works should then ask for.
struct SWorkerRoundingCase {
    const char* name;
    bool withLevelConfiguration;
    f32 workersCostA;
    s32 workers;
    s32 expected;
};

// The expected count is the record's workers minus the rounded offset, but at least 1. With 3
// workers, 2.5 rounds to 3 and gives 0, raised to 1; 1.4 rounds to 1 and gives 2; -1.6 rounds to
// -2 and gives 5.
TEST_F(BuildingNodeTest, WorkersOfEveryActionLoseTheRoundedOffsetButStayAtLeastOne) {
    const SWorkerRoundingCase cases[] = {
        {"2.5 rounds to 3, raised to 1", true, 2.5f, 3, 1},
        {"1.4 rounds to 1", true, 1.4f, 3, 2},
        {"no offset", true, 0.f, 3, 3},
        {"a negative offset adds", true, -1.6f, 3, 5},
        {"without a level configuration", false, 2.5f, 3, 3},
    };
    for (const SWorkerRoundingCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::refptr<GGameLevelScene> level(new GGameLevelScene());
        core::refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
        configuration->ModifierValues.WorkersCostA = c.workersCostA;
        level->setObjectsConfiguration(Objects.get());
        // The offset lives in the level configuration. When that is not attached, 2.5 has no
        // effect and the 3 workers stay.
        if (c.withLevelConfiguration)
            level->setLevelConfiguration(configuration.get());
        core::refptr<GBuildingNode> building(new GBuildingNode());
        building->setLevel(level.get());
        core::refptr<GBuildingConfiguration> record = makeRecord(kMill, 1);
        record->Build.Workers = record->Repair.Workers = record->PutOutFire.Workers = record->Capture.Workers =
            c.workers;
        building->setConfiguration(record.get());
        EXPECT_EQ(building->buildWorkers(), c.expected);
        EXPECT_EQ(building->repairWorkers(), c.expected);
        EXPECT_EQ(building->putOutFireWorkers(), c.expected);
        EXPECT_EQ(building->captureWorkers(), c.expected);
    }
}

// What one condition should play, show and demand. The demand counts workers as an amount under
// Worker1, beside the resources.
struct SConditionCase {
    GBuildingCondition condition;
    const char* playedState; // "" for none
    const char* iconState;   // "" for a hidden icon
    GResourceAmounts demand;
};

TEST_F(BuildingNodeTest, EveryConditionPlaysItsLookShowsItsIconAndOffersItsWork) {
    open();
    // An unreachable building hides its icon, which would spoil the visibility checks below.
    ASSERT_TRUE(Mill->isReachable());
    const SConditionCase cases[] = {
        {GBC_FOREIGN, "Foreign", "Foreign", amounts({{Gold, 1}, {Worker1, 1}})},
        {GBC_NORMAL, "Repaired", "Upgrade", amounts({{Gold, 5}, {Worker1, 2}})},
        {GBC_BROKEN, "Broken", "Broken", amounts({{Stone, 1}, {Worker1, 1}})},
        {GBC_ON_FIRE, "Fire", "Fire", amounts({{Food, 2}, {Worker1, 3}})},
        {GBC_BUSY, "", "", amounts({})},
    };
    for (const SConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        // Both logs hold entries from opening the level and from the previous case, so they are
        // emptied before the condition changes.
        Mill->states.clear();
        Mill->icon()->states.clear();
        Mill->setCondition(c.condition);
        EXPECT_EQ(Mill->getCondition(), c.condition);
        // An empty string has to become an empty log. A log with one empty entry would not equal
        // that of a building that played nothing.
        const test::StateLog played = *c.playedState ? test::StateLog{c.playedState} : test::StateLog{};
        EXPECT_EQ(Mill->states, played);
        // The level can afford every work: the icon is enabled, even when
        // hidden while busy.
        ASSERT_FALSE(Mill->icon()->states.empty());
        EXPECT_EQ(Mill->icon()->states.front(), "Enabled");
        EXPECT_EQ(Mill->getBuildStateIcon()->isVisible(), *c.iconState != '\0');
        if (*c.iconState) {
            EXPECT_EQ(nameOf(Mill->getShownIconState()), c.iconState);
        }
        EXPECT_EQ(test::entries(Mill->currentWorkCosts()), test::entries(c.demand));
    }
}

TEST_F(BuildingNodeTest, IconTurnsDisabledWhenTheLevelLacksResourcesOrWorkers) {
    open();
    Mill->setCondition(GBC_NORMAL);
    EXPECT_EQ(Mill->icon()->states.back(), "Upgrade");
    // Setting the condition is not repeated here: updateBuildStateIcon() alone has to notice that
    // one free worker is too few.
    Office->FreeWorkers = 1; // the upgrade needs two
    Mill->icon()->states.clear();
    Mill->updateBuildStateIcon();
    // The same state is not entered again.
    EXPECT_EQ(Mill->icon()->states, test::StateLog{"Disabled"});
    Office->FreeWorkers = 5;
    // With the workers back at five, gold becomes the shortage: 10 minus 6 leaves 4, one less than
    // the upgrade costs.
    Level->spendStock(amounts({{Gold, 6}}));
    Mill->updateBuildStateIcon();
    EXPECT_EQ(Mill->icon()->states.back(), "Disabled");
}

TEST_F(BuildingNodeTest, ANormalBuildingWithoutUpgradeShowsBuildAndHoversAsDeficit) {
    open();
    // Clearing the name on the shared record takes the upgrade away from the building already in
    // the level.
    mill->NextLevelName = SNameId();
    Mill->setCondition(GBC_NORMAL);
    EXPECT_EQ(Mill->icon()->states.back(), "Build");
    // The icon enters "Enabled" before its look, so it is the last entry but one.
    EXPECT_EQ(Mill->icon()->states[Mill->icon()->states.size() - 2], "Enabled");
    EXPECT_TRUE(Mill->currentWorkCosts().empty());
    Mill->setHovered(true);
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "DeficitHover");
}

TEST_F(BuildingNodeTest, HoverStateFollowsTheConditionAndWhatTheLevelCanAfford) {
    open();
    Mill->setHovered(true);
    Mill->setCondition(GBC_NORMAL);
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "NormalHover");
    Mill->setCondition(GBC_ON_FIRE); // three workers free, two food in stock
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "NormalHover");
    // Putting out the fire needs three workers. The hover state changes without a new setCondition
    // call, so it depends on the workers free at the time of asking.
    Office->FreeWorkers = 2;
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "DeficitHover");
    Mill->setCondition(GBC_BUSY);
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "NormalKillHover");
    // Pausing gives an empty hover state although the pointer is still over the building.
    Level->setPaused(true);
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "");
    Level->setPaused(false);
    Mill->setHovered(false);
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "");
}

// Cells are 32 units wide from (64, 32) and the road fills the first row, y 32 to 64. From the
// office at (70, 40), the marker at x 120 is in the second road cell and the one at x 185 in the
// fourth. The marker at (100, 85) falls in the second row, off the road, so it cannot be chosen.
TEST_F(BuildingNodeTest, TheNearestArrivalPointIsChosenAndAnUnreachableBuildingHidesItsIcon) {
    open(marker("185;60;0") + marker("120;50;0") + marker("100;85;0"));
    EXPECT_TRUE(Mill->isReachable());
    EXPECT_EQ(Mill->getChosenArrivalPoint(), core::vector2df(120.f, 50.f));

    // Each open() loads a new level and replaces Mill, so nothing carries over from the markers
    // before.
    open(marker("100;85;0")); // off the road, in another cell
    EXPECT_FALSE(Mill->isReachable());
    Mill->setCondition(GBC_NORMAL);
    EXPECT_FALSE(Mill->getBuildStateIcon()->isVisible());
    Mill->setHovered(true);
    EXPECT_EQ(nameOf(Mill->hoverStateId()), "DisableHover");

    open(marker("75;45;0")); // the office's own cell
    EXPECT_TRUE(Mill->isReachable());
    EXPECT_EQ(Mill->getChosenArrivalPoint(), core::vector2df(75.f, 45.f));
}

// The limit itself is kept apart: 185 and 187 are 2 units apart and merge, while 185 and 188 are
// exactly 3 apart and stay two points.
TEST_F(BuildingNodeTest, ArrivalMarkersCloserThanThreeUnitsCountAsOne) {
    struct SCase {
        const char* second;
        u32 points;
    };
    for (const SCase& c : {SCase{"187;60;0", 1u}, SCase{"188;60;0", 2u}}) {
        SCOPED_TRACE(c.second);
        open(marker("185;60;0") + marker(c.second));
        EXPECT_EQ(Mill->getArrivalPoints().size(), c.points);
    }
}

TEST_F(BuildingNodeTest, ConfigurationChangesKeepThePreviousRecordAndReleaseTheOneBefore) {
    core::refptr<GBuildingNode> building(new GBuildingNode());
    ASSERT_NE(building->getConfiguration(), nullptr); // the default record
    core::refptr<GBuildingConfiguration> first = makeRecord(kMill, 1);
    core::refptr<GBuildingConfiguration> second = makeRecord(kMill2, 2);
    building->setConfiguration(first.get());
    building->setConfiguration(second.get());
    // Had null been accepted, second would have moved to the previous place and first would have
    // been released, which the checks below would show.
    building->setConfiguration(nullptr); // ignored
    EXPECT_EQ(building->getConfiguration(), second.get());
    EXPECT_EQ(building->getPreviousConfiguration(), first.get());
    // One reference belongs to the local variable and one to the building, which holds first as
    // the previous record and second as the current one.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(second->getReferenceCount(), 2);
}

TEST_F(BuildingNodeTest, WorkStepTimesComeFromTheWorkStatesOfTheWorkerKind) {
    open();
    mill->WorkerWorkStates = "Build";
    // This is a reference into the configuration's map, so the later assignments to times change
    // what the building reads.
    SWorkStateTimes& times = Objects->WorkerActions[Worker1]["Build"];
    times.AnimTime = test::ints({1000, 800});
    times.ActionTime = test::ints({300, 300, 300, 300});
    // Three action times fit into the first animation: 1000/3 + 800/3.
    EXPECT_EQ(Mill->totalWorkTime(3), 599);
    EXPECT_EQ(Mill->workStepCount(), 4);
    // Valid steps run from 0 to 3; an index on either side gives 0 instead of reading outside the
    // array.
    EXPECT_EQ(Mill->workStepTime(5), 0);
    EXPECT_EQ(Mill->workStepTime(-1), 0);

    times.AnimTime = test::ints({400, 700});
    // An index outside the animations, below or above, yields the last time, 700. The total
    // further down differs: it fills up with the first time.
    EXPECT_EQ(Mill->workAnimTime(-1), 700);
    EXPECT_EQ(Mill->workAnimTime(99), 700);
    EXPECT_EQ(Mill->workAnimTime(0), 400);
    // Only one action fits into 400: no split; beyond the animations the
    // first one repeats.
    times.ActionTime = test::ints({200, 300});
    // The actions end at 200 and 500, and just the first lies within 400. Four steps then take 400
    // + 700 + 400 + 400, which is 1900.
    EXPECT_EQ(Mill->totalWorkTime(4), 400 + 700 + 2 * 400);

    mill->WorkerWorkStates = "Dig"; // no record
    EXPECT_EQ(Mill->workStepCount(), 0);
    EXPECT_EQ(Mill->workAnimTime(0), 0);
    EXPECT_EQ(Mill->totalWorkTime(7), 0);
}

// Applying the level's configuration gives every place the type of its
// template: without it the office would not know it is one and the
// stagecoach's hero would wait at the landing for a turn that never comes.
TEST_F(BuildingNodeTest, ThePlacesTakeTheTypeOfTheirTemplateWithTheLevelsConfiguration) {
    core::refptr<GBuildingConfiguration> house = makeRecord(SNameId("House"), 1);
    house->Kind = GBK_MAJOR_OFFICE;
    Objects->BuildingTemplates[SNameId("House")] = house;
    // openLevel() is called directly because open() would set the mill record over the template's.
    // The level file names "House" for the building too, so that record must arrive through the
    // level's configuration.
    ASSERT_TRUE(openLevel(marker("185;60;0")));
    EXPECT_EQ(Mill->getConfiguration(), house.get());
}

} // namespace
} // namespace qen
