#include "engine/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qen;
using qen::testing_support::CRecordingReceiver;
using qen::testing_support::SFakeClock;

namespace {

// The application's frame settings, beside the device's own defaults.
constexpr u32 AppMinInterval = 10;
constexpr u32 AppMaxStep = 200;
constexpr u32 LagLimit = CQENDevice::UpdateLagLimit;

// A headless device whose timer runs on the fake clock, one receiver that
// notes every update and render, and frames driven like the run loop does
// it: move the clock, tick the timer, step.
class FrameStepTest : public testing::Test {
protected:
    void SetUp() override {
        SFakeClock::install(50'000);
        minInterval = CQENDevice::DefaultMinUpdateInterval;
        maxStep = CQENDevice::DefaultMaxUpdateStep;
        device = new CQENDevice(SQENDeviceParameters());
        device->addEventReceiver(&receiver, 0);
    }

    void TearDown() override {
        device->removeEventReceiver(&receiver);
        device->releaseRef();
        SFakeClock::uninstall();
    }

    void useAppSettings() {
        minInterval = AppMinInterval;
        maxStep = AppMaxStep;
    }

    // One frame `ms` after the previous one; returns the update steps sent.
    std::vector<u32> frameAfter(u32 ms, bool doUpdate = true, bool doRender = true) {
        SFakeClock::now() += ms;
        device->Timer->tick();
        receiver.forget();
        device->frameStep(doUpdate, doRender, minInterval, maxStep, lagLimit);
        return receiver.updates;
    }

    // Where the update clock stands against the timer; negative when behind.
    s64 updateLead() const { return static_cast<s32>(device->getLastUpdateTime() - device->Timer->getTime()); }

    u32 minInterval = 0;
    u32 maxStep = 0;
    u32 lagLimit = LagLimit;
    CRecordingReceiver receiver{"recorder", nullptr};
    CQENDevice* device = nullptr;
};

struct SGapCase {
    const char* what;
    bool appSettings;
    u32 gap;
    std::vector<u32> updates;
    s64 leftOver; // virtual time still owed after the frame
};

TEST_F(FrameStepTest, OneFrameAfterAGapSendsTheExpectedSteps) {
    const std::vector<u32> thirteenSteps(13, 15);
    const SGapCase cases[] = {
        {"below the minimum interval", true, 7, {}, 7},
        {"one ordinary step", true, 35, {35}, 0},
        {"lag beyond the limit is dropped", true, 900, {200}, 0},
        {"a long gap in maximum steps", false, 47, {15, 15, 15}, 2},
        {"lag dropped, then maximum steps", false, 400, thirteenSteps, 5},
        {"exactly one maximum step", false, 15, {15}, 0},
        {"exactly the minimum interval", false, 5, {5}, 0},
    };
    for (const SGapCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.appSettings)
            useAppSettings();
        EXPECT_EQ(frameAfter(c.gap), c.updates);
        EXPECT_EQ(receiver.renders, 1u) << "the render event goes out every frame";
        EXPECT_EQ(updateLead(), -c.leftOver);
    }
}

TEST_F(FrameStepTest, TheRemainderOfALongGapGoesOutWithTheNextFrame) {
    EXPECT_EQ(frameAfter(47), (std::vector<u32>{15, 15, 15}));
    // 2 ms were owed; 3 more make the minimum interval of 5.
    EXPECT_EQ(frameAfter(3), (std::vector<u32>{5}));
    EXPECT_EQ(updateLead(), 0);
}

TEST_F(FrameStepTest, RepeatCountSendsEachStepSeveralTimesAndRunsAhead) {
    useAppSettings();
    device->UpdateRepeatCount = 2;

    EXPECT_EQ(frameAfter(20), (std::vector<u32>{20, 20}));
    EXPECT_EQ(updateLead(), 20);

    // Ahead of the timer reads as a huge lag: every frame now catches up a
    // full lag limit, twice. This is the developer's fast-forward.
    for (u32 frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(frameAfter(12), (std::vector<u32>{200, 200}));
        EXPECT_EQ(updateLead(), 200);
    }

    device->UpdateRepeatCount = 1;
    EXPECT_EQ(frameAfter(12), (std::vector<u32>{200}));
    EXPECT_EQ(updateLead(), 0);
}

TEST_F(FrameStepTest, RepeatCountAppliesToEveryMaximumStep) {
    device->UpdateRepeatCount = 3;
    // 47 ms with steps of 15: the first step, sent three times, already
    // covers 45 ms, so the catch-up ends there.
    EXPECT_EQ(frameAfter(47), (std::vector<u32>{15, 15, 15}));
    EXPECT_EQ(updateLead(), -2);
}

TEST_F(FrameStepTest, ZeroRepeatCountAndZeroStepCountAsOne) {
    useAppSettings();
    device->UpdateRepeatCount = 0;
    EXPECT_EQ(frameAfter(35), (std::vector<u32>{35}));

    minInterval = 0;
    maxStep = 0;
    EXPECT_EQ(frameAfter(3), (std::vector<u32>{1, 1, 1}));
}

// A faster clock with the update step and the lag limit at the level's
// 20 ms tick: over the same real second of uneven frames every frame sends
// at most one update, every update is one 20 ms step, and there are more
// of them than at real time (as many as the frames allow).
TEST_F(FrameStepTest, AFasterClockSendsMoreStepsOfTheSameLengthOneAFrame) {
    const u32 frames[] = {7, 3, 16, 9, 12, 5, 21, 2};
    auto stepsOfOneRealSecond = [&](u32 speed) {
        device->Timer->setSpeed(speed);
        std::vector<u32> steps;
        for (u32 real = 0, i = 0; real < 1000; ++i) {
            const u32 ms = frames[i % 8];
            real += ms;
            const std::vector<u32> sent = frameAfter(ms);
            EXPECT_LE(sent.size(), 1u) << "speed " << speed << ", frame " << i;
            steps.insert(steps.end(), sent.begin(), sent.end());
        }
        return steps;
    };
    minInterval = 20;
    maxStep = 20;
    lagLimit = 20;
    const std::vector<u32> real = stepsOfOneRealSecond(1);
    const std::vector<u32> fast = stepsOfOneRealSecond(4);
    EXPECT_EQ(std::count(real.begin(), real.end(), 20u), static_cast<long>(real.size()));
    EXPECT_EQ(std::count(fast.begin(), fast.end(), 20u), static_cast<long>(fast.size()));
    // 8 frames take 75 ms: at 4x, 7 of the 8 bring 20 ms or more.
    EXPECT_GE(real.size(), 30u);
    EXPECT_GE(fast.size(), 2 * real.size());
}

TEST_F(FrameStepTest, RenderOnlyFramesStopTheTimerAndStillRender) {
    frameAfter(16, false, true);
    EXPECT_TRUE(device->Timer->isStopped());
    EXPECT_TRUE(receiver.updates.empty());
    EXPECT_EQ(receiver.renders, 1u);
}

TEST_F(FrameStepTest, IdleFramesStopTheTimerAndSendNothing) {
    frameAfter(16, false, false);
    EXPECT_TRUE(device->Timer->isStopped());
    EXPECT_TRUE(receiver.updates.empty());
    EXPECT_EQ(receiver.renders, 0u);
}

TEST_F(FrameStepTest, AfterAPauseTheFirstFrameSendsAtMostOneOrdinaryStep) {
    EXPECT_EQ(frameAfter(10), (std::vector<u32>{10}));
    frameAfter(0, false, false);
    ASSERT_TRUE(device->Timer->isStopped());

    // A minute passes while the application is inactive.
    for (int i = 0; i < 60; ++i)
        frameAfter(1000, false, false);
    EXPECT_TRUE(receiver.updates.empty());

    // The virtual time stood still: the resumed frame owes nothing yet, the
    // next one a single ordinary step.
    EXPECT_TRUE(frameAfter(16).empty());
    EXPECT_FALSE(device->Timer->isStopped());
    EXPECT_EQ(receiver.renders, 1u);
    EXPECT_EQ(frameAfter(12), (std::vector<u32>{12}));
}

TEST_F(FrameStepTest, NoUpdateDueStillRendersEveryFrame) {
    useAppSettings();
    for (u32 frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        frameAfter(2);
        EXPECT_EQ(receiver.renders, 1u);
    }
    // Four frames of 2 ms: 8 ms, still below the interval of 10.
    EXPECT_TRUE(receiver.updates.empty());
    EXPECT_EQ(frameAfter(2), (std::vector<u32>{10}));
}

TEST_F(FrameStepTest, StepsContinueAcrossTheWrapOfTheVirtualClock) {
    useAppSettings();
    // Bring the virtual clock to just before 2^32 ms; that first frame drops
    // all but the lag limit.
    EXPECT_EQ(frameAfter(0xFFFFFF00u), (std::vector<u32>{200}));
    for (u32 frame = 0; frame < 32; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(frameAfter(16), (std::vector<u32>{16}));
    }
    EXPECT_LT(device->Timer->getTime(), 0x1000u) << "the clock did wrap";
}

TEST_F(FrameStepTest, UpdateEventRidesOnOneReusedObject) {
    CEventSystemFlowUpdate* const update = device->UpdateEvent;
    CEventSystemFlowRender* const render = device->RenderEvent;
    useAppSettings();
    frameAfter(35);
    frameAfter(12);
    EXPECT_EQ(device->UpdateEvent, update);
    EXPECT_EQ(device->RenderEvent, render);
    EXPECT_EQ(update->elapsed, 12u);
}

TEST_F(FrameStepTest, UpdateStopsAtAReceiverThatHandlesIt) {
    CRecordingReceiver later{"later", nullptr};
    receiver.handles = true;
    device->addEventReceiver(&later, 5);
    frameAfter(10);
    EXPECT_EQ(receiver.updates, (std::vector<u32>{10}));
    EXPECT_TRUE(later.updates.empty());
    EXPECT_EQ(later.renders, 0u);
    device->removeEventReceiver(&later);
}

} // namespace
