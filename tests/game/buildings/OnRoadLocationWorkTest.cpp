/*
 * Takes one on-road location through its working life in small time steps and checks its state,
 * looks and resources at each stop. Control runs from a click to a request at the main office,
 * from a worker's arrival to the timed drops, and from the step's end to another step, a fade or a
 * respawn. The derived classes log what passes by: the office answers with a flag and sends
 * nobody, so a test brings the worker itself. Most numbers come from the shared fixture, so a time
 * or amount changed there changes tick counts in several tests.
 */
#include "game/buildings/GOnRoadLocationNode.h"

#include "controls/ProgressBarNode.h"
#include "core/properties/CProperties.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/IObjectTutorialHost.h"
#include "game/buildings/IWorkerDispatcher.h"
#include "game/level/IResidentOffice.h"
#include "game/level/events/GameEvents.h"
#include "scene/KeyFrameAnimator.h"
#include "scene/NodeState.h"

#include "game/buildings/BuildingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using core::refptr;
using test::entries;
using test::StateLog;

const SNameId Worker2("Worker2");

// A location that records its states and the drops it is asked for.
class WorkLocation : public GOnRoadLocationNode {
public:
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        // The id is logged before the base class runs, so a state the base enters in turn lands
        // after the one that led to it. The log holds requests, whether or not the location has
        // such a state.
        states.push_back(test::nameOf(stateId));
        GOnRoadLocationNode::setState(stateId, fallback, depth);
    }
    // Neither this nor the override below calls the base class, so a drop is recorded and nothing
    // else happens. In drops, true marks one step's share and false the rest at the completion.
    void releaseProduce() override { ++produceReleases; }
    void dropResources(bool perStep) override { drops.push_back(perStep); }
    void makeReachable() { setReachable(true); }
    // The states played since the last call, of those the test follows.
    StateLog takeStates(const std::vector<std::string>& followed) {
        StateLog kept;
        for (const std::string& state : states)
            if (std::find(followed.begin(), followed.end(), state) != followed.end())
                kept.push_back(state);
        states.clear();
        return kept;
    }
    StateLog states;
    int produceReleases = 0;
    std::vector<bool> drops;
};

// A part of a location's look that records the states it is asked to
// enter and what it would play instead when it lacks one.
class RecordingPart : public BaseNode {
public:
    RecordingPart(BaseNode* parent) : BaseNode(SContentKey(), parent) {}
    void setOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId) override {
        // Written as asked>instead: a request for Action1_2 that would fall back on Action1_1
        // gives "Action1_2>Action1_1". Without a fallback function nothing follows the sign.
        entered.push_back(test::nameOf(stateId) + ">" + (fallback ? test::nameOf(fallback(stateId)) : ""));
        BaseNode::setOwnState(stateId, fallback, reportedId);
    }
    StateLog entered;
};

// A main office that sends what it is asked for and keeps the workers a
// finished location sets free.
class WorkOffice : public GObjectNode, public IWorkerDispatcher, public IResidentOffice {
public:
    bool dispatchWorkers(GBuildingNode*, const GResourceAmounts& demand, s32 count, bool, bool) override {
        // The demand is kept before the answer is given, so a refused request shows up in the
        // lists too. Both lists grow together: the same index means the same request.
        demands.push_back(entries(demand));
        counts.push_back(count);
        return sends;
    }
    bool hasResidentKind(SNameId) const override { return false; }
    void addResident(GWorkerNode* worker) override { residents.push_back(worker); }
    void moveResidentsTo(GObjectNode*, SNameId) override {}
    bool isExpanded() const override { return false; }
    void startExpanding() override {}

    bool sends = true;
    std::vector<std::map<std::string, s32>> demands;
    std::vector<s32> counts;
    std::vector<GWorkerNode*> residents;
};

