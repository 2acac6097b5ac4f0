/*
 * Checks how a building produces pickups over time, drops them on its spawn spline and shows its
 * produce plate. The fixture fixes the period at 1000 ms and the yield at 10 gold, and tests
 * advance the clock by calling tick() in steps of 50 ms. Pickups are prepared at half time, move
 * from the pending to the dropped list in waves, and hold back the next cycle until their work
 * state is completed. The later tests call createDrop() and spawnRandomResource() directly, which
 * place a pickup without waiting for a cycle.
 */
#include "game/buildings/GBuildingNode.h"

#include "game/app/GGlobalConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/nodes/GSplineNode.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::amounts;
using test::marker;
using test::StateLog;

const SNameId kMill("Mill");

std::string spawnSpline() {
    return test::node("GSplineNode", "SpawnSpline", "<string Name=\"Vertices\" Value=\"0;0,100;0\" />");
}

// A mill of level 1 that produces 10 gold every second in four pickups,
// dropped in `drops` shares; the pickups are "OnRoadGold" objects.
class BuildingProductionTest : public testing::Test, public test::BuildingLevelFixture {
protected:
    BuildingProductionTest() {
        mill = core::refptr<GBuildingConfiguration>(new GBuildingConfiguration());
        mill->Kind = GBK_PRODUCE;
        mill->Name = kMill;
        mill->Level = 1;
        // Equal ends of a range leave nothing to chance, so the period and the gold can be checked
        // exactly.
        mill->RandomResource.TimeRange = {1000, 1000};
        mill->RandomResource.GoldRange = {10, 10};
        mill->ContainerCount = 4;
        mill->DropCount = 2;
        Objects->BuildingTemplates[kMill] = mill;
        // Gold pickups need a configuration under this name; without one they are not made, as the
        // stone test below shows.
        Objects->BuildingTemplates[SNameId("OnRoadGold")] =
            core::refptr<GBuildingConfiguration>(new GBuildingConfiguration());
        // A fixed seed makes the random choices repeat from run to run.
        test::seededRandom(7);
    }

    // Loads a fresh level around the shared record. Changes to mill that a cycle depends on are
    // made before this call. The checks at the end make sure production can start: the building is
    // normal, reachable and has its period of 1000 ms, or 20 ticks.
    void open() {
        ASSERT_TRUE(openLevel(marker("185;60;0") + spawnSpline()));
        ASSERT_NE(Mill->getSpawnSpline(), nullptr);
        Mill->setConfiguration(mill.get());
        Mill->setCondition(GBC_NORMAL);
        ASSERT_TRUE(Mill->isReachable());
        ASSERT_EQ(Mill->getProductionPeriod(), 1000);
    }

    // Ticks the mill by 50 ms.
    void tick(int count) {
        for (int i = 0; i < count; ++i)
            Mill->update(50);
    }

    // Lists the gold of each dropped pickup in the order of the dropped list, which shows both the
    // size of a wave and how the yield was split.
    std::vector<s32> droppedGold() const {
        std::vector<s32> result;
        for (const core::refptr<GBuildingNode>& pickup : Mill->getDroppedPickups())
            result.push_back(pickup->getResourceAmounts().findOrEmpty(Gold));
        return result;
    }

    core::refptr<GBuildingConfiguration> mill;
};

TEST_F(BuildingProductionTest, ACyclePreparesAtHalfTimeDropsInTwoWavesAndWaitsForThePickups) {
    open();
    Mill->states.clear();
    // Nine ticks make 450 ms, one step short of half the period.
    tick(9);
    EXPECT_TRUE(Mill->isProducing());
    EXPECT_TRUE(Mill->getPendingPickups().empty());
    tick(1); // half time
    EXPECT_EQ(Mill->getPendingPickups().size(), 4u);
    EXPECT_EQ(Mill->getDropPositions().size(), 4u);
    tick(10); // full time: the first share
    // Ten gold over four pickups gives 2 each, and two drop shares give two pickups per wave.
    EXPECT_EQ(droppedGold(), (std::vector<s32>{2, 2}));
    EXPECT_TRUE(Mill->isDropPending());
    EXPECT_EQ(Mill->states, (StateLog{"Produce", "StopProduce"}));
    tick(2); // 100 ms later the rest
    // The last pickup also takes the remainder of the division, 2 + 2, so the four still add up to
    // 10.
    EXPECT_EQ(droppedGold(), (std::vector<s32>{2, 2, 2, 4}));
    EXPECT_FALSE(Mill->isDropPending());
    EXPECT_EQ(Level->getResourcePickups().size(), 4u);

    // No new cycle while pickups lie in the level.
    tick(10);
    EXPECT_FALSE(Mill->isProducing());
    // Three of the four pickups are finished. The cast holds because TestBuilding makes its
    // pickups as TestPickup.
    for (size_t i = 0; i < 3; ++i)
        static_cast<test::TestPickup*>(Mill->getDroppedPickups()[static_cast<u32>(i)].get())->WorkState =
            IWalkSite::kWorkStateCompleted;
    tick(1);
    EXPECT_EQ(Mill->getDroppedPickups().size(), 1u);
    // One pickup still lying there is enough to hold back the next cycle.
    EXPECT_FALSE(Mill->isProducing());
    static_cast<test::TestPickup*>(Mill->getDroppedPickups()[0].get())->WorkState = IWalkSite::kWorkStateCompleted;
    tick(2);
    EXPECT_TRUE(Mill->getDroppedPickups().empty());
    EXPECT_TRUE(Mill->isProducing());
    // Two ticks passed but just one counts for the new cycle; the other was spent on clearing the
    // last pickup.
    EXPECT_EQ(Mill->getProductionElapsed(), 50);
}

