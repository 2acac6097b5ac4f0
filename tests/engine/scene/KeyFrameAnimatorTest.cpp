/*
 * Plays key-frame animators read from scene-file text on a scheduler and compares the node's
 * values with numbers worked out by hand. The usual path is load, which reads, binds, applies and
 * starts the animator, followed by run, which feeds time to the scheduler; a recorder in the
 * state's place collects the reports of an ended or looped run. A few tests call advance or
 * setProperties directly to reach cases that reading would filter out. Tests that loop over cases
 * make a new animator each time but go on using the same recorder and scheduler.
 */
#include "engine/scene/AnimatorTestSupport.h"
#include "support/LogRecorder.h"

#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "scene/KeyFrameAnimator.h"

#include <gtest/gtest.h>

#include <set>

namespace qen {
namespace {

using animtest::AnimTestNode;
using animtest::FinishedRecorder;
using test::LogRecorder;

// One node, one scheduler, one key-frame animator read from a scene-file
// element, a recorder in place of the state.
class KeyFrameAnimatorTest : public ::testing::Test {
protected:
    KeyFrameAnimatorTest() : node(new AnimTestNode()), scheduler(new CScheduler()), animator(new KeyFrameAnimator()) {
        animator->setState(&state);
    }

    // Reads the element, binds the animator to the node, applies it at its
    // start and starts it, as a state does.
    void load(const std::string& element) {
        // ASSERT_TRUE needs a function that returns void, and a failure leaves load, not the test
        // that called it.
        ASSERT_TRUE(animtest::readAnimator(*animator, element));
        animator->bind(node.get());
        // Applying before starting puts the start values on the node before the first tick. Tests
        // that check the node or the cursor right after load depend on it.
        animator->apply(true, 0.f);
        animator->start(scheduler.get());
    }

    // Advances the scheduler in steps of `step` ms, `count` times.
    void run(u32 step, u32 count = 1) {
        // Separate updates, so ticks fall at known times: run(25, 3) updates the scheduler at 25,
        // 50 and 75 ms.
        for (u32 n = 0; n < count; ++n)
            scheduler->update(step);
    }

    // An animator that has ended leaves the scheduler, so this tells whether ticks still reach it.
    // It is not the same as isRunning, which can stay true after a stop.
    bool onScheduler() const { return animator->getScheduler() == scheduler.get(); }

