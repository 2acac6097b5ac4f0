/*
 * Runs real workers between a main office and a mill by hand-made updates of 50 ms and checks
 * where they are, what they carry and what the office's counter shows. The fixture registers the
 * office class, loads a level with both buildings and listens to the level's events until it is
 * torn down. Each step updates the office, then the mill, then the workers, and adds to a clock,
 * so the times at which workers set out can be checked exactly. One test follows a team from
 * dispatch through work and rest back home; the other moves residents to a second office and
 * starts its expansion.
 */
#include "game/buildings/GMajorOfficeNode.h"

#include "game/app/GObjectsConfiguration.h"
#include "game/buildings/GGameTask.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::marker;

// The office with its worker counter bound without a look.
class ErrandOffice : public GMajorOfficeNode {
    QEN_REFLECTIVE_CLASS(ErrandOffice, GMajorOfficeNode, 2064, L"ErrandOffice")
    QEN_NODE_CLONE(ErrandOffice)

public:
    explicit ErrandOffice(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr)
        : GMajorOfficeNode(key, parent, manager) {}
    using GMajorOfficeNode::bindDisplay;
};

// Which workers the mill's arrival events named, in order.
class CWorkerEventLog : public IEventHandler {
public:
    // The type id is compared before the cast, which is itself unchecked. The result is false for
    // each event, so listening does not claim the event for itself.
    bool onEvent(CEvent* event) override {
        if (event->getTypeId() == GET_WORKER_ARRIVED) {
            auto* arrived = static_cast<GEventWorkerArrived*>(event);
            if (arrived->Building == Mill)
                Arrived.push_back(arrived->Worker);
        }
        return false;
    }
    // Set once the level is open. Arrivals at other buildings, such as the workers' return to the
    // office, are left out by comparing with it.
    const GBuildingNode* Mill = nullptr;
    std::vector<GWorkerNode*> Arrived;
};

// Real workers between a real main office at the start of the road and a
// mill with three arrival points along it, ticked by hand in 50 ms steps.
class WorkerErrandsTest : public testing::Test, public test::BuildingLevelFixture {
protected:
    // At 100 units a second, one step of 50 ms moves a worker 5 units. The times expected in the
    // tests follow from this.
    static constexpr u32 kStepMs = 50;
    static constexpr s32 kVelocity = 100;
    static constexpr f32 kWorkerWidth = 20.f;

    void SetUp() override {
        // The class has to be known to the factory before the level is opened, because the level
        // text names its office node "ErrandOffice".
        registerNodeClass<ErrandOffice>(*Factory);
        core::refptr<GWorkerDescription> description(new GWorkerDescription());
        description->Velocity = kVelocity;
        Objects->WorkerDescriptions[Worker1] = description;
        const std::string counterText = test::node("BaseNode", "WorkersAmount", "", test::node("TextNode", "Text"));
        // The three markers lie at 112, 144 and 176 along the road, all beyond the office at 70,
        // so each worker of a team of three gets a place of its own.
        office =
            openOfficeLevel<ErrandOffice>(L"levels/errands/Level.qscn",
                                          test::roadLevel(marker("112;50;0") + marker("144;50;0") + marker("176;50;0"),
                                                          "ErrandOffice",
                                                          "<vector3d Name=\"Position\" Value=\"70;40;0\" />"
                                                          "<vector3d Name=\"Bounds\" Value=\"0;0;0\" />",
                                                          counterText));
        ASSERT_TRUE(office);
        ASSERT_TRUE(Mill->isReachable());
        events.Mill = Mill;
        // The level keeps the address of a member of the fixture, which is why the handler is
        // taken out again in TearDown.
        Level->addPreHandler(&events);
    }

    void TearDown() override {
        if (Level)
            Level->removePreHandler(&events);
    }

    // Returns the workers in the order of the layer's children. The tests rely on a newly spawned
    // worker coming last, both for their indices and for back().
    std::vector<GWorkerNode*> residents() const {
        std::vector<GWorkerNode*> found;
        for (BaseNode* child : Level->getSecondMarkerLayer()->getChildren())
            if (auto* worker = nodeCast<GWorkerNode>(child))
                found.push_back(worker);
        return found;
    }

    void step(const std::vector<GWorkerNode*>& workers) {
        office->update(kStepMs);
        Mill->update(kStepMs);
        for (GWorkerNode* worker : workers)
            worker->update(kStepMs);
        // The clock moves on after the updates, so something that happens during the first step is
        // recorded at 50, not at 0.
        Clock += static_cast<s32>(kStepMs);
    }

    std::string counter() const {
        const TextNode* text =
            nodeCast<TextNode>(office->findChildByName(SNameId("WorkersAmount"), 1)->findChildByName(SNameId("Text")));
        return core::stringc(text->getText()).c_str();
    }

    // Leaves out z, since paths and arrival points are compared in two dimensions.
    static core::vector2df at(const GWorkerNode* worker) {
        return core::vector2df(worker->getPosition().x, worker->getPosition().y);
    }

    ErrandOffice* office = nullptr;
    CWorkerEventLog events;
    s32 Clock = 0;
};

