/*
 * Checks how a building hands out arrival points and queue slots to workers, counts them as
 * incoming or present, sends them away, and takes resources from its store. A test opens a level
 * from a string of markers, announces workers with addIncomingWorker, and only then lets them
 * arrive through onWorkerArrived, which ignores a worker that is not incoming. What the workers
 * are told to do ends up in one shared log, so the order of calls is checked as well as their
 * number.
 */
#include "game/buildings/GBuildingNode.h"

#include "game/level/events/GameEvents.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::marker;
using test::StateLog;

// Returns false for each event, so counting does not stop the event on its way to other handlers.
class CArrivalTally : public IEventHandler {
public:
    bool onEvent(CEvent* event) override {
        arrived += event->getTypeId() == GET_WORKER_ARRIVED ? 1 : 0;
        left += event->getTypeId() == GET_WORKER_LEFT ? 1 : 0;
        return false;
    }
    int arrived = 0;
    int left = 0;
};

class BuildingWorkersTest : public testing::Test, public test::BuildingLevelFixture {
protected:
    // The vector keeps a reference, so the raw pointer stays usable for the rest of the test.
    test::TestWorker* worker(SNameId kind, const char* name) {
        core::refptr<test::TestWorker> made(new test::TestWorker(kind, &log));
        made->setName(SNameId(name));
        workers.push_back(made);
        return made.get();
    }

    // Declared before workers, because each worker holds a pointer to it and members are destroyed
    // in reverse order.
    StateLog log;
    std::vector<core::refptr<test::TestWorker>> workers;
};

struct SQueueCase {
    const char* name;
    std::string markers;
    std::vector<core::vector2df> expected; // the points of slots 0, 1, 2
};

// With fewer points than workers the points are used again: slot 2 gets (112, 50), the point of
// slot 0. The marker at (100, 85) is expected for no slot.
TEST_F(BuildingWorkersTest, ATeamTakesTheFarthestReachablePointsFirst) {
    const SQueueCase cases[] = {
        {"three reachable points",
         marker("112;50;0") + marker("144;50;0") + marker("176;50;0") + marker("100;85;0"),
         {{176.f, 50.f}, {144.f, 50.f}, {112.f, 50.f}}},
        {"five points, the three nearest used, ties in marker order",
         marker("112;50;0") + marker("118;50;0") + marker("144;50;0") + marker("176;50;0") + marker("186;50;0"),
         {{144.f, 50.f}, {112.f, 50.f}, {118.f, 50.f}}},
        {"two points for three workers",
         marker("112;50;0") + marker("176;50;0") + marker("100;85;0"),
         {{112.f, 50.f}, {176.f, 50.f}, {112.f, 50.f}}},
    };
    for (const SQueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openLevel(c.markers));
        Mill->setExpectedWorkerCount(3);
        for (s32 slot = 0; slot < 3; ++slot)
            EXPECT_EQ(Mill->workerArrivalPoint(Worker1, slot), c.expected[static_cast<size_t>(slot)]);
        // Slot -1 stands for no place in the queue and gives the one chosen arrival point.
        EXPECT_EQ(Mill->workerArrivalPoint(Worker1, -1), Mill->getChosenArrivalPoint());
    }
    // Without a main office the result is the zero vector.
    Level->setMainOffice(nullptr);
    EXPECT_EQ(Mill->workerArrivalPoint(Worker1, 0), core::vector2df());
}

TEST_F(BuildingWorkersTest, IncomingWorkersGetQueueSlotsOnceAndArriveAsPresent) {
    ASSERT_TRUE(openLevel(marker("185;60;0")));
    CArrivalTally tally;
    Level->addPreHandler(&tally);
    Mill->setExpectedWorkerCount(2);
    test::TestWorker* first = worker(Worker1, "first");
    test::TestWorker* second = worker(Worker1, "second");
    test::TestWorker* coach = worker(SNameId("Dilizhans1"), "coach");
    Mill->addIncomingWorker(first);
    Mill->addIncomingWorker(first); // announced twice: listed once
    Mill->addIncomingWorker(second);
    Mill->addIncomingWorker(coach);
    EXPECT_EQ(first->getQueueSlot(), 0);
    EXPECT_EQ(second->getQueueSlot(), 1);
    EXPECT_EQ(coach->getQueueSlot(), 1); // the counter restarted at 0 after the team
    // Three workers are incoming, but the coach is left out of this count, while the count of
    // kinds below includes its kind.
    EXPECT_EQ(Mill->incomingWorkerCount(), 2);
    EXPECT_EQ(Mill->incomingWorkerKindCount(), 2);

    Mill->onWorkerArrived(first);
    Mill->onWorkerArrived(first); // no longer incoming: ignored
    Mill->onWorkerArrived(coach);
    // The coach's arrival raises the event too, although it is not counted as present.
    EXPECT_EQ(tally.arrived, 2);
    EXPECT_EQ(Mill->presentWorkerCount(), 1);
    EXPECT_EQ(Mill->presentWorkerCount(SNameId("Dilizhans1")), 0); // the stagecoach is not counted
    EXPECT_EQ(Mill->freeMainWorkerCount(), 1);
    Mill->removeIncomingWorker(second);
    EXPECT_EQ(Mill->incomingWorkerCount(), 0);
}