// A level that keeps the locations it hears were finished.
class WorkLevel : public GGameLevelScene {
public:
    bool onEvent(CEvent* event) override {
        if (auto* taken = eventCast<GEventOnRoadMaterialsTaken>(event)) {
            finished.push_back(taken->Location);
            return true;
        }
        return GGameLevelScene::onEvent(event);
    }
    std::vector<GOnRoadLocationNode*> finished;
};

// A gameplay scene that records the tutorials shown at the hints.
class TutorialHost : public IObjectTutorialHost {
public:
    void showTutorialAtHint(const core::stringw& file, SNameId object) override {
        shown.push_back(std::string(core::stringc(file).c_str()) + "@" + test::nameOf(object));
    }
    std::vector<std::string> shown;
};

// A level with a main office, the step times of Worker1 (two actions of
// 100 ms in an animation of 300 ms, so a work of three drops lasts 450 ms)
// and an on-road location of one worker, three drops and two containers.
class OnRoadWorkTest : public ::testing::Test {
protected:
    OnRoadWorkTest() : level(new WorkLevel()), office(new WorkOffice()), location(new WorkLocation()) {
        SWorkStateTimes times;
        times.ActionTime = test::ints({100, 100});
        times.AnimTime = test::ints({300});
        objects = refptr<GObjectsConfiguration>(new GObjectsConfiguration());
        objects->WorkerActions[Worker1][""] = times;
        refptr<GWorkerDescription> worker2(new GWorkerDescription());
        worker2->Name = Worker2;
        objects->WorkerDescriptions[Worker2] = worker2;
        level->setObjectsConfiguration(objects.get());
        level->setGlobalConfig(&global);
        level->setMainOffice(office.get());

        record = refptr<GBuildingConfiguration>(new GBuildingConfiguration());
        record->Kind = GBK_ON_ROAD;
        record->Name = SNameId("Ruin");
        record->Build.Costs = test::amounts({{Gold, 2}});
        // Expected as the duration of the tutorial-led work of Player1, for whom no action times
        // are entered above. Work by Worker1 gets its 450 ms from those times instead.
        record->Build.Time = 700;
        record->Build.Workers = 1;
        record->BuildWorkerName = Worker1;
        record->Produce.Costs = test::amounts({{Materials, 6}});
        record->ContainerCount = 2;
        record->DropCount = 3;
        record->RewindTime = 1000;
        record->BuildingSoundCueName = SNameId("Saw");
    }

    ~OnRoadWorkTest() override {
        // The location gives up its workers while its level is still set, then leaves the level.
        // The office is unhooked last: members go in reverse order of declaration, so it is
        // destroyed before the level, which must not keep a pointer to it.
        location->releaseWorkers(false);
        location->setLevel(nullptr);
        level->setMainOffice(nullptr);
    }

    // Reads the entries into the location, then places it in the level.
    void setUpLocation(const CProperties& properties) {
        location->readProperties(properties);
        location->setLevel(level.get());
        location->setConfiguration(record.get());
        location->setCondition(GBC_NORMAL);
        location->makeReachable();
    }
    void setUpLocation() { setUpLocation(CProperties()); }

    // A worker of the kind arrives at the location that sent for it.
    void arrive(test::TestWorker* worker) {
        // WorkOffice answers a request without sending anyone, so the worker is entered as on its
        // way here, before its arrival is reported.
        location->addIncomingWorker(worker);
        location->onWorkerArrived(worker);
    }

    // Ticks of 50 ms until the state changes; the number of ticks.
    int runWhile(s32 state, int limit = 100) {
        int ticks = 0;
        // The tick that ends the state is counted, so 450 ms of work give 9. A state not held at
        // the call gives 0, and the limit of 100 ticks, 5 seconds of game time, turns a stuck
        // state into a failed check in place of an endless loop.
        while (location->getWorkState() == state && ticks < limit) {
            location->update(50);
            ++ticks;
        }
        return ticks;
    }

