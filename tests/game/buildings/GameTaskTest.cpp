/*
 * Runs the tasks that keep a building busy (build, repair, fire fighting, capture, and packing or
 * unpacking an office) tick by tick and checks their timing, the states played, the events sent
 * and the condition left behind. The usual path is: change the records, call open, make the task,
 * hand it to the mill with setCondition(GBC_BUSY, task), let workers arrive, then tick. Tasks that
 * need workers wait until they have come, pass through a starting state, run, and end as done. The
 * mill's played states, the office's dispatches, the workers' log and the event tally are the
 * shared evidence the tests read.
 */
#include "game/buildings/GGameTaskServe.h"

#include "game/app/GGlobalConfig.h"
#include "game/buildings/GGameTaskCamp.h"
#include "game/buildings/GGameTaskCapture.h"

#include "game/app/GObjectsConfiguration.h"
#include "game/level/events/GameEvents.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::amounts;
using test::StateLog;

const SNameId kMill("Mill");
const SNameId kMill2("Mill2");
const SNameId kBuild("Build");

// Counts the game events of each id that reach the level.
class CEventTally : public IEventHandler {
public:
    // Returning false lets the event go on to the level's own handling, which the tests also
    // depend on.
    bool onEvent(CEvent* event) override {
        ids.push_back(event->getTypeId());
        return false;
    }
    int count(u32 id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    std::vector<u32> ids;
};

// What a task did, tick by tick (10 ms each): the states the building
// played, stamped with the ms the work had run (scaled time counts as
// ticks x 10), and how many ticks the work ran.
struct STaskRun {
    StateLog states;
    int runningTicks = 0;
};

class GameTaskTest : public testing::Test, public test::BuildingLevelFixture {
protected:
    // The records are only prepared here; open hands the first one to the mill, so a test can
    // still change them before it calls open.
    GameTaskTest() {
        mill = record(kMill, 1);
        mill->NextLevelName = kMill2;
        mill2 = record(kMill2, 2);
        Objects->BuildingTemplates[kMill] = mill;
        Objects->BuildingTemplates[kMill2] = mill2;
        setTimes(test::ints({50}), test::ints({100}));
    }

    // The worker counts differ on purpose, 2 to build, 1 to repair and 3 against fire, so a
    // dispatch shows which part of the record was used.
    static core::refptr<GBuildingConfiguration> record(SNameId name, s32 level) {
        core::refptr<GBuildingConfiguration> result(new GBuildingConfiguration());
        result->Kind = GBK_PRODUCE;
        result->Name = name;
        result->Level = level;
        result->WorkerWorkStates = "Build";
        result->Build.Workers = 2;
        result->Build.Costs = amounts({{Gold, 5}});
        result->Repair.Workers = 1;
        result->PutOutFire.Workers = 3;
        result->PutOutFire.Time = 1000;
        return result;
    }

    // The times are filed under the worker kind and the name "Build", the same name that record
    // puts into WorkerWorkStates. With no times filed the work has a total time of 0.
    void setTimes(const core::array<s32>& actions, const core::array<s32>& animations) {
        SWorkStateTimes& times = Objects->WorkerActions[Worker1][core::stringc("Build")];
        times.ActionTime = actions;
        times.AnimTime = animations;
    }

    void open() {
        ASSERT_TRUE(openLevel(test::marker("185;60;0")));
        Mill->setConfiguration(mill.get());
        // Each open makes the handler listen at the level just opened, so a test that opens twice
        // keeps counting in the same tally.
        Level->addPreHandler(&tally);
    }

    // Workers of the kind that came to the mill.
    void arrive(SNameId kind, int count) {
        // Each worker is announced before it arrives, since the building ignores an arrival it
        // does not expect.
        for (int i = 0; i < count; ++i) {
            core::refptr<test::TestWorker> worker(new test::TestWorker(kind, &workerLog));
            Mill->addIncomingWorker(worker.get());
            Mill->onWorkerArrived(worker.get());
            workers.push_back(worker);
        }
    }