TEST_F(BuildingWorkersTest, WorkersBeforeTheFirstLoadedOneRestBeforeGoingHome) {
    ASSERT_TRUE(openLevel(marker("185;60;0")));
    const char* names[] = {"a", "b", "c"};
    for (const char* name : names) {
        test::TestWorker* w = worker(Worker1, name);
        Mill->addIncomingWorker(w);
        Mill->onWorkerArrived(w);
    }
    // Loads b, the second to arrive: a, before it, gets returnHome, b and everyone after it
    // goHome, and the worker still on the way goes home directly.
    workers[1]->getResourceAmounts()[Gold] = 2;
    test::TestWorker* late = worker(Worker1, "late");
    Mill->addIncomingWorker(late);
    Mill->releaseWorkers(false);
    EXPECT_EQ(log, (StateLog{"a returnHome", "b goHome", "c goHome", "late goHome direct"}));
    EXPECT_EQ(workers[0]->getQueueSlot(), -1);
    EXPECT_EQ(Mill->presentWorkerCount(), 0);
    EXPECT_EQ(Mill->incomingWorkerCount(), 0);
    EXPECT_EQ(Mill->getExpectedWorkerCount(), 0);
    EXPECT_EQ(Mill->getDepartureTurnCounter(), -1);
}

TEST_F(BuildingWorkersTest, ABusyFlagIsClearedByEveryConditionChange) {
    ASSERT_TRUE(openLevel(marker("185;60;0")));
    test::TestWorker* w = worker(Worker1, "a");
    Mill->addIncomingWorker(w);
    Mill->onWorkerArrived(w);
    Mill->setCondition(GBC_NORMAL);
    EXPECT_FALSE(w->isBusy());
}

TEST_F(BuildingWorkersTest, TheDepartureSpacingStillWorksAfterHoursOfPlay) {
    ASSERT_TRUE(openLevel(marker("185;60;0")));
    test::TestWorker* w = worker(Worker1, "a");
    CArrivalTally tally;
    Level->addPreHandler(&tally);
    Mill->onWorkerLeft(w);
    EXPECT_EQ(tally.left, 1);
    EXPECT_FALSE(Mill->hasDepartureSpace(40.f));
    Mill->update(205); // 205 x 300 / 1024 = 60, not beyond 1.5 x 40
    EXPECT_FALSE(Mill->hasDepartureSpace(40.f));
    // 210 x 300 / 1024 = 61, now beyond 60.
    Mill->update(5);
    EXPECT_TRUE(Mill->hasDepartureSpace(40.f));
    // Two and a half hours: the clock times the velocity beyond 32 bits.
    for (int i = 0; i < 9000; ++i)
        Mill->update(1000);
    // About 9,000,000 ms x 300 is 2.7 billion, more than a signed 32-bit number holds; a wrapped
    // product would turn negative and report no space.
    EXPECT_TRUE(Mill->hasDepartureSpace(40.f));
}

TEST_F(BuildingWorkersTest, ResourcesAreTakenFromTheStore) {
    ASSERT_TRUE(openLevel(marker("185;60;0")));
    Mill->getResourceAmounts()[Gold] = 5;
    ASSERT_NE(Mill->takeResource(Gold, 2), nullptr);
    EXPECT_EQ(Mill->takeResource(Stone, 1), nullptr);
    // Unlike takeResource, which gives null for a resource that is not there, this does not check
    // the stock: gold goes 5 - 2 - 1 = 2 and the missing food falls to -2.
    Mill->takeResources(test::amounts({{Gold, 1}, {Food, 2}}));
    EXPECT_EQ(Mill->getResourceAmounts().findOrEmpty(Gold), 2);
    EXPECT_EQ(Mill->getResourceAmounts().findOrEmpty(Food), -2);
    // The failed request for stone must not leave an empty entry behind.
    EXPECT_EQ(Mill->getResourceAmounts().find(Stone), nullptr);
}

} // namespace
} // namespace qen