TEST_F(BuildingProductionTest, EveryDropCountEndsItsCycle) {
    struct SCase {
        s32 dropCount;
        size_t droppedAtFullTime;
    };
    // A count of 0 counts as 1 instead of dividing by it.
    for (const SCase& c : {SCase{0, 4u}, SCase{1, 4u}, SCase{2, 2u}, SCase{4, 1u}}) {
        SCOPED_TRACE(c.dropCount);
        mill->DropCount = c.dropCount;
        open();
        tick(20);
        EXPECT_EQ(Mill->getDroppedPickups().size(), c.droppedAtFullTime);
        // Eight ticks are 400 ms. A drop count of 4 has three waves left after full time, 100 ms
        // apart, so 300 ms would do.
        tick(2 * 4);
        EXPECT_EQ(Mill->getDroppedPickups().size(), 4u);
        EXPECT_FALSE(Mill->isDropPending());
    }
}

TEST_F(BuildingProductionTest, DropPositionsLieOnTheSplineInDepthOrderAndRepeatBeyondElevenTenths) {
    // The counts lie below, at and just above the eleven tenths, and at more than two rounds of
    // them.
    for (s32 containers : {4, 11, 12, 25}) {
        SCOPED_TRACE(containers);
        mill->ContainerCount = containers;
        open();
        Mill->prepareDropPositions();
        const core::array<core::vector3df>& positions = Mill->getDropPositions();
        ASSERT_EQ(positions.size(), static_cast<u32>(containers));
        // How often each tenth of the spline was taken: all of them once
        // before any twice.
        std::vector<int> uses(11, 0);
        GSplineNode* spline = Mill->getSpawnSpline();
        for (u32 i = 0; i < positions.size(); ++i) {
            int tenth = -1;
            for (int t = 0; t <= 10 && tenth < 0; ++t) {
                const core::vector2df point = spline->getCurve().getPointAt(static_cast<f32>(t) / 10.f);
                // The mill stays at the origin here, so positions can be compared with the curve's
                // points directly. The tolerance absorbs rounding in the curve.
                if (core::vector2df(positions[i].x, positions[i].y).equals(point, 1e-3f))
                    tenth = t;
            }
            ASSERT_GE(tenth, 0) << "not on a tenth of the spline";
            ++uses[static_cast<size_t>(tenth)];
            if (i > 0) {
                // Depth must not fall from one position to the next; equal depths are allowed.
                EXPECT_LE(positions[i - 1].z, positions[i].z);
            }
        }
        // This is the count divided by 11, rounded up: 4 and 11 give 1, 12 gives 2 and 25 gives 3.
        // A place used more often would mean it was repeated before the others had their turn.
        const int most = (containers + 10) / 11;
        for (int count : uses)
            EXPECT_LE(count, most);
    }
}

TEST_F(BuildingProductionTest, ABrokenOrUnreachableBuildingDoesNotProduce) {
    open();
    Mill->setCondition(GBC_BROKEN);
    // At 1500 ms this is longer than a whole cycle, so a running clock could not go unnoticed.
    tick(30);
    EXPECT_FALSE(Mill->isProducing());
    EXPECT_EQ(Mill->getProductionElapsed(), 0);
    Mill->setCondition(GBC_NORMAL);
    tick(1);
    EXPECT_TRUE(Mill->isProducing());
    Level->setPaused(true);
    tick(5);
    // The 50 ms come from the one tick before the pause; the five paused ticks add nothing.
    EXPECT_EQ(Mill->getProductionElapsed(), 50);
}

TEST_F(BuildingProductionTest, PickupsWithoutAConfigurationAreNotMade) {
    // Stone, whose pickup "OnRoadStone" has no configuration.
    mill->RandomResource.GoldRange = {0, 0};
    mill->RandomResource.StoneRange = {10, 10};
    open();
    // 1100 ms cover half time, full time and the second wave, so pickups would have appeared by
    // now if they were made.
    tick(22);
    EXPECT_TRUE(Mill->getPendingPickups().empty());
    EXPECT_TRUE(Mill->getDroppedPickups().empty());
}