    GGlobalConfig global;
    refptr<GObjectsConfiguration> objects;
    refptr<GBuildingConfiguration> record;
    refptr<WorkLevel> level;
    refptr<WorkOffice> office;
    refptr<WorkLocation> location;
    // Declared ahead of the two workers, which are given its address: members are destroyed in
    // reverse order, so the log goes after the fixture's hold on them.
    StateLog log;
    // They outlive the location's lists of them.
    refptr<test::TestWorker> worker{new test::TestWorker(Worker1, &log)};
    refptr<test::TestWorker> player{new test::TestWorker(Player1, &log)};
};

TEST_F(OnRoadWorkTest, AThreeStepLocationNeedsAClickForEachStepThenCompletesAndFades) {
    CProperties properties;
    properties.setString("BuildingStateName", "A;B;C");
    properties.setInt("LockTimeOnAppear", 100);
    setUpLocation(properties);
    // The level was given the address of global in the fixture, so times set after the location is
    // placed still count when the fade begins.
    global.TimeToHideAfterBuilt = 0;
    global.HidingAfterBuiltTime = 100;

    location->appear();
    EXPECT_EQ(location->getWorkState(), GORW_LOCKED);
    EXPECT_FALSE(location->requestWork()) << "a locked location takes no click";
    EXPECT_EQ(runWhile(GORW_LOCKED), 3) << "the lock ends once its time is exceeded";
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE);

    const std::vector<std::string> steps = {"A", "B", "C"};
    for (size_t click = 0; click < steps.size(); ++click) {
        SCOPED_TRACE(click);
        location->states.clear();
        ASSERT_TRUE(location->requestWork());
        EXPECT_EQ(location->getWorkState(), GORW_AWAITING_WORKERS);
        EXPECT_EQ(location->getWorkDuration(), 450);
        location->update(50);
        EXPECT_EQ(location->getWorkState(), GORW_AWAITING_WORKERS) << "no worker is present yet";
        arrive(worker.get());
        // The tick that finds the worker starts the work without counting towards it, which is why
        // nine more are needed below: 450 / 50 = 9.
        location->update(50);
        EXPECT_EQ(location->getWorkState(), GORW_WORKING);
        EXPECT_EQ(location->takeStates(steps), StateLog{steps[click]}) << "the step's state plays as it starts";
        EXPECT_EQ(runWhile(GORW_WORKING), 9);
        EXPECT_EQ(location->getWorkState(), GORW_STEP_FINISHED);
        EXPECT_TRUE(location->isActivationPending());
        location->update(50);
        // The last step takes the other way out, to GORW_COMPLETING, and is checked after the
        // loop. Since the worker is let go after the earlier steps, the same one can arrive again
        // for the next click.
        if (click + 1 < steps.size()) {
            EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE) << "the workers go home between steps";
            EXPECT_TRUE(location->getPresentWorkers().empty());
        }
    }
    EXPECT_EQ(location->getWorkState(), GORW_COMPLETING);
    // Completing is a state of its own, and the level hears of the finish one tick later, together
    // with the change to GORW_DONE.
    EXPECT_TRUE(level->finished.empty());
    location->update(50);
    EXPECT_EQ(location->getWorkState(), GORW_DONE);
    ASSERT_EQ(level->finished.size(), 1u);
    EXPECT_EQ(level->finished[0], location.get());
    EXPECT_EQ(office->counts, (std::vector<s32>{1, 1, 1}));

    // The first tick ends the wait of 0 ms and leaves the location opaque. The second is half of
    // the 100 ms fade: 255 x 0.5 = 127.5, cut to 127.
    location->update(50);
    EXPECT_EQ(location->getTintColor().getAlpha(), 255u);
    location->update(50);
    EXPECT_EQ(location->getTintColor().getAlpha(), 127u);
    location->update(50);
    location->update(50);
    EXPECT_EQ(location->getTintColor().getAlpha(), 0u);
    EXPECT_TRUE(location->isHideDone());
}