TEST_F(WorkerErrandsTest, ThreeWorkersCarryGoldOutOneByOneWorkRestAndWalkHome) {
    office->spawnMainWorkers(5);
    const std::vector<GWorkerNode*> all = residents();
    ASSERT_EQ(all.size(), 5u);
    for (GWorkerNode* worker : all) {
        // The gap kept between workers who set out depends on their width, so it is fixed here:
        // one and a half times 20 is 30 units.
        worker->setBounds(core::vector3df(kWorkerWidth, kWorkerWidth, 0.f));
        EXPECT_EQ(worker->getHome(), office);
    }
    EXPECT_EQ(office->presentWorkerCount(Worker1), 5);
    EXPECT_EQ(counter(), "5/5");

    Level->addStockAmount(Gold, 10);
    // The gold leaves the stock at the dispatch, not at the arrival. 10 over three workers is 3
    // each with 1 left over, which makes loads of 4, 3 and 3.
    ASSERT_TRUE(office->dispatchWorkers(Mill, test::amounts({{Gold, 10}}), 3, false, true));
    EXPECT_EQ(Level->getStockAmount(Gold), 0);
    EXPECT_EQ(counter(), "2/5");
    // The last ones inside go, in queue slots 0, 1 and 2; the first takes
    // the remainder.
    const std::vector<GWorkerNode*> team = {all[4], all[3], all[2]};
    const s32 loads[] = {4, 3, 3};
    for (s32 slot = 0; slot < 3; ++slot) {
        GWorkerNode* worker = team[static_cast<size_t>(slot)];
        EXPECT_EQ(worker->getQueueSlot(), slot);
        EXPECT_EQ(worker->getResourceAmounts().findOrEmpty(Gold), loads[slot]);
        EXPECT_EQ(worker->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    }

    // They leave in slot order, each once the one before has gone one and
    // a half widths: 30 units at 100 units a second take over 300 ms.
    std::vector<s32> setOut(3, -1);
    // -1 marks a worker for whom the moment has not come yet, and the loop below ends when no such
    // entry is left among the arrivals.
    std::vector<s32> arrived(3, -1);
    const auto allArrived = [&] { return std::find(arrived.begin(), arrived.end(), -1) == arrived.end(); };
    // The guard stops the loop after 400 steps, 20 seconds of game time, so a worker who gets
    // stuck fails the test instead of hanging it.
    for (int guard = 0; guard < 400 && !allArrived(); ++guard) {
        step(all);
        for (size_t i = 0; i < 3; ++i) {
            // The comparison relies on the order of the states: any state from walking to work
            // onwards counts as having left, even if the step skipped past the first one.
            if (setOut[i] < 0 && team[i]->getWorkerState() >= EWS_WALKING_TO_WORK)
                setOut[i] = Clock;
            if (arrived[i] < 0 && team[i]->getWorkerState() == EWS_WORKING)
                arrived[i] = Clock;
        }
    }
    ASSERT_TRUE(allArrived());
    // The gap of 30 units takes six steps of 5, or 300 ms, but it has to be exceeded, so a seventh
    // step is needed. The workers therefore leave 350 ms apart: 50, 400 and 750.
    EXPECT_EQ(setOut, (std::vector<s32>{50, 400, 750}));
    // The farthest point first.
    EXPECT_EQ(at(team[0]), core::vector2df(176.f, 50.f));
    EXPECT_EQ(at(team[1]), core::vector2df(144.f, 50.f));
    EXPECT_EQ(at(team[2]), core::vector2df(112.f, 50.f));
    EXPECT_EQ(Mill->presentWorkerCount(Worker1), 3);
    EXPECT_EQ(Mill->incomingWorkerCount(Worker1), 0);
    // Each arrival event names its worker.
    std::vector<GWorkerNode*> named = events.Arrived;
    std::vector<GWorkerNode*> expected = team;
    // Both lists are sorted by pointer, since only who arrived matters here and not in which
    // order.
    std::sort(named.begin(), named.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);

    // The work ends: the loads are used up, and the workers rest before
    // they walk home.
    Mill->startWorkerAnimations(false);
    Mill->releaseWorkers(true);
    for (GWorkerNode* worker : team) {
        EXPECT_EQ(worker->getWorkerState(), EWS_RESTING);
        EXPECT_FALSE(worker->isBusy());
    }
    EXPECT_EQ(Mill->presentWorkerCount(Worker1), 0);

    std::string firstHome;
    for (int guard = 0; guard < 600 && office->presentWorkerCount(Worker1) < 5; ++guard) {
        const s32 before = office->presentWorkerCount(Worker1);
        step(all);
        // Catches the counter in the very step that brings the third worker in. If two came home
        // in the same step, firstHome would stay empty and the check below would fail.
        if (before == 2 && office->presentWorkerCount(Worker1) == 3)
            firstHome = counter();
    }
    EXPECT_EQ(firstHome, "3/5");
    EXPECT_EQ(counter(), "5/5");
    for (GWorkerNode* worker : team) {
        EXPECT_EQ(worker->getWorkerState(), EWS_IDLE);
        EXPECT_EQ(at(worker), office->workerArrivalPoint(Worker1, -1));
    }
    // The loads were used up by the work, so nothing comes back to the stock with the workers.
    EXPECT_EQ(Level->getStockAmount(Gold), 0);
}

// A second office beside the mill, for the stagecoach's hand-over.
TEST_F(WorkerErrandsTest, TheNextOfficeTakesOverResidentsAndMatchesTheWorkers) {
    // The second office is made by hand as a sibling of the mill, so it gets its level, position
    // and bounds here, and its reachability is worked out only after these are set.
    core::refptr<ErrandOffice> next(new ErrandOffice(SContentKey(), Mill->getParent(), Level->getSceneManager()));
    next->setLevel(Level.get());
    next->setPosition(core::vector3df(176.f, 50.f, 0.f));
    next->setBounds(core::vector3df(0.f, 0.f, 0.f));
    next->updateReachability();
    office->spawnMainWorkers(3);
    office->spawnResidents(SNameId("Player1"), 1);
    const std::vector<GWorkerNode*> all = residents();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(office->getWorkerSpacing()->getWorkers().size(), 4u);

    // The new office ends up with as many workers as the other has, while those stay where they
    // are. A second call finds the counts equal and adds nobody.
    next->matchWorkersOf(office);
    EXPECT_EQ(next->residentCount(Worker1), 3);
    next->matchWorkersOf(office); // free workers of its own count
    EXPECT_EQ(next->residentCount(Worker1), 3);

    office->moveResidentsTo(next.get(), SNameId("Player1"));
    // The three workers were spawned first, so index 3 is Player1.
    GWorkerNode* player = all[3];
    EXPECT_EQ(office->residentCount(SNameId("Player1")), 0);
    EXPECT_TRUE(office->hasResidentKind(SNameId("Player1"))); // the entry stays, empty
    EXPECT_EQ(office->presentWorkerCount(SNameId("Player1")), 0);
    EXPECT_EQ(next->residentCount(SNameId("Player1")), 1);
    EXPECT_EQ(player->getHome(), next.get());
    EXPECT_EQ(player->getTarget(), next.get());
    EXPECT_EQ(player->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    EXPECT_TRUE(player->hasSavedDescription()); // rides at the stagecoach's speeds
    EXPECT_EQ(next->incomingWorkerCount(SNameId("Player1")), 1);
    // A character sent after the walking Player1 follows its way: it walks
    // at once, to where Player1 passed and on to the next office.
    player->update(0);
    ASSERT_EQ(player->getWorkerState(), EWS_WALKING_HOME); // its new home
    ASSERT_TRUE(player->isWalking());
    // Until Player1 passed its first point there is no way to follow.
    const core::vector2df start = office->workerArrivalPoint(SNameId("Player1"), -1);
    // A path is stored backwards, with the destination at index 0 and the start at the end. While
    // the last entry is still the office's arrival point, Player1 has not got beyond it. The guard
    // allows at most 100 steps, and the check after the loop makes sure that Player1 is still on
    // its way.
    for (int guard = 0; guard < 100 && player->getPath()[player->getPath().size() - 1] == start; ++guard)
        player->update(kStepMs);
    ASSERT_TRUE(player->isWalking());
    const core::vector2df passed = player->getPath()[player->getPath().size() - 1];
    office->spawnResidents(SNameId("CharacterTroll1"), 1);
    GWorkerNode* troll = residents().back();
    office->moveResidentsTo(next.get(), SNameId("CharacterTroll1"));
    // Unlike Player1, who first waited to set out, the troll is walking as soon as it is moved,
    // before any update.
    EXPECT_EQ(troll->getWorkerState(), EWS_WALKING_TO_WORK);
    EXPECT_EQ(troll->getHome(), next.get());
    ASSERT_FALSE(troll->getPath().empty());
    EXPECT_EQ(troll->getPath()[0], next->workerArrivalPoint(SNameId("CharacterTroll1"), -1));
    const core::array<core::vector2df>& way = troll->getPath();
    // The troll's path must contain the point read from Player1's path, which shows that it
    // follows that way instead of only sharing the destination.
    EXPECT_TRUE(std::find(way.begin(), way.end(), passed) != way.end());
    // A kind with nobody inside and a missing office change nothing.
    office->moveResidentsTo(next.get(), SNameId("CharacterWizard1"));
    office->moveResidentsTo(nullptr, Worker1);
    EXPECT_EQ(office->residentCount(Worker1), 3);

    EXPECT_FALSE(next->isExpanded());
    // Expansion counts from the moment it starts: the office is already expanded and busy while
    // the task is still running.
    next->startExpanding();
    EXPECT_TRUE(next->isExpanded());
    EXPECT_EQ(next->getCondition(), GBC_BUSY);
    ASSERT_TRUE(next->getRunningTask());
    EXPECT_EQ(next->getRunningTask()->className(), core::stringw(L"GGameTaskExpanding"));
    next->setCondition(GBC_NORMAL);
}

} // namespace
} // namespace qen