    // Ticks the task by 10 ms until it is done (at most `limit` ticks).
    STaskRun run(GGameTaskServe& task, int limit = 1000) {
        // The state is read before the update, so the tick that switches the task to running is
        // not counted, while the tick that finishes it is. A state played during the start is
        // therefore stamped 0, and one played in the fifth running tick 50. The limit ends the
        // loop for a task that never gets done.
        STaskRun result;
        size_t seen = Mill->states.size();
        for (int tick = 0; tick < limit && task.getState() != GGameTask::ES_DONE; ++tick) {
            const bool running = task.getState() == GGameTask::ES_RUNNING;
            task.update(10);
            if (running)
                ++result.runningTicks;
            for (; seen < Mill->states.size(); ++seen)
                result.states.push_back(Mill->states[seen] + "@" + std::to_string(result.runningTicks * 10));
        }
        return result;
    }

    core::refptr<GBuildingConfiguration> mill;
    core::refptr<GBuildingConfiguration> mill2;
    CEventTally tally;
    StateLog workerLog;
    std::vector<core::refptr<test::TestWorker>> workers;
};

TEST_F(GameTaskTest, ABuildPlaysItsPhasesInStepsAndReportsTheCompletedBuilding) {
    open();
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), Mill, mill2.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    // The mill already carries the record of the next level while the work is still to be done.
    EXPECT_EQ(Mill->getConfiguration(), mill2.get());
    EXPECT_EQ(Office->Dispatches, StateLog{"Worker1 x2"});
    // Work time: one action of 50 fits into the animation of 100, so seven
    // steps of 100; the phases change 50 ms into each step.
    EXPECT_EQ(task->getTotalTime(), 700.f);
    EXPECT_EQ(task->getPhaseTime(6), 50);

    task->update(10);
    EXPECT_EQ(task->getState(), GGameTask::ES_WAITING);
    arrive(Worker1, 2);
    Mill->states.clear();
    // The phases go on past the 700 ms of work: the last one, at 750, falls into the half second
    // that follows before the task finishes.
    const STaskRun result = run(*task);
    EXPECT_EQ(result.states,
              (StateLog{"UnSelect@0",
                        "UpgradeFirst1@50",
                        "UpgradeFirst2@150",
                        "UpgradeFirst3@250",
                        "RepairJump@350",
                        "RepairJump@450",
                        "UpgradeLast1@550",
                        "UpgradeLast2@650",
                        "UpgradeLast3@750",
                        "Repaired@1210"}));
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    EXPECT_EQ(Mill->getRunningTask(), nullptr);
    EXPECT_EQ(tally.count(GET_BUILDING_COMPLETED), 1);
    EXPECT_TRUE(Mill->getPresentWorkers().empty());
    // These workers have no name, so each entry starts with the space that would follow it.
    EXPECT_EQ(workerLog, (StateLog{" startWorkSound", " startWorkSound", " returnHome", " returnHome"}));
    EXPECT_FALSE(task->update(10)); // done: the scheduler drops it
}

TEST_F(GameTaskTest, AShortWorkSkipsTheRepeatedMiddlePhase) {
    setTimes(test::ints({50, 50}), test::ints({100}));
    open();
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), Mill, mill2.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    EXPECT_EQ(task->getTotalTime(), 350.f); // two actions fit: 100 / 2 x 7
    arrive(Worker1, 2);
    Mill->states.clear();
    const STaskRun result = run(*task);
    // The phases stay 100 ms apart although the work is shorter; only the two RepairJump steps are
    // missing. The end comes in the first tick beyond 350 + 500 = 850 ms, at 860.
    EXPECT_EQ(result.states,
              (StateLog{"UnSelect@0",
                        "UpgradeFirst1@50",
                        "UpgradeFirst2@150",
                        "UpgradeFirst3@250",
                        "UpgradeLast1@350",
                        "UpgradeLast2@450",
                        "UpgradeLast3@550",
                        "Repaired@860"}));
}

TEST_F(GameTaskTest, TheBuildTimeFactorHalvesTheDuration) {
    int ticks[2] = {};
    for (int i = 0; i < 2; ++i) {
        LevelConfiguration->ModifierValues.BuildTimeM = i == 0 ? 1.f : 2.f;
        open();
        core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), Mill, mill2.get()));
        Mill->setCondition(GBC_BUSY, task.get());
        arrive(Worker1, 2);
        ticks[i] = run(*task).runningTicks;
        EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    }
    EXPECT_EQ(ticks[0], 121); // past 700 + 500 ms
    // Each tick of 10 ms counts as 20, and the closing half second is scaled too: 60 ticks make
    // exactly 1200, which is not yet past it, so the 61st ends the work.
    EXPECT_EQ(ticks[1], 61);
}