// Rounds of one animation with two actions: the first actions of a work
// press while more drops are due than action states remain, the last ones
// play the action states in order.
TEST_F(OnRoadWorkTest, TheActionsOfARoundPressFirstThenPlayTheActionStatesInOrder) {
    setUpLocation();
    BaseNode* part = test::addNamed<BaseNode>(location.get(), "Part");
    for (const char* name : {"Action1_2", "Idle", "Action1_1"})
        part->addState(refptr<NodeState>(new NodeState(SNameId(name))).get());
    auto* shadow = new RecordingPart(location.get());
    shadow->setName(SNameId("Shadow"));
    // Drops the reference that came with new and leaves the part to its parent; the plain pointer
    // is used again at the end, while the location still lives.
    shadow->releaseRef();

    ASSERT_TRUE(location->requestWork());
    core::array<SNameId> expected;
    expected.push_back(SNameId("Action1_1"));
    expected.push_back(SNameId("Action1_2"));
    // Name ids compare by an order of their own that need not be alphabetical, so the expected
    // list is sorted the same way instead of being assumed.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(location->getActionStates().size(), 2u);
    EXPECT_EQ(location->getActionStates()[0], expected[0]) << "ordered by name id";
    EXPECT_EQ(location->getActionStates()[1], expected[1]);

    arrive(worker.get());
    location->update(50);
    location->states.clear();
    runWhile(GORW_WORKING);
    const StateLog followed = location->takeStates({"Press", "Action1_1", "Action1_2"});
    // Three drops against two action states: with 3 due the location presses, with 2 due it plays
    // the first state, with 1 due the second.
    EXPECT_EQ(followed, (StateLog{"Press", test::nameOf(expected[0]), test::nameOf(expected[1])}));
    EXPECT_EQ(location->getActionsDone(), 3);
    EXPECT_EQ(location->getRoundIndex(), 1);
    EXPECT_EQ(worker->WorkAnimations, 2) << "the animation restarts at the round's end";
    EXPECT_EQ(location->produceReleases, 0) << "a store of one step drops nothing on the way";
    // A part without the second action plays the first instead.
    EXPECT_NE(std::find(shadow->entered.begin(), shadow->entered.end(), "Action1_2>Action1_1"), shadow->entered.end());
}

TEST_F(OnRoadWorkTest, TheLevelsOnRoadTimeModifierSpeedsTheWorkUp) {
    struct SCase {
        f32 factor;
        int ticks;
    };
    // A factor that rounds a tick to nothing leaves the tick as it is.
    const SCase cases[] = {{1.f, 9}, {2.f, 5}, {0.01f, 9}};
    refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
    level->setLevelConfiguration(configuration.get());
    setUpLocation();
    for (const SCase& row : cases) {
        // A tick of 50 ms times 2 is 100, and 450 / 100 rounds up to 5 ticks. Times 0.01 it is
        // 0.5, which would come to 0 and stall the work, so 50 is used. The value is written after
        // set-up, so it has to be read later than that.
        configuration->ModifierValues.OnRoadTimeM = row.factor;
        location->setWorkState(GORW_AVAILABLE);
        ASSERT_TRUE(location->requestWork());
        arrive(worker.get());
        location->update(50);
        EXPECT_EQ(runWhile(GORW_WORKING), row.ticks) << row.factor;
        // Lets the worker go before the next row, which uses the same location and has to start
        // with nobody present.
        location->releaseWorkers(false);
    }
    // The configuration is local to this test and goes before the fixture's level does, so the
    // level lets go of it here.
    level->setLevelConfiguration(nullptr);
}