TEST_F(BuildingProductionTest, ThePlateShowsForAWhileOrStaysWhileKeptAndJoinsTheShownPlates) {
    GGlobalConfig global;
    global.TimeToDisappearProducePlate = 1000;
    open();
    Level->setGlobalConfig(&global);
    // The plate and its container are added before bindProducePlate(), which looks for them among
    // the building's children and leaves the plate hidden.
    auto* plate = test::addNamed<test::RecordingIcon>(Mill, "ProducePlate");
    test::addNamed<test::RecordingIcon>(plate, "Container");
    Mill->bindProducePlate();
    ASSERT_EQ(Mill->getProducePlate(), plate);
    EXPECT_FALSE(plate->isVisible());

    Mill->showResourcePopup(SNameId("Key"), 1, false, false);
    EXPECT_TRUE(plate->isVisible());
    EXPECT_EQ(plate->states, StateLog{"Big"});
    // A plate that is not kept starts a countdown from TimeToDisappearProducePlate and stays out
    // of the level's shown plates.
    EXPECT_EQ(Mill->getPlateCountdown(), 1000);
    EXPECT_TRUE(Level->getShownPlates().empty());
    Mill->onPointerEntered(nullptr); // hovering holds it
    // 1500 ms exceed the countdown, yet the plate stays because the pointer is over the building.
    tick(30);
    EXPECT_TRUE(plate->states.back() != "Disappear");
    Mill->onPointerLeft(nullptr);
    // The full 1000 ms still have to pass after the pointer leaves. The plate keeps its look on
    // the tick that reaches 0 and plays "Disappear" on the next.
    tick(20); // the countdown reaches 0
    EXPECT_EQ(plate->states.back(), "Big");
    tick(1);
    EXPECT_EQ(plate->states.back(), "Disappear");

    Mill->showRandomResourcePopup(true, true); // the gold of the mill
    EXPECT_EQ(plate->states.back(), "Small");
    // A kept plate has no countdown, marked by -1. It is listed in the level until
    // hideProducePlate() takes it out.
    EXPECT_EQ(Mill->getPlateCountdown(), -1);
    ASSERT_EQ(Level->getShownPlates().size(), 1u);
    Mill->hideProducePlate(true);
    EXPECT_EQ(plate->states.back(), "Hide");
    EXPECT_TRUE(Level->getShownPlates().empty());
}

TEST_F(BuildingProductionTest, DroppedPickupsJumpFromTheBuildingsCentreToTheirPlaces) {
    GGlobalConfig global;
    global.ShortDropTime = 900;
    global.LongDropTime = 1600;
    open();
    Level->setGlobalConfig(&global);
    Mill->setPosition(core::vector3df(10.f, 20.f, 0.f));
    Mill->setBounds(core::vector3df(40.f, 30.f, 0.f));
    // 1000 ms bring the first wave and 100 ms more the second, so the four pickups have been
    // dropped and given their jumps.
    tick(22);
    ASSERT_EQ(Mill->getDroppedPickups().size(), 4u);
    for (const core::refptr<GBuildingNode>& dropped : Mill->getDroppedPickups()) {
        auto* pickup = static_cast<test::TestPickup*>(dropped.get());
        ASSERT_EQ(pickup->Jumps.size(), 1u);
        const test::TestPickup::SJump& jump = pickup->Jumps[0];
        // The centre is the position plus half the bounds: 10 + 40 / 2 is 30 and 20 + 30 / 2 is
        // 35. The depth is that of the pickup, not of the building.
        EXPECT_TRUE(jump.from.equals(core::vector3df(30.f, 35.f, pickup->getPosition().z), 1e-4f));
        EXPECT_TRUE(jump.to.equals(pickup->getPosition(), 1e-4f));
        EXPECT_TRUE(pickup->isVisible());
        // "JumpRotate1" to "JumpRotate9" are short, 10 to 13 long.
        const std::string state = test::nameOf(jump.animation.state);
        // Searching backwards from index 0 can match just at the start, so this tests the prefix.
        // The prefix has ten letters, so substr(10) below leaves the number.
        ASSERT_EQ(state.rfind("JumpRotate", 0), 0u) << state;
        const int n = std::stoi(state.substr(10));
        EXPECT_TRUE(n >= 1 && n <= 13) << n;
        EXPECT_EQ(jump.animation.durationMs, n < 10 ? 900 : 1600) << n;
    }
    // The level belongs to the fixture and outlives the local configuration, so it is detached
    // before the test ends.
    Level->setGlobalConfig(nullptr);
}