TEST_F(GameTaskTest, PuttingOutAFireLastsItsTimePlaysOnlyItsLookAndLeavesTheBuildingBroken) {
    open();
    // The condition before GBC_BUSY decides what the repair task does: fire makes it a fire fight,
    // GBC_BROKEN a real repair. It has to be set before the task is made, because the busy
    // condition replaces it.
    Mill->setCondition(GBC_ON_FIRE);
    core::refptr<GGameTaskRepair> task(new GGameTaskRepair(Level.get(), Mill, mill.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    EXPECT_TRUE(task->isFireFight());
    EXPECT_EQ(task->getTotalTime(), 1000.f);
    EXPECT_EQ(Office->Dispatches, StateLog{"Worker1 x3"});
    arrive(Worker1, 2);
    task->update(10);
    EXPECT_EQ(task->getState(), GGameTask::ES_WAITING); // three were sent
    arrive(Worker1, 1);
    Mill->states.clear();
    const STaskRun result = run(*task);
    // The record's own 1000 ms are used instead of the action times. 1000 + 500 = 1500 must be
    // exceeded, hence 1510.
    EXPECT_EQ(result.states, (StateLog{"PutOutFire@0", "UnSelect@0", "Broken@1510"}));
    // A fire that is put out leaves damage, so a repair of its own is still needed and no repaired
    // event is sent.
    EXPECT_EQ(Mill->getCondition(), GBC_BROKEN);
    EXPECT_EQ(tally.count(GET_FIRE_PUT_OUT), 1);
    EXPECT_EQ(tally.count(GET_BUILDING_REPAIRED), 0);
}

TEST_F(GameTaskTest, ARepairPlaysTheRepairPhasesAndReportsTheRepairedBuilding) {
    open();
    Mill->setCondition(GBC_BROKEN);
    core::refptr<GGameTaskRepair> task(new GGameTaskRepair(Level.get(), Mill, mill.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    arrive(Worker1, 1);
    Mill->states.clear();
    const STaskRun result = run(*task);
    // Guards the access to the third entry below.
    ASSERT_GE(result.states.size(), 3u);
    EXPECT_EQ(result.states[0], "Repair@0");
    EXPECT_EQ(result.states[2], "RepairFirst1@50");
    EXPECT_EQ(result.states.back(), "Repaired@1210");
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    EXPECT_EQ(tally.count(GET_BUILDING_REPAIRED), 1);
}

TEST_F(GameTaskTest, TheTaskWaitsForTheKindOfWorkersItSent) {
    // The worker kind named by the record being built replaces the level's usual kind, both for
    // the dispatch and for the count the task waits on. Two workers of the usual kind therefore do
    // not start it.
    mill2->BuildWorkerName = CharacterTroll1;
    open();
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), Mill, mill2.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    EXPECT_EQ(Office->Dispatches, StateLog{"CharacterTroll1 x2"});
    EXPECT_EQ(task->getWorkerKind(), CharacterTroll1);
    arrive(Worker1, 2);
    task->update(10);
    EXPECT_EQ(task->getState(), GGameTask::ES_WAITING);
    arrive(CharacterTroll1, 2);
    task->update(10);
    EXPECT_EQ(task->getState(), GGameTask::ES_STARTING);
}

TEST_F(GameTaskTest, WithoutWorkTimesTheWorkEndsOnceHalfASecondPassed) {
    Objects->WorkerActions.clear();
    open();
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), Mill, mill2.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    EXPECT_EQ(task->getTotalTime(), 0.f);
    arrive(Worker1, 2);
    // With a total time of 0 only the half second remains: 50 ticks reach 500 ms exactly, and the
    // 51st passes it.
    EXPECT_EQ(run(*task).runningTicks, 51);
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
}

TEST_F(GameTaskTest, ATaskWhoseWorkersNeverComeKeepsWaiting) {
    open();
    core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(Level.get(), Mill, mill2.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    arrive(Worker1, 1);
    // One of two workers is not enough. The limit of 200 ticks ends the run, since the task does
    // not finish by itself.
    EXPECT_TRUE(run(*task, 200).states.empty());
    EXPECT_EQ(task->getState(), GGameTask::ES_WAITING);
    EXPECT_EQ(Mill->getCondition(), GBC_BUSY);
}

TEST_F(GameTaskTest, ACaptureCompletesTheTickAfterTheFirstWorkerArrived) {
    mill->Capture.Workers = 2;
    open();
    core::refptr<GGameTaskCapture> task(new GGameTaskCapture(Level.get(), Mill, mill.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    EXPECT_EQ(Office->Dispatches, StateLog{"Worker1 x2"});
    EXPECT_EQ(task->requiredWorkers(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(task->update(30)); // nobody came: still waiting
    EXPECT_EQ(task->getState(), GGameTask::ES_WAITING);
    // Two workers are required and sent, yet one is enough to start a capture. From there each
    // tick moves the task on by one state, and the tick that reaches ES_DONE still returns true;
    // the next one returns false.
    arrive(Worker1, 1);
    const s32 expected[] = {GGameTask::ES_STARTING, GGameTask::ES_RUNNING, GGameTask::ES_DONE};
    for (s32 state : expected) {
        EXPECT_TRUE(task->update(30));
        EXPECT_EQ(task->getState(), state);
    }
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    EXPECT_EQ(workerLog, (StateLog{" returnHome"}));
    EXPECT_FALSE(task->update(30));
}

TEST_F(GameTaskTest, CompressingIsAnnouncedAtOnceAndLastsTwoUnscaledSeconds) {
    // A factor of 2 would halve the 200 ticks if this task scaled its time.
    LevelConfiguration->ModifierValues.BuildTimeM = 2.f;
    open();
    core::refptr<GGameTaskCompressing> task(new GGameTaskCompressing(Level.get(), Mill, mill.get()));
    // The event is sent when the task is made, before its first tick.
    EXPECT_EQ(tally.count(GET_MAJOR_OFFICE_COMPRESSED), 1);
    int ticks = 0;
    while (task->getState() != GGameTask::ES_DONE && ticks < 1000) {
        task->update(10);
        ++ticks;
    }
    EXPECT_EQ(ticks, 1 + 200); // the start, then 2000 ms
    EXPECT_FALSE(task->update(10));
    task->cancel(); // finished: nothing changes
    EXPECT_EQ(task->getState(), GGameTask::ES_DONE);
}

TEST_F(GameTaskTest, ExpandingLastsTheGlobalTimeAndAnnouncesTheStageReady) {
    GGlobalConfig global;
    global.MajorOfficeExpandingTime = 3500;
    open();
    Level->setGlobalConfig(&global);
    Mill->setCondition(GBC_NORMAL);
    core::refptr<GGameTaskExpanding> task(new GGameTaskExpanding(Level.get(), Mill, mill.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    EXPECT_EQ(task->getDuration(), 3500.f);
    Mill->states.clear();
    task->update(10);
    EXPECT_EQ(Mill->states, StateLog{"Expanding"});
    // The first tick only starts the task. 349 more make 3490 ms, and the next reaches 3500, which
    // is enough: no half second is added here.
    for (int i = 0; i < 349; ++i)
        task->update(10);
    EXPECT_EQ(tally.count(GET_STAGE_READY), 0);
    task->update(10);
    EXPECT_EQ(tally.count(GET_STAGE_READY), 1);
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    EXPECT_FALSE(task->update(10));
}

TEST_F(GameTaskTest, CancellingARunningCampTaskLeavesTheOfficeNormal) {
    open();
    Mill->setCondition(GBC_NORMAL);
    core::refptr<GGameTaskExpanding> task(new GGameTaskExpanding(Level.get(), Mill, mill.get()));
    Mill->setCondition(GBC_BUSY, task.get());
    task->update(10);
    // A cancelled task still gives the office back in its normal condition, but does not announce
    // the stage as ready.
    task->cancel();
    EXPECT_EQ(task->getState(), GGameTask::ES_DONE);
    EXPECT_EQ(Mill->getCondition(), GBC_NORMAL);
    EXPECT_EQ(Mill->getRunningTask(), nullptr);
    EXPECT_EQ(tally.count(GET_STAGE_READY), 0);
}

} // namespace
} // namespace qen
