/*
 * Drives a major office on a small level with a road and a mill at its end, calling the office
 * directly instead of running the game. SetUp loads the level and brings five residents inside, so
 * each test starts from a full office. The tests then send workers out, bring them back, queue
 * income or run a building task. They check the results in the level's stock, the office's text
 * nodes and its worker counts, and several compare a log that the test workers share, which shows
 * who left and in what order.
 */
#include "game/buildings/GMajorOfficeNode.h"

#include "game/buildings/GGameTaskServe.h"

#include "game/app/GObjectsConfiguration.h"
#include "scene/events/CEventNode.h"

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

// The office with its counter and income texts bound without a look.
class TestMajorOffice : public GMajorOfficeNode {
    QEN_REFLECTIVE_CLASS(TestMajorOffice, GMajorOfficeNode, 2064, L"TestMajorOffice")
    QEN_NODE_CLONE(TestMajorOffice)

public:
    explicit TestMajorOffice(const SContentKey& key = SContentKey(),
                             BaseNode* parent = nullptr,
                             SceneManager* manager = nullptr)
        : GMajorOfficeNode(key, parent, manager) {}
    using GMajorOfficeNode::bindDisplay;
};

// Builds a named holder with a text node called "Text" inside, the shape that counter() and
// incomeText() walk through to read what the office displays.
std::string textUnder(const char* holder) { return test::node("BaseNode", holder, "", test::node("TextNode", "Text")); }

// A main office whose bottom centre (70, 40) is on the first road cell,
// with five Worker1 residents inside, and the mill at the road's end.
class MajorOfficeTest : public testing::Test, public test::BuildingLevelFixture {
protected:
    // The class is registered before the level is opened because the level text names its office
    // node "TestMajorOffice". The fatal checks come before the residents: if one fails, gtest
    // skips the test body, so no test runs with a null office or an unreachable mill.
    void SetUp() override {
        registerNodeClass<TestMajorOffice>(*Factory);
        office = openOfficeLevel<TestMajorOffice>(
            L"levels/office/Level.qscn",
            test::roadLevel(
                marker("185;60;0"),
                "TestMajorOffice",
                "<vector3d Name=\"Position\" Value=\"70;40;0\" />"
                "<vector3d Name=\"Bounds\" Value=\"0;0;0\" />",
                textUnder("WorkersAmount") + textUnder("ObjectsIncomeControl") +
                    test::node("BaseNode", "CharacterContainer", "", test::node("BaseNode", "Troll", test::hidden()))));
        ASSERT_TRUE(office);
        ASSERT_TRUE(Mill->isReachable());
        ASSERT_EQ(office->workerArrivalPoint(Worker1, -1), core::vector2df(70.f, 40.f));
        for (int i = 0; i < 5; ++i)
            home(resident(("w" + std::to_string(i)).c_str()));
    }

    // Creates a Worker1 that belongs to the office but is not yet inside; home() does that part.
    // The vector holds a reference, so the returned raw pointer stays valid through the test. The
    // index follows the order of creation: workers[4] is "w4", and a worker added by a test body
    // comes at index 5.
    test::TestWorker* resident(const char* name) {
        core::refptr<test::TestWorker> worker(new test::TestWorker(Worker1, &log));
        worker->setName(SNameId(name));
        worker->setBusy(false);
        office->addResident(worker.get());
        workers.push_back(worker);
        return worker.get();
    }

    // The worker walks into the office.
    void home(test::TestWorker* worker) {
        // The worker is announced as incoming before it arrives, the same order a real walk home
        // would follow.
        office->addIncomingWorker(worker);
        office->onWorkerArrived(worker);
    }

    std::string counter() const {
        // Both text nodes are named "Text", so the holder has to be found first to tell the
        // counter from the income text.
        const TextNode* text =
            nodeCast<TextNode>(office->findChildByName(SNameId("WorkersAmount"), 1)->findChildByName(SNameId("Text")));
        return core::stringc(text->getText()).c_str();
    }
    std::string incomeText() const {
        const TextNode* text = nodeCast<TextNode>(
            office->findChildByName(SNameId("ObjectsIncomeControl"), 1)->findChildByName(SNameId("Text")));
        return core::stringc(text->getText()).c_str();
    }

