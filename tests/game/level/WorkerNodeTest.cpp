/*
 * Sends workers on errands and follows their states: waiting to set out, walking to work, working,
 * resting, walking home and idle. The fixture loads a level with a road and adds two work sites,
 * an office and a building, that log what workers report to them. A test gives an order such as
 * goTo or returnHome and then calls update, which is where time passes and the state moves on.
 * Departures are regulated by fields of the site that is left and of the target, so tests set
 * those clocks by hand. The speed tests use workers without a level.
 */
#include "game/level/GWorkerNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"

#include "core/refptr.h"
#include "game/app/GGlobalConfig.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "scene/SceneManager.h"

#include "game/level/LevelSceneTestSupport.h"
#include "game/level/LevelTestSupport.h"
#include "game/level/WorkerSiteDouble.h"

#include "engine/audio/AudioFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace qen {
namespace {

using namespace test;

// A grid at (64, 32) with one road along its first row: the office's
// arrival point at its left end, the building's at its right end.
std::string roadLevel() {
    return node("GGameLevelScene", "Level", "", node("BaseNode", "Scene", "", gridWithFirstRowRoad()));
}

const core::vector2df kOfficePoint{70.f, 40.f};
const core::vector2df kBuildingPoint{185.f, 60.f};

// Records the last state it played, defined in its look or not.
class TestWorker : public GWorkerNode {
public:
    using GWorkerNode::GWorkerNode;
    void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1) override {
        lastState = stateId;
        GWorkerNode::setState(stateId, fallback, depth);
    }
    SNameId lastState;
};

// Every worker that steps on: a long tick walks the whole road.
void tick(std::initializer_list<GWorkerNode*> workers, u32 ms) {
    // Workers are updated in the order given, which matters while they queue: one updated before
    // its predecessor has left still finds that its turn has not come.
    for (GWorkerNode* worker : workers)
        worker->update(ms);
}

class WorkerNodeTest : public testing::Test, public LevelSceneFixture {
protected:
    void SetUp() override {
        level = loadLevel(L"levels/level1/Level.qscn", roadLevel());
        // A failed assertion here ends SetUp and skips the test body, so the tests can rely on the
        // level being there.
        ASSERT_TRUE(level);
        manager = core::refptr<SceneManager>(new SceneManager());
        manager->setScene(level.get());
        level->setGlobalConfig(&config);
        office = addNamed<TestWorkSite>(level->getSceneNode(), "Office");
        office->IsOffice = true;
        office->Arrivals.push_back(kOfficePoint);
        building = addNamed<TestWorkSite>(level->getSceneNode(), "Mill");
        building->Arrivals.push_back(kBuildingPoint);
        // Workers find their home through the level: goHome and returnHome make this site their
        // target.
        level->setMainOffice(office);
    }

    void TearDown() override {
        // TearDown runs even if SetUp stopped at its assertion, and then there is no manager yet.
        if (manager)
            manager->setScene(nullptr);
    }

    // A worker of width 20 at home in the office, standing on its arrival
    // point.
    TestWorker* addWorker(const char* name) {
        auto* worker = addNamed<TestWorker>(level->getSceneNode(), name);
        worker->setPosition(core::vector3df(kOfficePoint.x, kOfficePoint.y, 0.f));
        worker->setWorkerKind(SNameId("Worker1"));
        worker->setBounds(core::vector3df(20.f, 30.f, 0.f));
        worker->setLevel(level.get());
        // Comes after setLevel, since the office is known to the level and not to the worker
        // itself.
        worker->goHome(false);
        // Drops what going home has logged, so a test sees only its own steps. It also drops
        // entries of workers added earlier, so add all workers before the actions whose log is
        // checked.
        office->Log.clear();
        return worker;
    }

    // Declared before level, which is given its address: members are destroyed in reverse order,
    // so the config is still there when the fixture lets go of the level.
    GGlobalConfig config;
    core::refptr<GGameLevelScene> level;
    core::refptr<SceneManager> manager;
    TestWorkSite* office = nullptr;
    TestWorkSite* building = nullptr;
};

