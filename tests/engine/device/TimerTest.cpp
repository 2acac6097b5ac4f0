#include "device/CTimer.h"

#include <gtest/gtest.h>

#include <time.h>

using qen::CTimer;
using qen::u32;

namespace {

// Drives the timer's real clock by hand so no test sleeps.
class TimerTest : public testing::Test {
protected:
    static u32 Now;
    static u32 readFakeClock() { return Now; }

    void SetUp() override {
        Now = 1'000'000;
        CTimer::setRealTimeSource(&readFakeClock);
    }
    void TearDown() override { CTimer::setRealTimeSource(nullptr); }

    static void advance(u32 ms) { Now += ms; }

    // Advances the clock in frame-sized steps, ticking after each.
    static void runFrames(CTimer& timer, u32 totalMs, u32 stepMs = 16) {
        for (u32 done = 0; done < totalMs; done += stepMs) {
            advance(stepMs);
            timer.tick();
        }
    }
};

u32 TimerTest::Now = 0;

TEST_F(TimerTest, NewTimerReadsZeroUntilItsFirstTick) {
    CTimer timer;
    EXPECT_FALSE(timer.isStopped());
    advance(300);
    EXPECT_EQ(timer.getTime(), 0u);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 300u);
}

TEST_F(TimerTest, VirtualTimeMovesOnlyAtTicks) {
    CTimer timer;
    advance(40);
    timer.tick();
    advance(500);
    EXPECT_EQ(timer.getTime(), 40u);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 540u);
}

TEST_F(TimerTest, StoppedTimeContinuesFromWhereItStood) {
    CTimer timer;
    advance(1000);
    timer.tick();
    timer.stop();
    EXPECT_TRUE(timer.isStopped());
    runFrames(timer, 5000);
    EXPECT_EQ(timer.getTime(), 1000u);

    timer.start();
    EXPECT_EQ(timer.getTime(), 1000u);
    advance(20);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 1020u);
}

TEST_F(TimerTest, StopsNestAndNeedAsManyStarts) {
    CTimer timer;
    advance(250);
    timer.tick();
    timer.stop();
    runFrames(timer, 100);
    timer.stop();
    runFrames(timer, 100);
    EXPECT_EQ(timer.getTime(), 250u);

    timer.start();
    EXPECT_TRUE(timer.isStopped());
    runFrames(timer, 100);
    EXPECT_EQ(timer.getTime(), 250u);

    timer.start();
    EXPECT_FALSE(timer.isStopped());
    advance(30);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 280u);
}

TEST_F(TimerTest, StartOnARunningTimerChangesNothing) {
    CTimer timer;
    advance(100);
    timer.tick();
    timer.start();
    EXPECT_FALSE(timer.isStopped());
    advance(50);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 150u);

    // One stop must still stop it, without counting the running span twice.
    timer.stop();
    EXPECT_TRUE(timer.isStopped());
    EXPECT_EQ(timer.getTime(), 150u);
    runFrames(timer, 1000);
    EXPECT_EQ(timer.getTime(), 150u);
}

TEST_F(TimerTest, DifferencesSurviveTheWrapOfTheRealClock) {
    Now = 0xFFFFFF00u;
    CTimer timer;
    advance(0x200); // the real clock passes 2^32 and reads 0x100
    timer.tick();
    EXPECT_EQ(Now, 0x100u);
    EXPECT_EQ(timer.getTime(), 0x200u);

    timer.stop();
    Now = 0xFFFFFFF0u;
    timer.start();
    advance(0x20);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 0x220u);
}

TEST_F(TimerTest, AFasterSpeedRunsOnlyTheTimeThatFollows) {
    CTimer timer;
    advance(100);
    timer.tick();
    // Changed between ticks: the 100 ms reached stay, the next ones count 4x.
    timer.setSpeed(4);
    EXPECT_EQ(timer.getTime(), 100u);
    advance(25);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 200u);

    // A stopped timer stands still at any speed and goes on at its speed.
    timer.stop();
    runFrames(timer, 500);
    EXPECT_EQ(timer.getTime(), 200u);
    timer.start();
    advance(10);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 240u);

    // Back to real time (0 counts as 1).
    timer.setSpeed(0);
    EXPECT_EQ(timer.getSpeed(), 1u);
    advance(10);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 250u);
}

TEST(TimerClock, RealTimeFollowsTheMonotonicClock) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const u32 expected = static_cast<u32>(now.tv_sec) * 1000u + static_cast<u32>(now.tv_nsec / 1000000);
    const u32 first = CTimer::getRealTime();
    const u32 second = CTimer::getRealTime();
    EXPECT_LT(first - expected, 1000u); // taken modulo 2^32, like the engine does
    EXPECT_LT(second - first, 1000u);
}

} // namespace