    // Declared first so that it is destroyed last: the animator is given the plain address of this
    // recorder, which has to outlive it.
    FinishedRecorder state;
    core::refptr<AnimTestNode> node;
    core::refptr<CScheduler> scheduler;
    core::refptr<KeyFrameAnimator> animator;
};

// Alpha from 0 to 10 over 100 ms with the segment's interpolation.
std::string alphaRamp(const char* interpolation, const char* period = "25") {
    // The interpolation is a whole attribute, such as i="0"; an empty string leaves it out, which
    // makes the segment a step. A period of 25 puts a tick exactly on the end at 100 ms, while one
    // of 30 passes it at 120.
    return std::string("<Animator Type=\"KeyFrame\" Period=\"") + period +
           "\"><Properties><float Name=\"Alpha\" Value=\"0\" /></Properties>"
           "<KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"100\" " +
           interpolation + " Value0=\"10\" /></Animator>";
}

// Expected Alpha on the 0 to 10 ramp at three ticks. The value at 100 ms needs no field, since
// every interpolation arrives at 10.
struct SSample {
    const char* interpolation;
    f32 at25;
    f32 at50;
    f32 at75;
};

TEST_F(KeyFrameAnimatorTest, SegmentsReachTheirValuesAtTheSampleTimes) {
    const SSample samples[] = {
        {"i=\"0\"", 2.5f, 5.f, 7.5f},      // linear
        {"i=\"1\"", 0.625f, 2.5f, 5.625f}, // quadratic in: 10 t^2
        {"i=\"2\"", 4.375f, 7.5f, 9.375f}, // quadratic out: 10 t (2 - t)
        {"", 0.f, 0.f, 0.f},               // step: nothing before arrival
    };
    for (const SSample& sample : samples) {
        SCOPED_TRACE(sample.interpolation);
        // A fresh node and animator for each sample, so no value or cursor carries over. The new
        // animator needs the recorder set again, because the fixture's constructor did that for
        // the first one only.
        node = core::refptr<AnimTestNode>(new AnimTestNode());
        animator = core::refptr<KeyFrameAnimator>(new KeyFrameAnimator());
        animator->setState(&state);
        load(alphaRamp(sample.interpolation));
        EXPECT_FLOAT_EQ(node->Alpha, 0.f);
        run(25);
        // A quarter of the way, t is 0.25: linear gives 2.5, quadratic in 10 * 0.0625 = 0.625, and
        // quadratic out 10 * 0.25 * 1.75 = 4.375. A small tolerance absorbs rounding between key
        // frames.
        EXPECT_NEAR(node->Alpha, sample.at25, 1e-4f);
        run(25);
        EXPECT_NEAR(node->Alpha, sample.at50, 1e-4f);
        run(25);
        EXPECT_NEAR(node->Alpha, sample.at75, 1e-4f);
        EXPECT_TRUE(onScheduler());
        run(25);
        EXPECT_FLOAT_EQ(node->Alpha, 10.f);
        // The tick that reaches the last key frame also takes the animator off the scheduler;
        // there is no extra tick to notice the end.
        EXPECT_FALSE(onScheduler());
    }
}

TEST_F(KeyFrameAnimatorTest, StepSegmentLeavesTheNodeAloneUntilItsKeyFrameIsReached) {
    // A step, and an interpolation beyond the last easing (which only key
    // frames made in code can carry: reading turns it into a step), which
    // moves nothing either.
    for (const s32 interpolation : {SKeyFrame::kStep, SKeyFrame::kLastEasing + 1}) {
        SCOPED_TRACE(interpolation);
        node = core::refptr<AnimTestNode>(new AnimTestNode());
        animator = core::refptr<KeyFrameAnimator>(new KeyFrameAnimator());
        animator->setState(&state);
        // Read by hand instead of through load, because the key frames have to be changed before
        // the animator is bound and started.
        ASSERT_TRUE(animtest::readAnimator(*animator, alphaRamp("")));
        // A copy of the array, since clearKeyFrames below empties the animator's own.
        core::array<SKeyFrame> frames = animator->getKeyFrames();
        ASSERT_EQ(frames.size(), 2u);
        frames[1].i = interpolation;
        core::refptr<CProperties> properties;
        // Takes a reference of the test's own on the property set, so the set is still there to be
        // handed back after clearKeyFrames. It goes back before the frames are added, so that
        // their values have properties to belong to.
        properties.share(animator->getProperties());
        animator->clearKeyFrames();
        animator->setProperties(properties.get());
        for (const SKeyFrame& frame : frames)
            animator->addKeyFrame(frame);
        animator->bind(node.get());
        animator->apply(true, 0.f);
        animator->start(scheduler.get());

        // 42 lies outside the ramp from 0 to 10, so any write would show. The write counter also
        // catches a write that puts the same value back.
        node->Alpha = 42.f;
        const u32 writes = node->AlphaWrites;
        run(25, 3);
        EXPECT_FLOAT_EQ(node->Alpha, 42.f);
        EXPECT_EQ(node->AlphaWrites, writes);
        run(25);
        // The fourth tick reaches 100 ms, and only now is the key frame's value written.
        EXPECT_FLOAT_EQ(node->Alpha, 10.f);
    }
}

TEST_F(KeyFrameAnimatorTest, ReportsTheEndOnceWithTheTimeLeftInTheSegment) {
    load(alphaRamp("i=\"0\"", "30"));
    run(30, 3);
    EXPECT_TRUE(state.Events.empty());
    run(30);
    // Ticks fall at 30, 60, 90 and 120 ms. The last one passes the end at 100, and the 20 ms left
    // over are handed on in the report.
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_EQ(state.Events[0].animator, animator.get());
    EXPECT_EQ(state.Events[0].time, 20);
    EXPECT_FALSE(state.Events[0].looped);
    EXPECT_FALSE(animator->isRunning());
    run(30, 3);
    // The animator has left the scheduler, so further time cannot cause a second report.
    EXPECT_EQ(state.Events.size(), 1u);
}

TEST_F(KeyFrameAnimatorTest, SeveralPropertiesOfSeveralTypesMoveTogether) {
    load("<Animator Type=\"KeyFrame\" Period=\"50\"><Properties>"
         "<int Name=\"Count\" Value=\"0\" /><vector2d Name=\"Offset\" Value=\"0;0\" />"
         "<float Name=\"Missing\" Value=\"0\" /></Properties>"
         "<KeyFrame t=\"0\" Value0=\"0\" Value1=\"0;0\" Value2=\"0\" />"
         "<KeyFrame t=\"100\" i=\"0\" Value0=\"100\" Value1=\"10;-20\" Value2=\"5\" /></Animator>");
    // The working value of the property the node lacks stays where it
    // started, between key frames and on one.
    core::refptr<IPropertyData> missing;
    // Holding a reference keeps the old value object alive, so the pointer comparison further down
    // cannot be fooled by a new object at a reused address.
    missing.share(animator->getProperties()->getValue(2));
    run(50);
    // Half of the 100 ms segment: each property is blended in its own type, so 0 to 100 gives 50,
    // and "0;0" to "10;-20" gives 5 and -10.
    EXPECT_EQ(node->Count, 50);
    EXPECT_FLOAT_EQ(node->Offset.x, 5.f);
    EXPECT_FLOAT_EQ(node->Offset.y, -10.f);
    EXPECT_EQ(animator->getProperties()->getValue(2)->toString(), core::stringc("0"));
    run(50);
    EXPECT_EQ(node->Count, 100);
    // The last key frame holds 5 for this property, but the node has nowhere to put it, so the
    // working value is neither replaced nor changed.
    EXPECT_EQ(animator->getProperties()->getValue(2), missing.get());
    EXPECT_EQ(missing->toString(), core::stringc("0"));
    // The property the node lacks travels in the key frames all the same.
    ASSERT_EQ(animator->getKeyFrames()[1].values.size(), 3u);
    EXPECT_EQ(animator->getKeyFrames()[1].values[2]->toString(), core::stringc("5"));
}

TEST_F(KeyFrameAnimatorTest, OneKeyFrameIsShownAtTheFirstTickAndEndsTheRun) {
    load("<Animator Type=\"KeyFrame\"><Properties><float Name=\"Alpha\" Value=\"0\" /></Properties>"
         "<KeyFrame t=\"500\" Value0=\"3\" /></Animator>");
    // Overwrites what load may already have shown, so the 3 checked below must come from the tick.
    node->Alpha = 0.f;
    run(20);
    // A single key frame has no segment leading to another, so its 500 ms are not waited for: the
    // first tick shows it and ends the run.
    EXPECT_FLOAT_EQ(node->Alpha, 3.f);
    EXPECT_FALSE(onScheduler());
    EXPECT_EQ(state.Events.size(), 1u);
}

TEST_F(KeyFrameAnimatorTest, ZeroTimeKeyFramesArePassedInTheSameTick) {
    load("<Animator Type=\"KeyFrame\"><Properties><float Name=\"Alpha\" Value=\"0\" /></Properties>"
         "<KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"0\" Value0=\"1\" />"
         "<KeyFrame t=\"0\" Value0=\"2\" /><KeyFrame t=\"100\" Value0=\"3\" /></Animator>");
    // No tick has run yet. Applying the start walks on through frames 1 and 2, which take no time,
    // and rests on frame 2 because frame 3 is 100 ms away.
    EXPECT_EQ(animator->getCursor(), 2u);
    EXPECT_FLOAT_EQ(node->Alpha, 2.f);
}

// Frames: 0 at 0, 10 at 100, 20 at 200 jumping back to frame 1.
const char* const kLoop = "<Animator Type=\"KeyFrame\" Period=\"50\"><Properties>"
                          "<float Name=\"Alpha\" Value=\"0\" /></Properties>"
                          "<KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"100\" i=\"0\" Value0=\"10\" />"
                          "<KeyFrame t=\"100\" i=\"0\" g=\"1\" Value0=\"20\" /></Animator>";

TEST_F(KeyFrameAnimatorTest, BackwardJumpLoopsReportingOnlyTheFirstLoop) {
    load(kLoop);
    run(50, 3);
    // 150 ms are the 100 up to frame 1 and half of the segment from 10 to 20.
    EXPECT_FLOAT_EQ(node->Alpha, 15.f);
    EXPECT_TRUE(state.Events.empty());
    run(50);
    // Frame 2 reached and left for frame 1 in the same tick.
    EXPECT_EQ(animator->getCursor(), 1u);
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_TRUE(state.Events[0].looped);
    // The jump happens exactly at 200 ms, so the report carries no left-over time.
    EXPECT_EQ(state.Events[0].time, 0);
    run(50);
    // Back on frame 1 the segment from 10 to 20 starts again; frame 1's own 100 ms are not spent a
    // second time, so one loop lasts 100 ms.
    EXPECT_FLOAT_EQ(node->Alpha, 15.f);
    run(50, 20);
    EXPECT_TRUE(onScheduler());
    // Another 1000 ms are ten more loops, none of them reported, and the animator goes on ticking.
    EXPECT_EQ(state.Events.size(), 1u);
}

TEST_F(KeyFrameAnimatorTest, ForwardJumpSkipsKeyFramesWithoutLooping) {
    load("<Animator Type=\"KeyFrame\" Period=\"50\"><Properties><float Name=\"Alpha\" Value=\"0\" />"
         "</Properties><KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"50\" g=\"2\" Value0=\"1\" />"
         "<KeyFrame t=\"50\" Value0=\"2\" /><KeyFrame t=\"50\" Value0=\"3\" /></Animator>");
    run(50);
    // Frame 1 is reached at 50 ms and left for frame 2 at once, so its value 1 is replaced by 2
    // and the 50 ms of frame 2 are never spent. The run ends at 100 ms, not at 150.
    EXPECT_EQ(animator->getCursor(), 2u);
    EXPECT_FLOAT_EQ(node->Alpha, 2.f);
    run(50);
    EXPECT_FLOAT_EQ(node->Alpha, 3.f);
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_FALSE(state.Events[0].looped);
}

TEST_F(KeyFrameAnimatorTest, JumpTargetsOutsideTheKeyFramesAreDroppedWithALogLine) {
    // With three key frames the valid targets are 0 to 2. The cases are the first index past the
    // end, a number too large for 16 bits, and a negative one.
    for (const char* jump : {"3", "70000", "-2"}) {
        SCOPED_TRACE(jump);
        // Created before load because the warning is written while the element is read, and anew
        // in each pass so that the count starts at 0.
        LogRecorder log;
        animator = core::refptr<KeyFrameAnimator>(new KeyFrameAnimator());
        animator->setState(&state);
        // The recorder is shared by all passes, so the report of the pass before has to go.
        state.Events.clear();
        load(std::string("<Animator Type=\"KeyFrame\" Period=\"50\"><Properties>"
                         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"0\" />"
                         "<KeyFrame t=\"50\" g=\"") +
             jump + "\" Value0=\"1\" /><KeyFrame t=\"50\" Value0=\"2\" /></Animator>");
        EXPECT_EQ(log.count(ELL_WARNING, "jump"), 1u);
        EXPECT_EQ(animator->getKeyFrames()[1].g, SKeyFrame::kNoJump);
        // With the jump dropped the frames play straight through: two segments of 50 ms, then the
        // end.
        run(50, 2);
        EXPECT_FLOAT_EQ(node->Alpha, 2.f);
        EXPECT_EQ(state.Events.size(), 1u);
    }
}

TEST_F(KeyFrameAnimatorTest, JumpTargetsAddedOutOfRangeAreNotFollowed) {
    animator->bind(node.get());
    SKeyFrame first;
    SKeyFrame second;
    second.t = 10;
    // Set in code, so the check made while reading does not apply; advance itself has to refuse a
    // target beyond the two frames.
    second.g = 9;
    animator->addKeyFrame(first);
    animator->addKeyFrame(second);
    u32 cursor = 0;
    f32 time = 15.f;
    // Of the 15 ms, 10 are used to reach frame 1. With no valid jump and no later frame the run is
    // over, so advance returns false and leaves the other 5 in time.
    EXPECT_FALSE(animator->advance(&cursor, &time));
    EXPECT_EQ(cursor, 1u);
    EXPECT_FLOAT_EQ(time, 5.f);
}

TEST_F(KeyFrameAnimatorTest, LoopThatTakesNoTimeEndsTheAdvanceWithOneLogLine) {
    struct SCase {
        const char* frames;
        // Where the cursor rests when the endless loop is cut off; in both cases that is the
        // target of the jump.
        u32 cursor;
    };
    const SCase cases[] = {
        // Frame 1 jumps back to frame 0 at once.
        {"<KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"0\" g=\"0\" Value0=\"1\" />", 0},
        // Time passes before the loop 1 -> 2 -> 1, which takes none.
        {"<KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"30\" Value0=\"1\" />"
         "<KeyFrame t=\"0\" g=\"1\" Value0=\"2\" />",
         1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.frames);
        LogRecorder log;
        animator = core::refptr<KeyFrameAnimator>(new KeyFrameAnimator());
        animator->setState(&state);
        state.Events.clear();
        load(std::string("<Animator Type=\"KeyFrame\" Period=\"50\"><Properties>"
                         "<float Name=\"Alpha\" Value=\"0\" /></Properties>") +
             c.frames + "</Animator>");
        // In the second case the first tick uses 30 of its 50 ms to reach frame 1 and would then
        // circle between frames 1 and 2 forever. The advance has to give up with time still left
        // over.
        run(50, 3);
        EXPECT_EQ(animator->getCursor(), c.cursor);
        EXPECT_TRUE(onScheduler());
        // One line for the start and three ticks together: the warning is not repeated each time
        // the loop is met again.
        EXPECT_EQ(log.count(ELL_WARNING, "takes no time"), 1u);
        ASSERT_EQ(state.Events.size(), 1u);
        EXPECT_TRUE(state.Events[0].looped);
    }
}

TEST_F(KeyFrameAnimatorTest, LoopsThatTakeTimeAreNotMistakenForZeroTimeLoops) {
    // The first pass, from frame 3 back to frame 1, takes no time; the
    // passes after it take 10 ms each (frame 2): not a spinning loop.
    LogRecorder log;
    animator->bind(node.get());
    // One column for each key frame, with its time above its jump. Frame 4 goes back to frame 1,
    // and only the step to frame 2 costs time.
    const u32 times[] = {0, 0, 10, 0, 0};
    const s32 jumps[] = {-1, -1, -1, -1, 1};
    for (u32 k = 0; k < 5; ++k) {
        SKeyFrame frame;
        frame.t = times[k];
        frame.g = jumps[k];
        animator->addKeyFrame(frame);
    }
    u32 cursor = 3;
    f32 time = 25.f;
    // From frame 3 the cursor goes to 4 and jumps to 1 for nothing. Two full passes then take 10
    // ms each and bring 25 down to 5, too little to reach frame 2 again, so it rests on frame 1. A
    // check that judged by the first pass alone would stop with all 25 left.
    EXPECT_TRUE(animator->advance(&cursor, &time));
    EXPECT_EQ(cursor, 1u);
    EXPECT_FLOAT_EQ(time, 5.f);
    EXPECT_EQ(log.count(ELL_WARNING, "takes no time"), 0u);
}

TEST_F(KeyFrameAnimatorTest, TimeSpeedScalesEveryDuration) {
    load("<Animator Type=\"KeyFrame\" Period=\"25\" TimeSpeed=\"2\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"0\" />"
         "<KeyFrame t=\"100\" i=\"0\" Value0=\"10\" /></Animator>");
    run(25);
    // A 25 ms tick counts as 50 at double speed, so the 100 ms segment is half done after one tick
    // and finished after two.
    EXPECT_FLOAT_EQ(node->Alpha, 5.f);
    run(25);
    EXPECT_FLOAT_EQ(node->Alpha, 10.f);
    EXPECT_FALSE(onScheduler());
}

TEST_F(KeyFrameAnimatorTest, TimeSpeedZeroFreezesTheAnimationWhileItKeepsTicking) {
    load("<Animator Type=\"KeyFrame\" Period=\"25\" TimeSpeed=\"0\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"0\" />"
         "<KeyFrame t=\"100\" i=\"0\" Value0=\"10\" /></Animator>");
    run(25, 10);
    EXPECT_FLOAT_EQ(node->Alpha, 0.f);
    // Each tick adds 25 * 0 = 0 ms. That is not an end: the animator stays scheduled and reports
    // nothing.
    EXPECT_TRUE(onScheduler());
    EXPECT_TRUE(state.Events.empty());
}

TEST_F(KeyFrameAnimatorTest, NegativeTimeSpeedNeverRunsBeforeTheStart) {
    load("<Animator Type=\"KeyFrame\" Period=\"25\" TimeSpeed=\"-1\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"4\" />"
         "<KeyFrame t=\"100\" i=\"0\" Value0=\"10\" /></Animator>");
    run(25, 4);
    // Four ticks would lead to -100 ms; the time is held at the start instead. The 4 comes from
    // key frame 0 and not from the property's own value, which is 0.
    EXPECT_FLOAT_EQ(node->Alpha, 4.f);
    EXPECT_EQ(animator->getCursor(), 0u);
}

// Alpha rises by 1 per millisecond, so after a random start the node's value can be compared
// directly with the elapsed time.
const char* const kThousand = "<Animator Type=\"KeyFrame\" TimeShift=\"-1\"><Properties>"
                              "<float Name=\"Alpha\" Value=\"0\" /></Properties>"
                              "<KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"1000\" i=\"0\" Value0=\"1000\" />"
                              "</Animator>";

TEST_F(KeyFrameAnimatorTest, NegativeTimeShiftStartsAtARandomTimeWithinTheKeyFrames) {
    // A fixed seed makes the 200 draws the same in every run, so the spread checked at the end
    // does not vary.
    CEngineServices::instance()->getRandomGenerator()->seed(12345);
    load(kThousand);
    std::set<s32> starts;
    for (int n = 0; n < 200; ++n) {
        animator->apply(true, 0.f);
        const f32 start = animator->getElapsed();
        // The range is 1 to 1000 with both ends included; a start at 0 is never drawn.
        ASSERT_GE(start, 1.f);
        ASSERT_LE(start, 1000.f);
        EXPECT_FLOAT_EQ(node->Alpha, start);
        starts.insert(static_cast<s32>(start));
    }
    // 200 even draws from 1000 values give about 180 different ones, so more than 100 shows a real
    // spread without depending on exact numbers.
    EXPECT_GT(starts.size(), 100u);

    // Key frames that take 1 ms in all can only start at 1.
    load("<Animator Type=\"KeyFrame\" TimeShift=\"-1\"><Properties><float Name=\"Alpha\" Value=\"0\" />"
         "</Properties><KeyFrame t=\"0\" Value0=\"0\" /><KeyFrame t=\"1\" i=\"0\" Value0=\"10\" /></Animator>");
    EXPECT_FLOAT_EQ(animator->getElapsed(), 1.f);
    EXPECT_FLOAT_EQ(node->Alpha, 10.f);
}

TEST_F(KeyFrameAnimatorTest, RandomStartsDrawFromTheEngineGenerator) {
    // The generator belongs to the engine services and is shared. load draws from it as well, so a
    // copy is only useful when taken after load.
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    load(kThousand);
    for (int n = 0; n < 5; ++n) {
        // A copy with the same history draws what the animator will draw.
        CRandomGenerator twin = *random;
        // Drawn from the copy and before apply, which leaves the engine's generator untouched.
        // Copying again in each pass keeps the two in step, however far apply has moved the real
        // one.
        const u32 expected = twin.randomInRange(1, 1000);
        animator->apply(true, 0.f);
        EXPECT_FLOAT_EQ(animator->getElapsed(), static_cast<f32>(expected));
    }
}

TEST_F(KeyFrameAnimatorTest, PositiveTimeShiftStartsThatFarIn) {
    load("<Animator Type=\"KeyFrame\" TimeShift=\"250\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"0\" />"
         "<KeyFrame t=\"200\" i=\"0\" Value0=\"10\" /><KeyFrame t=\"200\" i=\"0\" Value0=\"30\" /></Animator>");
    // The first 200 ms lead to frame 1 and 50 remain in the next segment. A quarter of the way
    // from 10 to 30 is 15, and the elapsed time adds up to the full 250.
    EXPECT_EQ(animator->getCursor(), 1u);
    EXPECT_FLOAT_EQ(animator->getSegmentTime(), 50.f);
    EXPECT_FLOAT_EQ(animator->getElapsed(), 250.f);
    EXPECT_FLOAT_EQ(node->Alpha, 15.f);

    // Inside a step segment the key frame it starts from is shown at once.
    node = core::refptr<AnimTestNode>(new AnimTestNode());
    // A value that no key frame has, so the 3 expected below must have been written by applying
    // the start. Ticks inside a step segment write nothing, but the start does.
    node->Alpha = 42.f;
    animator = core::refptr<KeyFrameAnimator>(new KeyFrameAnimator());
    animator->setState(&state);
    load("<Animator Type=\"KeyFrame\" TimeShift=\"50\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"3\" />"
         "<KeyFrame t=\"100\" Value0=\"10\" /></Animator>");
    EXPECT_FLOAT_EQ(animator->getSegmentTime(), 50.f);
    EXPECT_FLOAT_EQ(node->Alpha, 3.f);
}

TEST_F(KeyFrameAnimatorTest, DummyOnlyKeepsTimeForTheSpanOfItsKeyFrames) {
    load("<Animator Type=\"KeyFrame\" Period=\"50\" Dummy=\"1\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"70\" Value0=\"5\" />"
         "<KeyFrame t=\"100\" g=\"0\" Value0=\"6\" /><KeyFrame t=\"100\" g=\"0\" Value0=\"7\" /></Animator>");
    // A dummy keeps the times of its key frames and drops the property set and the values, so it
    // has nothing to write to a node.
    EXPECT_EQ(animator->getProperties(), nullptr);
    EXPECT_EQ(animator->getKeyFrames().size(), 3u);
    EXPECT_TRUE(animator->getKeyFrames()[1].values.empty());
    // The first frame's 70 ms are not part of the span: 100 + 100 = 200.
    EXPECT_EQ(animator->getDuration(), 200u);
    run(50, 3);
    EXPECT_TRUE(state.Events.empty());
    run(50);
    ASSERT_EQ(state.Events.size(), 1u);
    // Both later frames carry a jump to frame 0, but a dummy does not follow it: the run ends at
    // 200 ms and is not reported as a loop.
    EXPECT_FALSE(state.Events[0].looped);
    EXPECT_FALSE(onScheduler());
    EXPECT_FLOAT_EQ(node->Alpha, 0.f);
    EXPECT_EQ(node->AlphaWrites, 0u);
}

TEST_F(KeyFrameAnimatorTest, StopWithFinishShowsTheLastKeyFrame) {
    load(alphaRamp("i=\"0\""));
    run(25);
    // The first argument asks for the last key frame to be shown, the second for a report to the
    // state. Without a report isRunning stays true although the animator has left the scheduler.
    animator->stop(true, false);
    EXPECT_FLOAT_EQ(node->Alpha, 10.f);
    EXPECT_FALSE(onScheduler());
    EXPECT_TRUE(state.Events.empty());
    EXPECT_TRUE(animator->isRunning());
}

TEST_F(KeyFrameAnimatorTest, StopWithoutFinishLeavesTheValuesWhereTheyAre) {
    load(alphaRamp("i=\"0\""));
    run(25);
    // The opposite pair: Alpha stays at the 2.5 reached after 25 ms, and the state gets a report
    // that is not a loop and has no time left over.
    animator->stop(false, true);
    EXPECT_FLOAT_EQ(node->Alpha, 2.5f);
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_EQ(state.Events[0].time, 0);
    EXPECT_FALSE(state.Events[0].looped);
}

TEST_F(KeyFrameAnimatorTest, ElapsedAndDurationCountTheKeyFrameTimes) {
    load("<Animator Type=\"KeyFrame\" Period=\"50\"><Properties><float Name=\"Alpha\" Value=\"0\" />"
         "</Properties><KeyFrame t=\"30\" Value0=\"0\" /><KeyFrame t=\"100\" Value0=\"1\" />"
         "<KeyFrame t=\"100\" Value0=\"2\" /></Animator>");
    EXPECT_EQ(animator->getDuration(), 200u);
    // Elapsed time counts the first frame's 30 ms, which the duration leaves out. After 150 ms of
    // ticks it is 30 + 100 + 50 = 180.
    EXPECT_FLOAT_EQ(animator->getElapsed(), 30.f);
    run(50, 3);
    EXPECT_EQ(animator->getCursor(), 1u);
    EXPECT_FLOAT_EQ(animator->getElapsed(), 180.f);
    // Bound again, the animator starts over.
    animator->bind(node.get());
    EXPECT_EQ(animator->getCursor(), 0u);
    EXPECT_FLOAT_EQ(animator->getSegmentTime(), 0.f);
}

TEST_F(KeyFrameAnimatorTest, NewPropertySetReordersTheKeyFrameValuesByName) {
    load("<Animator Type=\"KeyFrame\"><Properties><float Name=\"Alpha\" Value=\"0\" />"
         "<int Name=\"Count\" Value=\"0\" /></Properties>"
         "<KeyFrame t=\"0\" Value0=\"1\" Value1=\"2\" /><KeyFrame t=\"100\" Value0=\"3\" Value1=\"4\" />"
         "</Animator>");
    core::refptr<CProperties> set(new CProperties());
    // The new set has another order, one new property, and other values for the two old ones. Its
    // 9 and 0.5 must not replace what the key frames hold.
    set->setInt("Count", 9);
    set->add("Offset", core::refptr<IPropertyData>(new CPropertyDataVector2d(core::vector2df(7.f, 8.f))).get());
    set->add("Alpha", core::refptr<IPropertyData>(new CPropertyDataFloat(0.5f)).get());
    animator->setProperties(set.get());
    // Every key frame keeps its own values, the first property's included.
    const SKeyFrame& first = animator->getKeyFrames()[0];
    ASSERT_EQ(first.values.size(), 3u);
    // Values are matched by name: Count moves from second place to first and keeps its 2, and
    // Alpha moves from first to last and keeps its 1. Only Offset, unknown to the frames until
    // now, takes the set's value.
    EXPECT_EQ(first.values[0]->toString(), core::stringc("2"));
    EXPECT_EQ(first.values[1]->toString(), core::stringc("7;8"));
    EXPECT_EQ(first.values[2]->toString(), core::stringc("1"));
    const SKeyFrame& frame = animator->getKeyFrames()[1];
    ASSERT_EQ(frame.values.size(), 3u);
    EXPECT_EQ(frame.values[0]->toString(), core::stringc("4"));
    EXPECT_EQ(frame.values[1]->toString(), core::stringc("7;8"));
    EXPECT_EQ(frame.values[2]->toString(), core::stringc("3"));
    // The frame has its own copy of the new value, so a later change to the set's object does not
    // reach into the key frames.
    EXPECT_NE(frame.values[1].get(), set->getValue(1));
    animator->showFrame(1);
    EXPECT_EQ(node->Count, 4);
    EXPECT_FLOAT_EQ(node->Offset.x, 7.f);
    EXPECT_FLOAT_EQ(node->Alpha, 3.f);
}

TEST_F(KeyFrameAnimatorTest, DummyKeepsNoPropertySet) {
    // Has to come before setProperties, which then drops the set it is given instead of keeping
    // it.
    animator->setDummy(true);
    core::refptr<CProperties> set(new CProperties());
    set->setInt("Count", 1);
    animator->setProperties(set.get());
    EXPECT_EQ(animator->getProperties(), nullptr);
}

TEST_F(KeyFrameAnimatorTest, CloneCopiesSettingsAndValuesDeeply) {
    animator->setName(SNameId("Fade"));
    load("<Animator Type=\"KeyFrame\" Period=\"40\" TimeSpeed=\"1.5\" TimeShift=\"30\"><Properties>"
         "<float Name=\"Alpha\" Value=\"0\" /></Properties><KeyFrame t=\"0\" Value0=\"1\" />"
         "<KeyFrame t=\"80\" i=\"4\" g=\"0\" Value0=\"2\" /></Animator>");
    core::refptr<Animator> copy(animator->clone(nullptr, nullptr));
    auto* twin = core::reflectCast<KeyFrameAnimator>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->getName(), SNameId("Fade"));
    EXPECT_EQ(twin->getInterval(), 40u);
    EXPECT_FLOAT_EQ(twin->getTimeSpeed(), 1.5f);
    EXPECT_EQ(twin->getTimeShift(), 30);
    // Target and state are links to other objects, not settings; a copy starts without them and
    // has to be bound before it can play.
    EXPECT_EQ(twin->getTarget(), nullptr);
    EXPECT_EQ(twin->getState(), nullptr);
    ASSERT_EQ(twin->getKeyFrames().size(), 2u);
    EXPECT_EQ(twin->getKeyFrames()[1].i, 4);
    EXPECT_EQ(twin->getKeyFrames()[1].g, 0);
    // Different objects with equal contents: animating or editing one animator leaves the other as
    // it was.
    EXPECT_NE(twin->getKeyFrames()[1].values[0].get(), animator->getKeyFrames()[1].values[0].get());
    EXPECT_NE(twin->getProperties(), animator->getProperties());
    // Comparing the written text covers the settings that were not checked one by one above.
    EXPECT_EQ(animtest::writeAnimator(*twin), animtest::writeAnimator(*animator));
}

TEST_F(KeyFrameAnimatorTest, ReadsAHandWrittenElementAndWritesItBack) {
    // Holds the odd cases together: an unknown child with a KeyFrame inside it, an interpolation
    // number that is not kept, a missing Value1, and a second element that the reader must not
    // touch.
    const std::string element =
        "<StartAnimator Type=\"KeyFrame\" Name=\"Pulse\" Period=\"40\" TimeSpeed=\"0.5\" TimeShift=\"-1\">"
        "<Properties><float Name=\"Alpha\" Value=\"0.25\" /><int Name=\"Count\" Value=\"1\" /></Properties>"
        "<Comment>passed over<KeyFrame t=\"999\" /></Comment>"
        "<KeyFrame t=\"0\" Value0=\"0.25\" Value1=\"1\" />"
        "<KeyFrame t=\"120\" i=\"0\" Value0=\"1\" Value1=\"5\" />"
        "<KeyFrame t=\"80\" g=\"1\" i=\"31\" Value0=\"0.5\" />"
        "</StartAnimator><Animator Type=\"KeyFrame\" />";
    // Key frames read before are replaced, not added to.
    ASSERT_TRUE(animtest::readAnimator(*animator, alphaRamp("i=\"0\"")));
    animtest::ElementInput input(element);
    animator->setName(SNameId("Pulse"));
    ASSERT_TRUE(animator->readXml(input.reader(), nullptr, input.name()));
    // The reader stops at the element's own end tag.
    EXPECT_EQ(input.reader()->getNodeType(), EXNT_ELEMENT_END);
    EXPECT_EQ(input.name(), core::stringw(L"StartAnimator"));
    // Three, not four or five: the KeyFrame inside the unknown child is passed over with it, and
    // the two frames read earlier are gone.
    ASSERT_EQ(animator->getKeyFrames().size(), 3u);
    EXPECT_EQ(animator->getKeyFrames()[2].i, SKeyFrame::kStep);
    // A missing value attribute reads as empty text.
    EXPECT_EQ(animator->getKeyFrames()[2].values[1]->toString(), core::stringc("0"));

    // Not the same text as was read. The unknown child is gone, the third frame has lost its i
    // because a step is written without one, and its missing Value1 now appears as 0.
    const std::wstring expected = L"<StartAnimator Type=\"KeyFrame\" Name=\"Pulse\" Period=\"40\" "
                                  L"TimeSpeed=\"0.5\" TimeShift=\"-1\">\r"
                                  L"\t<Properties>\r"
                                  L"\t\t<float Name=\"Alpha\" Value=\"0.25\" />\r"
                                  L"\t\t<int Name=\"Count\" Value=\"1\" />\r"
                                  L"\t</Properties>\r"
                                  L"\t<KeyFrame t=\"0\" Value0=\"0.25\" Value1=\"1\" />\r"
                                  L"\t<KeyFrame t=\"120\" i=\"0\" Value0=\"1\" Value1=\"5\" />\r"
                                  L"\t<KeyFrame t=\"80\" g=\"1\" Value0=\"0.5\" Value1=\"0\" />\r"
                                  L"</StartAnimator>\r";
    EXPECT_EQ(animtest::writeAnimator(*animator, L"StartAnimator"), expected);
}

TEST_F(KeyFrameAnimatorTest, DefaultsAreLeftOutWhenWriting) {
    animtest::readAnimator(*animator,
                           "<Animator Type=\"KeyFrame\" Dummy=\"1\"><KeyFrame t=\"5\" />"
                           "<KeyFrame t=\"10\" g=\"0\" /></Animator>");
    // Period, TimeSpeed and TimeShift hold their defaults and are left out. The jump g="0" is
    // written, because 0 is a valid target and not the sign for no jump.
    EXPECT_EQ(animtest::writeAnimator(*animator),
              std::wstring(L"<Animator Type=\"KeyFrame\" Dummy=\"1\">\r"
                           L"\t<KeyFrame t=\"5\" />\r"
                           L"\t<KeyFrame t=\"10\" g=\"0\" />\r"
                           L"</Animator>\r"));
}

TEST_F(KeyFrameAnimatorTest, EmptyElementReadsNothingBeyondItself) {
    animtest::ElementInput input("<Animator Type=\"KeyFrame\" /><KeyFrame t=\"5\" />");
    // A self-closing element has no end tag of its own. Reading on in search of one would run into
    // the KeyFrame behind it, which belongs to someone else, and so the list must stay empty.
    ASSERT_TRUE(animator->readXml(input.reader(), nullptr, input.name()));
    EXPECT_TRUE(animator->getKeyFrames().empty());
    EXPECT_EQ(animator->getInterval(), Animator::kDefaultInterval);
}

} // namespace
} // namespace qen