TEST_F(BuildingProductionTest, ADropGoesIntoTheLevelAtOnceAndThePendingListStaysEmpty) {
    open();
    // createDrop() takes an index into the drop positions, which a cycle would otherwise not
    // prepare until half time.
    Mill->prepareDropPositions();
    GBuildingNode* drop = Mill->createDrop(Gold, 6, 1);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->isVisible());
    EXPECT_FALSE(drop->canBeHit()) << "a stock resource is taken by hovering, not hit";
    EXPECT_EQ(drop->getResourceAmounts().findOrEmpty(Gold), 6);
    EXPECT_EQ(drop->getTemplateName(), SNameId("OnRoadGold"));
    const core::vector3df& place = Mill->getDropPositions()[1];
    // The depth is raised by the pickup's own height above that of its place.
    EXPECT_TRUE(drop->getPosition().equals(core::vector3df(place.x, place.y, place.z + drop->getBounds().y), 1e-4f));
    EXPECT_EQ(static_cast<test::TestPickup*>(drop)->Jumps.size(), 1u);
    ASSERT_EQ(Level->getResourcePickups().size(), 1u);
    EXPECT_EQ(Level->getResourcePickups()[0], drop);
    // A drop made this way joins the level's pickups but neither of the building's own lists.
    EXPECT_TRUE(Mill->getPendingPickups().empty());
    EXPECT_TRUE(Mill->getDroppedPickups().empty());

    // Outside the drop positions it lands below the building.
    GBuildingNode* below = Mill->createDrop(Gold, 1, 99);
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(
        below->getPosition().equals(core::vector3df(0.f, Mill->getBounds().y, Mill->getPosition().z + 1.f), 1e-4f));
    EXPECT_EQ(Mill->createDrop(Stone, 1, 0), nullptr) << "no configuration for the stone pickup";
    EXPECT_EQ(Level->getResourcePickups().size(), 2u);
}

TEST_F(BuildingProductionTest, ARandomResourceLiesOnTheSpawnSplineAndItsWorkersStandAtTheAppearPosition) {
    open();
    Mill->setPosition(core::vector3df(10.f, 20.f, 0.f));
    test::addNamed(Mill, "ResourceAppearPosition")->setPosition(core::vector3df(5.f, 6.f, 0.f));
    Mill->bindResourceAppearPosition();
    EXPECT_FALSE(Mill->spawnRandomResource(nullptr, 0.5f));
    // The clock has to be above 0 first, or finding it at 0 after the spawn would prove nothing.
    tick(3); // the production clock runs, and the spawn restarts it
    ASSERT_GT(Mill->getProductionElapsed(), 0);

    struct SCase {
        f32 fraction;
        f32 x; // on the spline "0;0,100;0" beside the mill at x 10
    };
    // The fraction is held between 0 and 1: 0.5 gives 10 + 50, 2 counts as 1 and gives 10 + 100,
    // and -1 counts as 0 and gives 10.
    for (const SCase& c : {SCase{0.5f, 60.f}, SCase{2.f, 110.f}, SCase{-1.f, 10.f}}) {
        SCOPED_TRACE(c.fraction);
        auto* pickup = new test::TestPickup(Level->getOnRoadNode());
        core::refptr<GBuildingNode> made(pickup);
        pickup->setBounds(core::vector3df(8.f, 4.f, 0.f));
        ASSERT_TRUE(Mill->spawnRandomResource(pickup, c.fraction));
        const core::vector3df& at = pickup->getPosition();
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, 20.f);
        // Depth grows mainly with y and the pickup's height, with a small share of x to separate
        // neighbours: at x 60 it is 0.006 + 20 + 4, or 24.006.
        EXPECT_FLOAT_EQ(at.z, c.x * 0.0001f + 20.f + 4.f);
        const BaseNode* arrival = pickup->findChildByName(SNameId("WorkerArrivalPosition"), 1);
        ASSERT_NE(arrival, nullptr);
        // The arrival position is a child of the pickup and so relative to it. At x 60 it must be
        // -55 to keep the workers at the mill's appear position, x 5.
        EXPECT_FLOAT_EQ(at.x + arrival->getPosition().x, 5.f);
        EXPECT_FLOAT_EQ(at.y + arrival->getPosition().y, 6.f);
        EXPECT_EQ(pickup->getName(), SNameId("RandomResource"));
        EXPECT_EQ(Mill->getProductionElapsed(), 0);
        EXPECT_EQ(Mill->getDroppedPickups()[Mill->getDroppedPickups().size() - 1].get(), pickup);
        ASSERT_EQ(pickup->Jumps.size(), 1u);
        EXPECT_TRUE(pickup->Jumps[0].to.equals(at, 1e-4f));
    }
    // While a random resource lies there the production clock stands.
    tick(10);
    EXPECT_EQ(Mill->getProductionElapsed(), 0);
}

} // namespace
} // namespace qen