    TestMajorOffice* office = nullptr;
    // Each worker gets a pointer to this one log, so the moves of different workers appear in a
    // single sequence.
    StateLog log;
    std::vector<core::refptr<test::TestWorker>> workers;
};

TEST_F(MajorOfficeTest, ThreeWorkersCarryTenGoldAsFourThreeAndThree) {
    EXPECT_EQ(counter(), "5/5");
    EXPECT_EQ(office->getFreeWorkerCount(Worker1), 5);
    Level->addStockAmount(Gold, 10);
    ASSERT_TRUE(office->dispatchWorkers(Mill, amounts({{Gold, 10}}), 3, false, true));
    EXPECT_EQ(Level->getStockAmount(Gold), 0);
    // The last ones inside leave first; the first of them takes the rest.
    EXPECT_EQ(log, (StateLog{"w4 goTo", "w3 goTo", "w2 goTo"}));
    // 10 gold over 3 workers is 3 each with 1 left over, so w4 carries 3 + 1 = 4 and the loads
    // still add up to the 10 taken from stock.
    EXPECT_EQ(workers[4]->getResourceAmounts().findOrEmpty(Gold), 4);
    EXPECT_EQ(workers[3]->getResourceAmounts().findOrEmpty(Gold), 3);
    EXPECT_EQ(workers[2]->getResourceAmounts().findOrEmpty(Gold), 3);
    EXPECT_TRUE(workers[4]->isDispatched());
    EXPECT_EQ(Mill->incomingWorkerCount(Worker1), 3);
    EXPECT_EQ(Mill->getExpectedWorkerCount(), 3);
    // Workers sent out remain residents: the first number drops from 5 to 2 while the second stays
    // 5.
    EXPECT_EQ(counter(), "2/5");
    EXPECT_EQ(office->presentWorkerCount(Worker1), 2);
}

TEST_F(MajorOfficeTest, ARefusedDispatchChangesNothing) {
    Level->addStockAmount(Gold, 5);
    EXPECT_FALSE(office->dispatchWorkers(Mill, amounts({{Gold, 10}}), 3, false, true));
    // These calls ask for no resources, so stock cannot be the reason they are refused.
    EXPECT_FALSE(office->dispatchWorkers(Mill, amounts({}), 6, false, true)); // too few workers
    EXPECT_FALSE(office->dispatchWorkers(Mill, amounts({}), 0, false, true));
    EXPECT_FALSE(office->dispatchWorkers(nullptr, amounts({}), 1, false, true));
    // The building expects no workers that never come.
    EXPECT_EQ(Mill->getExpectedWorkerCount(), 0);
    EXPECT_EQ(Level->getStockAmount(Gold), 5);
    EXPECT_EQ(office->presentWorkerCount(Worker1), 5);
    EXPECT_TRUE(log.empty());
}

TEST_F(MajorOfficeTest, AFreeWorkerOnItsWayHomeNearTheTargetTurnsRound) {
    test::TestWorker* walker = resident("walker");
    office->addIncomingWorker(walker); // walking home, standing at the mill
    walker->setPosition(core::vector3df(185.f, 60.f, 0.f));
    ASSERT_TRUE(office->dispatchWorkers(Mill, amounts({}), 2, false, false));
    // Two workers are wanted. The walker fills one place and leaves the office's incoming list, so
    // only one worker, the last inside, has to set out.
    EXPECT_EQ(log, (StateLog{"walker redirectTo direct", "w4 goTo"}));
    EXPECT_EQ(office->incomingWorkerCount(Worker1), 0);
}

