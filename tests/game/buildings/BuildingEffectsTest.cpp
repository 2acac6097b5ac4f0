/*
 * Checks what a building reports or shows in three situations: whether its repair would supply
 * missing resources, whether work on a road location can be paid for, and whether a fight puts up
 * its cloud. Each test builds its own configuration records and sets them on the node before
 * asking anything. The road test adds a level with an office and a stock, and the fight test a
 * scene manager holding the cloud template.
 */
#include "game/buildings/GOnRoadLocationNode.h"

#include "game/app/GLevelConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using namespace GameNameConstants;
using core::refptr;

// A broken or burning building is a source of what its random resource
// gives once it is repaired; a zero range gives nothing.
TEST(BuildingEffects, ARepairSuppliesTheMissingResourcesOfItsRandomRange) {
    struct SCase {
        const char* name;
        GBuildingCondition condition;
        s32 stoneMax;
        bool supplies;
    };
    const SCase cases[] = {
        {"broken", GBC_BROKEN, 2, true},
        {"on fire", GBC_ON_FIRE, 2, true},
        {"working", GBC_NORMAL, 2, false},
        {"broken, nothing random", GBC_BROKEN, 0, false},
    };
    // Only stone is missing, so the gold range set in each row must not count; the last row, with
    // gold alone on offer, proves it.
    GResourceAmounts missing = test::amounts({{Stone, 1}});
    for (const SCase& row : cases) {
        refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
        record->RandomResource.StoneRange.Max = row.stoneMax;
        record->RandomResource.GoldRange.Max = 3; // gold is not missing
        refptr<test::TestBuilding> building(new test::TestBuilding());
        building->setConfiguration(record.get());
        building->setCondition(row.condition);
        EXPECT_EQ(building->repairSuppliesAny(missing), row.supplies) << row.name;
        // Supplying a missing resource does not by itself make a building able to light up: false
        // is expected in all four rows.
        EXPECT_FALSE(building->isHighlightAble()) << row.name;
    }
}

TEST(BuildingEffects, AnOnRoadLocationLightsUpAsAbleWhenTheStockPaysItsWork) {
    refptr<GGameLevelScene> level(new GGameLevelScene());
    refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    configuration->WorkersName = Worker1;
    level->setLevelConfiguration(configuration.get());
    refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    record->Kind = GBK_ON_ROAD;
    record->Build.Costs = test::amounts({{Gold, 4}});
    // The worker asked for is the one the level names, and the office is set below, which leaves
    // gold as the only thing lacking.
    record->BuildWorkerName = Worker1;
    refptr<test::TestOffice> office(new test::TestOffice());
    level->setMainOffice(office.get());
    refptr<GOnRoadLocationNode> location(new GOnRoadLocationNode());
    location->setConfiguration(record.get());
    EXPECT_FALSE(location->isHighlightAble()) << "outside a level nothing is affordable";
    location->setLevel(level.get());
    EXPECT_FALSE(location->isWorkAffordable());
    // Adds exactly the cost of 4, so a stock equal to the price is enough.
    level->addStockAmount(Gold, 4);
    EXPECT_TRUE(location->isWorkAffordable());
    EXPECT_TRUE(location->isHighlightAble());

    CProperties properties;
    properties.setStringW("FirstTutorialFileName", L"first.xml");
    location->readProperties(properties);
    EXPECT_TRUE(location->isFirstTutorialPending());
    // The links between location, level and office are cut before the local references release
    // their objects.
    location->setLevel(nullptr);
    level->setMainOffice(nullptr);
}

// A fight at a building shows one cloud halfway between the fighter and the
// point it looks at, in front of both, with its shadow behind them; it
// goes when the workers are released.
TEST(BuildingEffects, AFightShowsOneCloudOverTheFighters) {
    refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    BaseNode* cloud = test::addNamed<BaseNode>(templates.get(), "FightCloud");
    cloud->setBounds(core::vector3df(20.f, 10.f, 0.f));
    test::addNamed<BaseNode>(cloud, "Under");
    // Called once the template and its "Under" child are both attached.
    templates->onLoaded();
    refptr<SceneManager> manager(new SceneManager());
    manager->setTemplateCollection(templates.get());

    struct SCase {
        const char* states;
        bool fightCloud;
        bool shown;
    };
    // The cloud needs both the "Fight" work state and the configuration's flag; the second and
    // third rows each lack one of them.
    const SCase cases[] = {{"Fight", true, true}, {"Fight", false, false}, {"Dig", true, false}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.states);
        refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
        record->WorkerWorkStates = row.states;
        record->FightCloud = row.fightCloud;
        refptr<test::TestBuilding> building(new test::TestBuilding(SContentKey(), nullptr, manager.get()));
        building->setConfiguration(record.get());
        building->setPosition(core::vector3df(100.f, 50.f, 5.f));
        test::addNamed<BaseNode>(building.get(), "WorkerLookPosition")->setPosition(core::vector3df(80.f, 60.f, 0.f));
        // Binds the look marker but does not convert it, so its 80, 60 is used as it stands, in
        // the same space as the worker's position.
        building->bindAnchors();
        test::StateLog log;
        refptr<test::TestWorker> worker(new test::TestWorker(Worker1, &log));
        worker->setPosition(core::vector3df(60.f, 40.f, 8.f));
        // The worker is announced, then arrives, and only then are the animations started.
        building->addIncomingWorker(worker.get());
        building->onWorkerArrived(worker.get());
        building->startWorkerAnimations(false);
        // Started a second time on purpose, so that a duplicate cloud would show up in the count
        // below.
        building->startWorkerAnimations(false);
        int clouds = 0;
        for (BaseNode* child : building->getChildren())
            clouds += child->getName() == SNameId("FightCloud") ? 1 : 0;
        EXPECT_EQ(clouds, row.shown ? 1 : 0) << "one cloud however often the fight restarts";
        if (!row.shown)
            continue;
        BaseNode* shown = building->getFightCloud();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isTransient());
        EXPECT_TRUE(shown->isVisible());
        // The midpoint of (60, 40) and (80, 60) is (70, 50). Less the building's (100, 50) that is
        // (-30, 0), and less half the cloud's 20 by 10 size it is (-40, -5). The depth is the
        // worker's 8 - 5 = 3 plus 100.
        EXPECT_EQ(shown->getPosition(), core::vector3df(-40.f, -5.f, 103.f));
        // Relative to the cloud's 103 this is -97, behind the worker's 3.
        EXPECT_EQ(shown->findChildByName(SNameId("Under"), 1)->getPosition().z, -200.f);
        building->releaseWorkers(false);
    }
}

} // namespace
} // namespace qen