TEST_F(OnRoadWorkTest, TheWorkBarShowsTheWorkAndHidesAtItsEnd) {
    setUpLocation();
    ProgressBarNode* bar = test::addNamed<ProgressBarNode>(location.get(), "ProgressBar");
    bar->setVisible(false);
    ASSERT_TRUE(location->requestWork());
    arrive(worker.get());
    location->update(50);
    for (int tick = 0; tick < 3; ++tick)
        location->update(50);
    EXPECT_TRUE(bar->isVisible());
    // The tick that started the work is not counted, the three after it are: 3 x 50 = 150 of 450
    // ms.
    EXPECT_FLOAT_EQ(bar->getValue(), 150.f / 450.f);
    runWhile(GORW_WORKING);
    EXPECT_FALSE(bar->isVisible());
}

// One kind of resource dropped on the road by a work of three drops:
// each drop is asked for while the work runs, and neither the step's end
// nor the completion drops the store again.
TEST_F(OnRoadWorkTest, AProgressiveWorkDropsItsSharesWhileItRuns) {
    CProperties properties;
    properties.setBool("SpawnResource", true);
    setUpLocation(properties);
    ASSERT_TRUE(location->requestWork());
    EXPECT_TRUE(location->hasProgressiveDrops());
    // The 6 Materials have left the store and wait to be dropped. The kind keeps its entry in the
    // store with 0, so the map is not empty.
    EXPECT_EQ(location->getDropAmountLeft(), 6);
    EXPECT_EQ(entries(location->getResourceAmounts()), (std::map<std::string, s32>{{"Materials", 0}}));
    arrive(worker.get());
    location->update(50);
    runWhile(GORW_WORKING);
    EXPECT_EQ(location->produceReleases, 3);
    runWhile(GORW_STEP_FINISHED);
    runWhile(GORW_COMPLETING);
    EXPECT_EQ(location->getWorkState(), GORW_DONE);
    EXPECT_TRUE(location->drops.empty());
}

// Without progressive drops a store left on the road drops one step's
// share after each step but the last, and the rest at the completion.
TEST_F(OnRoadWorkTest, AStoreLeftOnTheRoadDropsPerStepAndTheRestAtTheEnd) {
    struct SCase {
        const char* steps;
        s32 materials;
        s32 food;
        bool progressive;
        std::vector<bool> drops;
    };
    const SCase cases[] = {
        {"A;B", 6, 2, false, {true, false}},         // two kinds never drop on the way
        {"A;B;C", 1, 0, false, {true, true, false}}, // a single unit is not spread
        {"A;B", 6, 0, true, {}},                     // one kind drops while the work runs
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.steps);
        // The location of the row before, or of the fixture, leaves the level before the fixture
        // gives up its reference. The fixture's destructor then takes care of the newest one.
        location->setLevel(nullptr);
        location = refptr<WorkLocation>(new WorkLocation());
        CProperties properties;
        properties.setBool("SpawnResource", true);
        properties.setString("BuildingStateName", row.steps);
        // The row's amounts count here in place of the record's 6 Materials, which the row with a
        // single unit depends on. Food of 0 is no second kind, or the last row could not drop on
        // the way.
        properties.setInt("Materials", row.materials);
        properties.setInt("Food", row.food);
        setUpLocation(properties);
        for (int guard = 0; guard < 5 && location->getWorkState() != GORW_DONE; ++guard) {
            ASSERT_TRUE(location->requestWork());
            EXPECT_EQ(location->hasProgressiveDrops(), row.progressive);
            arrive(worker.get());
            location->update(50);
            runWhile(GORW_WORKING);
            runWhile(GORW_STEP_FINISHED);
            runWhile(GORW_COMPLETING);
        }
        EXPECT_EQ(location->getWorkState(), GORW_DONE);
        EXPECT_EQ(location->drops, row.drops);
    }
}