TEST_F(MajorOfficeTest, IncomeMergesWaitingResourcesAndGivesQuestItemsTheirOwnEntries) {
    office->queueIncome(amounts({{Stone, 20}}));
    EXPECT_EQ(incomeText(), "20"); // the first after an empty queue shows at once
    office->queueIncome(amounts({{Gold, 5}}));
    office->queueIncome(amounts({{Gold, 7}, {SNameId("Key"), 1}}));
    office->queueIncome(amounts({{SNameId("Key"), 1}, {Food, 0}}));
    const auto& queue = office->getIncomeQueue();
    // Four entries remain: the stone on display, one gold entry of 5 + 7 = 12, and two separate
    // keys. The zero amount of food adds none.
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[1].Id, Gold);
    EXPECT_EQ(queue[1].Amount, 12);
    EXPECT_TRUE(queue[2].Quest);
    EXPECT_TRUE(queue[3].Quest);

    // The pop-up of the stone ends: the gold follows.
    CEventNodeStateFinished finished(office, SNameId("ObjectIncome").getId());
    EXPECT_TRUE(office->onStateFinished(&finished));
    // The shown entry stays at the front until its state finishes, so the queue shrinks only now.
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(incomeText(), "12");
}

TEST_F(MajorOfficeTest, WorkersComingHomeBookTheirLoadAndOnlyFoundLoadsShowAsIncome) {
    test::TestWorker* sent = workers[0].get();
    office->reserveWorkers(0);
    ASSERT_TRUE(office->dispatchWorkers(Mill, amounts({}), 2, false, false));
    // The dispatch takes from the end of those inside, so w4 is one of the two sent out.
    test::TestWorker* carrier = workers[4].get();
    carrier->getResourceAmounts()[Gold] = 3; // what it took along
    home(carrier);
    EXPECT_EQ(Level->getStockAmount(Gold), 3);
    // A load brought back from a dispatch returns to stock but is not announced as income.
    EXPECT_TRUE(office->getIncomeQueue().empty());

    sent->setDispatched(false); // back from an on-road object
    office->removeIncomingWorker(sent);
    sent->getResourceAmounts()[Stone] = 20;
    office->addIncomingWorker(sent);
    office->onWorkerArrived(sent);
    EXPECT_EQ(Level->getStockAmount(Stone), 20);
    EXPECT_EQ(incomeText(), "20");
    EXPECT_TRUE(sent->isResourceStoreEmpty());
}

TEST_F(MajorOfficeTest, ReservingMovesWorkersOnlyWhenEnoughAreInside) {
    ASSERT_TRUE(office->dispatchWorkers(Mill, amounts({}), 2, false, false));
    // With 5 - 2 = 3 inside, a request for 4 reserves nobody rather than the 3 available.
    office->reserveWorkers(4); // only 3 inside
    EXPECT_TRUE(office->getReservedWorkers().empty());
    office->reserveWorkers(3);
    EXPECT_EQ(office->getReservedWorkers().size(), 3u);
    // Reserved workers no longer count as free, though they are still residents; releasing them
    // restores the 3.
    EXPECT_EQ(counter(), "0/5");
    office->releaseReservedWorkers();
    EXPECT_EQ(counter(), "3/5");
    EXPECT_FALSE(office->areAllResidentsHome());
}

TEST_F(MajorOfficeTest, UpgradesAndRepairsStartOnlyOnIdleAffordableBuildings) {
    core::refptr<GBuildingConfiguration> mill(new GBuildingConfiguration());
    mill->Kind = GBK_PRODUCE;
    mill->Level = 1;
    mill->Repair.Workers = 2;
    mill->Repair.Costs = amounts({{Stone, 1}});
    core::refptr<GBuildingConfiguration> next(new GBuildingConfiguration());
    next->Level = 2;
    next->Build.Workers = 2;
    Mill->setConfiguration(mill.get());
    Mill->setCondition(GBC_BROKEN);
    EXPECT_FALSE(office->startUpgrade(Mill, next.get())); // not idle
    EXPECT_FALSE(office->startRepair(Mill));              // no stone
    Level->addStockAmount(Stone, 1);
    ASSERT_TRUE(office->startRepair(Mill));
    EXPECT_EQ(Mill->getCondition(), GBC_BUSY);
    ASSERT_NE(Mill->getRunningTask(), nullptr);
    EXPECT_EQ(Mill->getIncomingWorkers().size(), 1u);
    EXPECT_EQ(Level->getStockAmount(Stone), 0);

    // The repair left the mill busy, and an upgrade needs an idle building. No build costs are set
    // for the next level, so the empty stock does not matter.
    Mill->resetCondition();
    EXPECT_TRUE(office->startUpgrade(Mill, next.get()));
    // The new configuration is in place as soon as the upgrade starts, not when its work is done.
    EXPECT_EQ(Mill->getConfiguration(), next.get());
}