TEST(WorkerNodeSpeedTest, SpeedsKeepToTheDescriptionsLimits) {
    core::refptr<GWorkerNode> worker(new GWorkerNode());
    EXPECT_EQ(worker->getSpeed(), GWorkerDescription::DefaultVelocity);
    struct SCase {
        s32 asked;
        s32 speed;
    };
    // With the default description a speed is held between 100 and 300, so 1000 becomes 300, 10
    // becomes 100, and 150 passes unchanged.
    for (const SCase& c : {SCase{1000, 300}, SCase{10, 100}, SCase{150, 150}}) {
        worker->setSpeed(c.asked);
        EXPECT_EQ(worker->getSpeed(), c.speed) << c.asked;
    }
    core::refptr<GWorkerDescription> fast(new GWorkerDescription());
    fast->Velocity = 500;
    fast->MaximumVelocity = 400;
    // Taking a description applies its velocity at once, and the limit holds for that value too:
    // 500 is cut to 400.
    worker->setDescription(fast.get());
    EXPECT_EQ(worker->getSpeed(), 400);
    // A null description is ignored and the worker keeps the one it has.
    worker->setDescription(nullptr);
    EXPECT_EQ(worker->getDescription(), fast.get());
}

TEST(WorkerNodeSpeedTest, StagecoachSpeedsLeaveNoDirectionsUntilRestored) {
    core::refptr<GWorkerNode> worker(new GWorkerNode());
    core::refptr<GWorkerDescription> own(new GWorkerDescription());
    own->Name = SNameId("Player1");
    GDirectionFlags onlyRight{};
    // Index 0 stands for right. Direction 2 is left unflagged, which is what the checks before,
    // during and after the stagecoach speeds look at.
    onlyRight[0] = true;
    own->AvailableDirections[SNameId("Build")] = onlyRight;
    own->AnimationSoundCues[SNameId("Build")] = SNameId("Hammer");
    worker->setDescription(own.get());
    EXPECT_FALSE(worker->hasDirectionAnimation(2, SNameId("Build")));

    worker->applyStagecoachSpeeds();
    // If a second call saved the current description again, the stagecoach one would overwrite the
    // worker's own, and restoreDescription could not bring that back.
    worker->applyStagecoachSpeeds(); // the own description stays aside
    EXPECT_EQ(worker->getDescription()->Name, SNameId("Player1"));
    EXPECT_EQ(worker->getSpeed(), 250);
    worker->setSpeed(1000);
    EXPECT_EQ(worker->getSpeed(), 300);
    // The lower limit is now 200 instead of the usual 100, while the upper one stays at 300.
    worker->setSpeed(10);
    EXPECT_EQ(worker->getSpeed(), 200);
    // The flags of the worker's own description no longer count, and an animation without flags is
    // available in all directions.
    EXPECT_TRUE(worker->hasDirectionAnimation(2, SNameId("Build")));
    EXPECT_TRUE(worker->getDescription()->AnimationSoundCues.empty());

    worker->restoreDescription();
    EXPECT_EQ(worker->getDescription(), own.get());
    EXPECT_FALSE(worker->hasSavedDescription());
    EXPECT_FALSE(worker->hasDirectionAnimation(2, SNameId("Build")));
}