TEST_F(OnRoadWorkTest, AnInfiniteLocationShowsItsRespawnBarAndComesBackWhole) {
    CProperties properties;
    properties.setBool("InfiniteMode", true);
    setUpLocation(properties);
    ProgressBarNode* bar = test::addNamed<ProgressBarNode>(location.get(), "RewindProgressBar");
    ASSERT_TRUE(location->requestWork());
    EXPECT_TRUE(office->demands.back().count("Gold"));
    arrive(worker.get());
    EXPECT_TRUE(location->getResourceAmounts().empty()) << "the worker carries the store away";
    location->update(50);
    runWhile(GORW_WORKING);
    runWhile(GORW_STEP_FINISHED);
    runWhile(GORW_COMPLETING);
    EXPECT_EQ(location->getWorkState(), GORW_AWAITING_RESPAWN);
    EXPECT_EQ(level->finished.size(), 1u);
    // Of a rewind of 1000 ms the first 250 give 0.25. At 950 it is still too early and exactly
    // 1000 is enough, unlike the lock on appearing, which has to be exceeded.
    location->update(250);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.25f);
    location->update(700);
    EXPECT_EQ(location->getWorkState(), GORW_AWAITING_RESPAWN);
    location->update(50);
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(entries(location->getResourceAmounts()), (std::map<std::string, s32>{{"Materials", 6}}));
    EXPECT_TRUE(location->requestWork()) << "and can be worked again";
}

TEST_F(OnRoadWorkTest, ATutorialLedWorkUsesTheGivenKindAndTheFirstOneIsFree) {
    CProperties properties;
    properties.setStringW("FirstTutorialFileName", L"first.xml");
    setUpLocation(properties);
    TutorialHost host;

    // The kind is changed to Player1 for the request, so a refusal has to undo it: template, saved
    // kind and state must read as before the click.
    office->sends = false;
    EXPECT_FALSE(location->requestWorkBy(&host, level.get(), Player1));
    EXPECT_EQ(location->workerTemplateId(), Worker1) << "a refused dispatch puts the kind back";
    EXPECT_TRUE(location->getSavedWorkerKind().isEmpty());
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE);

    office->sends = true;
    EXPECT_TRUE(location->requestWorkBy(&host, level.get(), Player1));
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_AWAITING_WORKERS);
    EXPECT_EQ(location->getBuildWorkerKind(), Player1);
    EXPECT_EQ(location->getSavedWorkerKind(), Worker1);
    EXPECT_EQ(location->getWorkDuration(), 700) << "the Build time of the configuration";
    EXPECT_EQ(office->demands.back(), (std::map<std::string, s32>{})) << "the first tutorial's work is free";
    EXPECT_FALSE(location->requestWorkBy(&host, level.get(), Player1)) << "only an available location";
    EXPECT_TRUE(host.shown.empty());

    arrive(player.get());
    EXPECT_EQ(entries(location->getResourceAmounts()), (std::map<std::string, s32>{{"Materials", 6}}))
        << "the free work leaves the store for the real one";
    location->update(50);
    EXPECT_EQ(location->getWorkState(), GORW_TUTORIAL_WORK_STARTED);
    refptr<GEventTutorialFinished> finished(new GEventTutorialFinished());
    // The event ends this work, not the clock: far less than its 700 ms has passed when the next
    // tick makes the location available.
    location->handleEvent(finished.get());
    location->update(50);
    EXPECT_EQ(location->getWorkState(), GORW_AVAILABLE) << "the real work with its costs is still to do";
    EXPECT_EQ(location->getBuildWorkerKind(), Worker1);

    EXPECT_TRUE(location->requestWorkBy(&host, level.get(), SNameId()));
    // The kind put back counts the location's workers, never an unset -1.
    EXPECT_EQ(office->demands.back(), (std::map<std::string, s32>{{"Gold", 2}, {"Worker1", 1}}))
        << "now with its costs";
}

