/*
 * Checks two questions that building highlights depend on: whether repairing a building would
 * supply something missing, and whether the stock pays for work on a road location. The first
 * needs only a configuration record and a condition, while the second also needs a level with its
 * office, worker name and stock.
 */
#include "game/buildings/GOnRoadLocationNode.h"

#include "game/app/GLevelConfiguration.h"
#include "game/app/GameNameConstants.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using namespace GameNameConstants;
using core::refptr;

// A broken or burning building is a source of what its random resource
// gives once it is repaired; a zero range gives nothing.
TEST(BuildingHighlight, ARepairSuppliesTheMissingResourcesOfItsRandomRange) {
    struct SCase {
        const char* name;
        GBuildingCondition condition;
        s32 stoneMax;
        bool supplies;
    };
    // The condition and the range must both fit: a working building supplies nothing despite its
    // stone range, and a broken one nothing when that range is zero.
    const SCase cases[] = {
        {"broken", GBC_BROKEN, 2, true},
        {"on fire", GBC_ON_FIRE, 2, true},
        {"working", GBC_NORMAL, 2, false},
        {"broken, nothing random", GBC_BROKEN, 0, false},
    };
    GResourceAmounts missing = test::amounts({{Stone, 1}});
    for (const SCase& row : cases) {
        refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
        record->RandomResource.StoneRange.Max = row.stoneMax;
        record->RandomResource.GoldRange.Max = 3; // gold is not missing
        refptr<test::TestBuilding> building(new test::TestBuilding());
        building->setConfiguration(record.get());
        building->setCondition(row.condition);
        EXPECT_EQ(building->repairSuppliesAny(missing), row.supplies) << row.name;
        // Holds even in the rows that supply stone, so the two answers must stay independent here.
        EXPECT_FALSE(building->isHighlightAble()) << row.name;
    }
}

TEST(BuildingHighlight, AnOnRoadLocationLightsUpAsAbleWhenTheStockPaysItsWork) {
    refptr<GGameLevelScene> level(new GGameLevelScene());
    refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->WorkersName = Worker1;
    level->setLevelConfiguration(configuration.get());
    refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    record->Kind = GBK_ON_ROAD;
    record->Build.Costs = test::amounts({{Gold, 4}});
    record->BuildWorkerName = Worker1;
    refptr<test::TestOffice> office(new test::TestOffice());
    level->setMainOffice(office.get());
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    location->setConfiguration(record.get());
    // Asked before setLevel, to show that a location without a level answers false.
    EXPECT_FALSE(location->isHighlightAble()) << "outside a level nothing is affordable";
    location->setLevel(level.get());
    EXPECT_FALSE(location->isWorkAffordable());
    // Gold is the only thing changed between the two answers, and 4 is exactly the cost.
    level->addStockAmount(Gold, 4);
    EXPECT_TRUE(location->isWorkAffordable());
    EXPECT_TRUE(location->isHighlightAble());

    CProperties properties;
    properties.setStringW("FirstTutorialFileName", L"first.xml");
    location->readProperties(properties);
    EXPECT_TRUE(location->isFirstTutorialPending());
    // Detaches the location and the office from the level before the local references let go of
    // them.
    location->setLevel(nullptr);
    level->setMainOffice(nullptr);
}

} // namespace
} // namespace qen