TEST(WorkerNodeSpeedTest, CopiesTakeTheErrandAndTheDescription) {
    core::refptr<GObjectNode> home(new GObjectNode());
    core::refptr<GObjectNode> mill(new GObjectNode());
    core::refptr<GWorkerNode> source(new GWorkerNode());
    core::refptr<GWorkerDescription> description(new GWorkerDescription());
    description->Velocity = 180;
    source->setDescription(description.get());
    source->setWorkerKind(SNameId("Worker1"));
    // Two orders in a row are needed to fill both targets: the second one moves home into the
    // previous target.
    source->goTo(home.get(), true);
    source->goTo(mill.get(), false);

    core::refptr<GWorkerNode> copy(new GWorkerNode());
    copy->copyValuesFrom(source.get());
    EXPECT_EQ(copy->getWorkerKind(), SNameId("Worker1"));
    EXPECT_EQ(copy->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    EXPECT_EQ(copy->getTarget(), mill.get());
    EXPECT_EQ(copy->getPreviousTarget(), home.get());
    EXPECT_EQ(copy->getDescription(), description.get());
    EXPECT_EQ(copy->getSpeed(), 180);
}

TEST(WorkerNodeSpeedTest, DirectionFlagsComeFromTheDescription) {
    core::refptr<GWorkerNode> worker(new GWorkerNode());
    core::refptr<GWorkerDescription> description(new GWorkerDescription());
    GDirectionFlags leftOnly{};
    // Index 4 stands for left, the opposite of index 0.
    leftOnly[4] = true;
    description->AvailableDirections[SNameId("Dig")] = leftOnly;
    worker->setDescription(description.get());
    struct SCase {
        s32 direction;
        const char* animation;
        bool available;
    };
    // Only a flag that exists and is off makes an animation unavailable. An animation without an
    // entry, or a direction beyond the list, counts as available.
    const SCase cases[] = {
        {4, "Dig", true},
        {0, "Dig", false},
        {0, "Chop", true},  // an animation without flags
        {0, nullptr, true}, // the empty animation
        {9, "Dig", true},   // past the list
    };
    for (const SCase& c : cases)
        EXPECT_EQ(worker->hasDirectionAnimation(c.direction, SNameId(c.animation)), c.available)
            << c.direction << " " << (c.animation ? c.animation : "");
    // Digging faces left even towards the right.
    EXPECT_EQ(worker->directionIndex({1.f, 0.f}, SNameId("Dig")), 4);
}

TEST_F(WorkerNodeTest, ThreeWorkersLeaveInTurnWithTheDepartureSpacing) {
    GWorkerNode* a = addWorker("A");
    GWorkerNode* b = addWorker("B");
    GWorkerNode* c = addWorker("C");
    building->ExpectedWorkers = 3;
    // The order of these calls fixes the queue: each worker gets the next slot of the building,
    // and it may leave once the building's departure turn has reached that slot.
    for (GWorkerNode* worker : {a, b, c})
        worker->goTo(building, false);
    EXPECT_EQ(a->getQueueSlot(), 0);
    EXPECT_EQ(b->getQueueSlot(), 1);
    EXPECT_EQ(c->getQueueSlot(), 2);
    EXPECT_EQ(building->DepartureTurn, 0);
    EXPECT_EQ(a->getPreviousTarget(), office);

    // The office's clock stands long past: the first leaves at once and
    // restarts it.
    tick({c, b, a}, 0);
    // C and B were updated first, with slots 2 and 1 against turn 0, so they stay. A has slot 0
    // and leaves, which moves the turn to 1, restarts the office's clock and stores A's speed
    // there for the spacing of the next worker.
    EXPECT_EQ(a->getWorkerState(), EWS_WALKING_TO_WORK);
    EXPECT_EQ(b->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    EXPECT_EQ(c->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    EXPECT_EQ(building->DepartureTurn, 1);
    EXPECT_EQ(office->DepartureClock, 0);
    EXPECT_EQ(office->DepartedVelocity, 260);
    // The update passed 0 ms, so A is already in its walking state without having moved.
    EXPECT_FLOAT_EQ(a->getPosition().x, kOfficePoint.x);

    // B's turn has come, but A must be more than 1.5 widths (30 units)
    // away: 122 ms x 260 / 1024 is 30, 123 ms gives 31.
    office->DepartureClock = 122;
    // C is asked before B again. Its slot 2 is still ahead of turn 1, so it would stay even if the
    // spacing were wide enough.
    tick({c, b}, 0);
    EXPECT_EQ(b->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    office->DepartureClock = 123;
    tick({c, b}, 0);
    EXPECT_EQ(b->getWorkerState(), EWS_WALKING_TO_WORK);
    EXPECT_EQ(c->getWorkerState(), EWS_ABOUT_TO_SET_OUT); // its turn came only now
    // The departure of B opened the turn for C, but the spacing is measured afresh from B, so the
    // clock has to be moved on again.
    office->DepartureClock = 123;
    tick({c}, 0);
    EXPECT_EQ(c->getWorkerState(), EWS_WALKING_TO_WORK);
    EXPECT_EQ(office->Log, "left A;left B;left C;");

    // A tick of 2000 ms is long enough for the whole road, so all three arrive within one update.
    tick({a, b, c}, 2000);
    for (GWorkerNode* worker : {a, b, c}) {
        EXPECT_EQ(worker->getWorkerState(), EWS_WORKING);
        EXPECT_FLOAT_EQ(worker->getPosition().x, kBuildingPoint.x);
    }
    EXPECT_EQ(building->Present.size(), 3u);
    // Arriving moves a worker from the list of incoming ones to that of those present.
    EXPECT_TRUE(building->Incoming.empty());
}

TEST_F(WorkerNodeTest, DepartureSpacingHoldsAfterHoursOfPlay) {
    // Ten million ms times 300 does not fit in 32 bits.
    struct SCase {
        s32 clock;
        s32 velocity;
        bool leaves;
    };
    // The product 10000000 * 300 = 3000000000 passes 2147483647, the largest s32, and would wrap
    // to a negative distance that never exceeds 30 units. Computed wider it gives over 2.9 million
    // units, and the worker leaves. With a velocity of 0 the last worker has gained no distance,
    // however long the clock has run.
    const SCase cases[] = {
        {10000000, 300, true},
        {0x7FFFFFFF, 300, true},
        {10000000, 0, false},
    };
    for (const SCase& c : cases) {
        GWorkerNode* worker = addWorker("W");
        worker->goTo(building, false);
        office->DepartureClock = c.clock;
        office->DepartedVelocity = c.velocity;
        // Without a slot the worker waits for no turn, so the spacing alone decides the outcome.
        worker->setQueueSlot(-1);
        worker->update(0);
        EXPECT_EQ(worker->getWorkerState() == EWS_WALKING_TO_WORK, c.leaves) << c.clock << " " << c.velocity;
        // Takes the worker out so that the next case starts with a single worker of this name.
        level->getSceneNode()->removeChild(worker);
    }
}

TEST_F(WorkerNodeTest, AWorkerSentToTheOfficeWaitsOnlyForTheSpacing) {
    GWorkerNode* worker = addWorker("W");
    worker->goTo(building, true);
    worker->update(0); // sets out
    worker->update(2000);
    ASSERT_EQ(worker->getWorkerState(), EWS_WORKING);
    worker->setQueueSlot(-1); // the building released it
    // The worker now leaves from the building, so it is the building's clock that counts; at 0 the
    // last departure is no distance away.
    building->DepartureClock = 0;
    worker->goTo(office, false);
    EXPECT_EQ(worker->getQueueSlot(), -1); // the office gives none
    worker->update(0);
    EXPECT_EQ(worker->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    // 5000 ms at a speed of 260 amount to 1269 units, far more than the 30 required.
    building->DepartureClock = 5000;
    worker->update(0);
    EXPECT_EQ(worker->getWorkerState(), EWS_WALKING_HOME);
    worker->update(2000);
    EXPECT_EQ(worker->getWorkerState(), EWS_IDLE);
    // The first trip, ordered with goTo's second argument true, leaves no "left W;" here, whereas
    // the departures ordered with false in the queue test each log one.
    EXPECT_EQ(office->Log, "incoming W;arrived W;");
}

TEST_F(WorkerNodeTest, WorkFacesTheLookPositionAndPlaysTheBuildingsState) {
    building->LookPosition = core::vector2df(150.f, 60.f); // left of the arrival point
    building->WorkStates = "Build";
    TestWorker* worker = addWorker("W");
    worker->goTo(building, true);
    worker->update(0); // sets out
    worker->update(2000);
    ASSERT_EQ(worker->getWorkerState(), EWS_WORKING);
    // The arrival point has x = 185 and the look position x = 150, so the worker turns left. The
    // played state joins this direction state with the building's own "Build".
    EXPECT_EQ(worker->getWorkDirectionState(), SNameId("WorkLeft"));
    worker->playWorkAnimation();
    EXPECT_EQ(worker->lastState, SNameId("WorkLeftBuild"));
}

TEST_F(WorkerNodeTest, AfterWorkTheWorkerRestsThenWalksHome) {
    struct SCase {
        const char* name;
        bool stageCompleted;
        s32 wait;
    };
    for (const SCase& c : {SCase{"resting", false, 5000}, SCase{"stage completed", true, 0}}) {
        SCOPED_TRACE(c.name);
        // Has to be set before returnHome, which decides there between resting and walking off at
        // once.
        level->setStageCompletedFlag(c.stageCompleted);
        TestWorker* worker = addWorker("W");
        worker->goTo(building, true);
        worker->update(0); // sets out
        worker->update(2000);
        ASSERT_EQ(worker->getWorkerState(), EWS_WORKING);
        worker->returnHome();
        EXPECT_FALSE(worker->isBusy());
        EXPECT_EQ(worker->getTarget(), office);
        EXPECT_EQ(worker->getPreviousTarget(), building);
        if (c.wait > 0) {
            EXPECT_EQ(worker->getWorkerState(), EWS_RESTING);
            EXPECT_EQ(worker->getWaitTime(), c.wait - 1);
            EXPECT_EQ(worker->lastState, SNameId("Stand"));
            // The rest starts with 4999 ms left. An update of 4998 leaves 1, so the worker still
            // rests, and the final millisecond sends it on its way.
            worker->update(static_cast<u32>(c.wait - 2));
            EXPECT_EQ(worker->getWorkerState(), EWS_RESTING);
            worker->update(1);
        }
        EXPECT_EQ(worker->getWorkerState(), EWS_WALKING_HOME);
        // The update that ends the rest changes the state but does not yet move the worker.
        EXPECT_FLOAT_EQ(worker->getPosition().x, kBuildingPoint.x); // from where it stood
        worker->update(2000);
        EXPECT_EQ(worker->getWorkerState(), EWS_IDLE);
        EXPECT_FLOAT_EQ(worker->getPosition().x, kOfficePoint.x);
        level->getSceneNode()->removeChild(worker);
    }
}

TEST_F(WorkerNodeTest, NextStageRequestEndsTheRest) {
    GWorkerNode* worker = addWorker("W");
    // A second worker that has nothing to rest from shows that the event starts no walk by itself.
    GWorkerNode* idle = addWorker("Idle");
    worker->goTo(building, true);
    worker->update(0); // sets out
    worker->update(2000);
    worker->returnHome();
    ASSERT_EQ(worker->getWorkerState(), EWS_RESTING);
    core::refptr<GEventNextStageRequested> event(new GEventNextStageRequested());
    // The answer is false for both workers, although the event changes the state of only one of
    // them.
    EXPECT_FALSE(worker->handleEvent(event.get()));
    EXPECT_FALSE(idle->handleEvent(event.get()));
    EXPECT_EQ(worker->getWorkerState(), EWS_WALKING_HOME);
    EXPECT_FALSE(worker->isRestAfterWork());
    EXPECT_EQ(idle->getWorkerState(), EWS_IDLE);
    EXPECT_FALSE(idle->isRestAfterWork());
}

TEST_F(WorkerNodeTest, RedirectingKeepsThePreviousTargetAndMovesTheAnnouncement) {
    auto* farm = addNamed<TestWorkSite>(level->getSceneNode(), "Farm");
    farm->Arrivals.push_back(kBuildingPoint);
    GWorkerNode* worker = addWorker("W");
    worker->goTo(building, false);
    // Redirected before any update, so the worker is still at the office. A second goTo would have
    // made the building its previous target; redirectTo keeps the office there and withdraws the
    // announcement from the building.
    worker->redirectTo(farm, false);
    EXPECT_EQ(worker->getTarget(), farm);
    EXPECT_EQ(worker->getPreviousTarget(), office);
    EXPECT_EQ(worker->getWorkerState(), EWS_ABOUT_TO_SET_OUT);
    EXPECT_EQ(building->Log, "incoming W;removed W;");
    EXPECT_EQ(farm->Log, "incoming W;");
    // A null target changes nothing, and the farm remains the destination.
    worker->redirectTo(nullptr, false);
    EXPECT_EQ(worker->getTarget(), farm);
}

TEST_F(WorkerNodeTest, StartWorkWalksTheGivenPathAndAnEmptyOneDoesNothing) {
    GWorkerNode* worker = addWorker("W");
    // Cleared first, so that the check below shows the empty path has not marked the worker as
    // busy.
    worker->setBusy(false);
    worker->startWork(building, core::array<core::vector2df>());
    EXPECT_EQ(worker->getWorkerState(), EWS_IDLE);
    EXPECT_FALSE(worker->isBusy());
    EXPECT_EQ(worker->getTarget(), office);

    core::array<core::vector2df> path;
    // The destination comes first and the starting point last, the same order in which the path
    // search delivers its points.
    path.push_back(kBuildingPoint);
    path.push_back(kOfficePoint);
    worker->startWork(building, path);
    // A given path skips the wait for turn and spacing: the worker walks at once, without an
    // update in between.
    EXPECT_EQ(worker->getWorkerState(), EWS_WALKING_TO_WORK);
    EXPECT_TRUE(worker->isBusy());
    EXPECT_FLOAT_EQ(worker->getPosition().x, kOfficePoint.x);
    worker->update(2000);
    EXPECT_EQ(worker->getWorkerState(), EWS_WORKING);
    EXPECT_EQ(building->Log, "incoming W;arrived W;");
}

TEST_F(WorkerNodeTest, MutedWorkSoundsAndMissingCuesPlayNothing) {
    config.NoPlaySoundWithTutorial.push_back(SNameId("Build"));
    core::refptr<GWorkerDescription> description(new GWorkerDescription());
    description->AnimationSoundCues[SNameId("Build")] = SNameId("Hammer");
    GWorkerNode* worker = addWorker("W");
    worker->setDescription(description.get());
    // "Build" has a cue but is on the config's mute list, which applies as the first argument is
    // true. "Chop" is not muted but has no cue in the description.
    worker->startWorkSound(true, "Build");
    worker->startWorkSound(false, "Chop");
    EXPECT_EQ(worker->getWorkSound(), nullptr);
    worker->stopWorkSound(); // nothing held: nothing to stop
}

// A cue of one scripted sound in its own group, registered once with the
// device's sound manager (over the null audio driver).
void registerTestCue(CSoundManager* sounds, const char* name, bool loop) {
    const u32 id = SNameId(name).getId();
    // The sound manager belongs to the device and may already know the cue from an earlier call,
    // in which case nothing is registered twice.
    if (sounds->findTemplate(id))
        return;
    core::refptr<CSoundCue> cue(new CSoundCue(id));
    // The temporary reference ends with this statement, so from here on the sound lives only
    // through the reference the cue has taken.
    cue->addSound(core::refptr<test::CScriptedSound>(new test::CScriptedSound(name)).get());
    test::CAudioMemoryFileSystem files;
    const char* xml = loop ? "<SoundCue GroupID=\"7\" Loop=\"true\"/>" : "<SoundCue GroupID=\"7\"/>";
    core::refptr<IReadFile> file(test::memoryFile(xml, L"cue.xml"));
    core::refptr<IXMLReader> reader(files.createXMLReader(file.get()));
    // Moves the reader onto the SoundCue element, from which readXml takes the attributes.
    reader->read();
    cue->readXml(reader.get(), nullptr);
    // A failed assertion returns only from this helper; the calling test carries on and notices
    // the lack of a cue in its own checks.
    ASSERT_TRUE(sounds->registerCue(cue.get()));
}

TEST_F(WorkerNodeTest, OnlyALoopingWorkSoundIsHeldUntilItStops) {
    CSoundManager* sounds = getDevice()->SoundManager.get();
    ASSERT_TRUE(sounds);
    registerTestCue(sounds, "WorkerTestSaw", true);
    registerTestCue(sounds, "WorkerTestKnock", false);
    core::refptr<GWorkerDescription> description(new GWorkerDescription());
    description->AnimationSoundCues[SNameId("Build")] = SNameId("WorkerTestSaw");
    description->AnimationSoundCues[SNameId("Knock")] = SNameId("WorkerTestKnock");
    GWorkerNode* worker = addWorker("W");
    worker->setDescription(description.get());

    worker->startWorkSound(false, "Knock"); // a one-shot plays on by itself
    EXPECT_EQ(worker->getWorkSound(), nullptr);
    worker->startWorkSound(false, "Build");
    CSoundCue* saw = worker->getWorkSound();
    ASSERT_TRUE(saw);
    // The second request is dropped while a loop is held; starting another would leave the first
    // without a holder to stop it.
    worker->startWorkSound(false, "Build"); // one at a time
    EXPECT_EQ(worker->getWorkSound(), saw);
    worker->stopWorkSound();
    EXPECT_EQ(worker->getWorkSound(), nullptr);

    // A worker that goes while its sound loops takes the sound with it.
    worker->startWorkSound(false, "Build");
    core::refptr<CSoundCue> looping(worker->getWorkSound());
    ASSERT_TRUE(looping);
    // The refptr takes over a reference without adding one, so this grab supplies the one it will
    // release. It also keeps the cue alive for the state check after the worker has gone.
    looping->grab();
    worker->setLevel(nullptr); // leaves the level's scheduler, which holds it
    level->getSceneNode()->removeChild(worker);
    EXPECT_NE(looping->getState(), 2);
    // Both test cues belong to group 7. Stopping it and updating the manager once clears them from
    // the device's sound manager, which outlasts this test.
    sounds->stopGroup(7);
    sounds->update(0);
}

} // namespace
} // namespace qen