TEST_F(MajorOfficeTest, AnOfficeUpgradingItselfKeepsItsWorkersInside) {
    core::refptr<GBuildingConfiguration> next(new GBuildingConfiguration());
    next->Kind = GBK_MAJOR_OFFICE;
    next->Level = 2;
    next->Build.Workers = 2;
    next->Build.Costs = amounts({{Gold, 4}});
    next->Workers = 2;
    Level->addStockAmount(Gold, 4);
    Level->setOfficeUpgrading(true);
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), office, next.get()));
    // Setting the condition together with the task starts everything: the 4 gold is paid and two
    // workers are called within this one call.
    office->setCondition(GBC_BUSY, task.get());
    EXPECT_EQ(Level->getStockAmount(Gold), 0); // paid at once, nothing carried
    EXPECT_EQ(log, (StateLog{"w4 goTo", "w3 goTo"}));
    EXPECT_TRUE(workers[4]->isResourceStoreEmpty());
    // Arrivals are reported by hand, and the task does not begin its work until both workers are
    // in.
    office->onWorkerArrived(workers[4].get());
    office->onWorkerArrived(workers[3].get());
    task->update(10); // enough workers inside
    task->update(10); // the work starts
    EXPECT_EQ(office->getReservedWorkers().size(), 2u);
    EXPECT_EQ(counter(), "3/5");
    // The limit of 100 steps makes a task that never finishes fail the next check instead of
    // hanging the test.
    for (int i = 0; i < 100 && task->getState() != GGameTask::ES_DONE; ++i)
        task->update(10);
    EXPECT_EQ(task->getState(), GGameTask::ES_DONE);
    EXPECT_TRUE(office->getReservedWorkers().empty());
    // (The new model unbound the counter: its look is applied without a
    // scene manager here.)
    EXPECT_EQ(office->getFreeWorkerCount(Worker1), 7) << "the new level houses two more";
    // Five residents plus the 2 in next->Workers make 7, and both reserved workers are free again.
    EXPECT_EQ(office->residentCount(Worker1), 7);
    EXPECT_FALSE(Level->isOfficeUpgrading());
    EXPECT_EQ(office->getCondition(), GBC_NORMAL);
}

TEST_F(MajorOfficeTest, AStoryCharacterAtHomeStandsAtTheOffice) {
    BaseNode* troll = office->findChildByName(SNameId("CharacterContainer"), 1)->findChildByName(SNameId("Troll"), 1);
    ASSERT_FALSE(troll->isVisible());
    // Built by hand because resident() only makes Worker1; the worker type is what links this
    // character to the hidden "Troll" node.
    core::refptr<test::TestWorker> character(new test::TestWorker(CharacterTroll1, &log));
    character->setBusy(false);
    office->addResident(character.get());
    office->addIncomingWorker(character.get());
    office->onWorkerArrived(character.get());
    EXPECT_TRUE(troll->isVisible());
    EXPECT_EQ(office->getResidentCount(CharacterTroll1), 1);
    EXPECT_EQ(counter(), "5/5"); // characters are not counted
    // Leaving hides the figure again, so its visibility follows the character's presence and not
    // its residency.
    office->onWorkerLeft(character.get());
    EXPECT_FALSE(troll->isVisible());
    office->setCharacterJoy(true);
    EXPECT_TRUE(office->isCharacterJoy());
}

} // namespace
} // namespace qen