TEST_F(OnRoadWorkTest, ACommonTutorialAlternatesWithTheClickSoundWhileTheWorkCannotStart) {
    CProperties properties;
    properties.setStringW("CommonTutorialFileName", L"common.xml");
    setUpLocation(properties);
    TutorialHost host;
    for (int click = 0; click < 3; ++click)
        EXPECT_FALSE(location->requestWorkBy(&host, level.get(), SNameId()));
    // Three clicks give two entries: the first and third show the tutorial, the second has the
    // sound's turn. The office is not asked in any of them.
    EXPECT_EQ(host.shown, (std::vector<std::string>{"common.xml@Ruin", "common.xml@Ruin"}));
    EXPECT_TRUE(office->counts.empty());
    EXPECT_FALSE(location->requestWorkBy(nullptr, level.get(), SNameId())) << "no scene shows nothing";
}

TEST_F(OnRoadWorkTest, APickupThrownFromABuildingMovesInThenActivates) {
    setUpLocation();
    location->setName(SNameId("OnRoadGold"));
    location->setCanBeHit(false);
    location->addAppearMoveState(core::vector3df(0, 0, 0), core::vector3df(40, 10, 0), 200);
    // Starts elsewhere than the first move, under the same state. One animator with two key frames
    // below means replaced; two animators would have both moves work on the location at once.
    location->addAppearMoveState(core::vector3df(5, 0, 0), core::vector3df(40, 10, 0), 200);
    NodeState* move = location->findState(SNameId("AppearMove"));
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(move->getAnimators().size(), 1u) << "a second move replaces the first";
    auto* animator = core::reflectCast<KeyFrameAnimator>(move->getAnimators()[0]);
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->getKeyFrames().size(), 2u);
    EXPECT_EQ(animator->getKeyFrames()[0].t, 0u);
    EXPECT_EQ(animator->getKeyFrames()[1].t, 200u);

    location->appearWithMove(SNameId("Jump"));
    ASSERT_EQ(location->states.size(), 2u);
    EXPECT_EQ(location->states[0].rfind("OnRoadGold", 0), 0u) << location->states[0];
    EXPECT_EQ(location->states[1], "Jump");
    EXPECT_EQ(location->getCurrentState(), move);
    EXPECT_EQ(location->getWorkState(), GORW_LOCKED);
    // 150 of 200 ms leave it on its way; the next 100 carry it past the end, and one short tick
    // follows before the hit is checked.
    location->update(150);
    EXPECT_FALSE(location->canBeHit());
    location->update(100);
    location->update(1);
    EXPECT_TRUE(location->canBeHit()) << "it can be hit once it has landed";
}

TEST_F(OnRoadWorkTest, TheWorkersAFinishedLocationHeldBecomeResidents) {
    CProperties properties;
    properties.setStringW("Workers", L"Worker2;Worker2");
    setUpLocation(properties);
    refptr<BaseNode> layer(new BaseNode());
    layer->addChild(worker.get());
    worker->setLevel(level.get());
    ASSERT_TRUE(location->requestWork());
    arrive(worker.get());
    location->complete(false);
    ASSERT_EQ(office->residents.size(), 2u);
    for (GWorkerNode* rescued : office->residents) {
        EXPECT_EQ(rescued->getTemplateName(), Worker2);
        EXPECT_EQ(rescued->getWorkerKind(), Worker2);
        EXPECT_EQ(rescued->getParent(), layer.get());
        EXPECT_EQ(rescued->getDescription(), objects->findWorkerDescription(Worker2));
        // The worker present takes the store on arrival, and those made from it must not come with
        // a copy.
        EXPECT_TRUE(rescued->getResourceAmounts().empty());
    }
    EXPECT_TRUE(location->getPresentWorkers().empty()) << "they walk home with the others";

    // Nobody present: nobody to make them from.
    refptr<WorkLocation> empty(new WorkLocation());
    empty->readProperties(properties);
    empty->setLevel(level.get());
    empty->complete(false);
    EXPECT_EQ(office->residents.size(), 2u);
    empty->setLevel(nullptr);
}

} // namespace
} // namespace qen
