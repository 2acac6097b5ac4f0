/*
 * These tests drive animators by hand and check how they start, stop and report their end. Three
 * parts work together: an animator, the CScheduler that start() attaches it to, and a
 * FinishedRecorder set as its state, whose Events list collects the finished events the assertions
 * read. Time moves only when a test calls update(). Being attached to a scheduler and having an
 * open run are separate conditions, and several tests exist to show one without the other.
 */
#include "engine/scene/AnimatorTestSupport.h"

#include "scene/KeyFrameAnimator.h"
#include "scene/SetPropsAnimator.h"
#include "scene/SetStatesAnimator.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using animtest::FinishedRecorder;

// One expected row per concrete animator class. The factory is kept as a plain function pointer,
// so one loop can check every kind.
struct SKind {
    Animator* (*create)();
    const wchar_t* name;
    u32 typeId;
    u32 interval;
};

const SKind kKinds[] = {
    {&KeyFrameAnimator::create, L"KeyFrame", EAT_KEY_FRAME, Animator::kDefaultInterval},
    {&SetPropsAnimator::create, L"SetProps", EAT_SET_PROPS, 1},
    {&SetStatesAnimator::create, L"SetStates", EAT_SET_STATES, 1},
};

TEST(AnimatorReflectionTest, EachKindNamesItselfAndAcceptsItsOwnIdAndZero) {
    EXPECT_EQ(Animator::staticTypeName(), core::stringw(L"Base"));
    EXPECT_EQ(Animator::staticClassName(), core::stringw(L"Base"));
    EXPECT_EQ(Animator::StaticTypeId, 0u);
    for (const SKind& kind : kKinds) {
        // The refptr takes over the reference that create() hands out and adds none, which is why
        // the count below is 1 and not 2.
        core::refptr<Animator> animator(kind.create());
        SCOPED_TRACE(animator->getTypeName().c_str());
        EXPECT_EQ(animator->getReferenceCount(), 1);
        EXPECT_EQ(animator->getTypeName(), core::stringw(kind.name));
        EXPECT_EQ(animator->getClassName(), core::stringw(kind.name));
        EXPECT_EQ(animator->getTypeId(), kind.typeId);
        EXPECT_EQ(animator->getInterval(), kind.interval);
        // Walking the ids from 0 to EAT_SET_STATES tests each kind against the ids of the other
        // kinds as well as its own. Id 0 is the base class's StaticTypeId, so every kind must
        // accept it.
        for (u32 id = 0; id <= EAT_SET_STATES; ++id)
            EXPECT_EQ(animator->isOfType(id), id == 0 || id == kind.typeId) << id;
        // Animators reflect no properties of their own.
        EXPECT_EQ(animator->getPropertyTable().size(), 0u);
    }
    core::refptr<Animator> keyFrame(KeyFrameAnimator::create());
    EXPECT_NE(core::reflectCast<KeyFrameAnimator>(keyFrame.get()), nullptr);
    EXPECT_EQ(core::reflectCast<SetPropsAnimator>(keyFrame.get()), nullptr);
}

// The base behaviour of starting, stopping and reporting, seen through the
// set-properties animator, which adds nothing to it.
class AnimatorRunTest : public ::testing::Test {
protected:
    // The state is declared first and so destroyed last. That order matters because an animator
    // dropped with an open run can still send its state a finished event.
    AnimatorRunTest() : scheduler(new CScheduler()), animator(new SetPropsAnimator()) { animator->setState(&state); }

    FinishedRecorder state;
    core::refptr<CScheduler> scheduler;
    core::refptr<Animator> animator;
};

TEST_F(AnimatorRunTest, StartAttachesToTheSchedulerAndMarksTheRun) {
    EXPECT_FALSE(animator->isRunning());
    EXPECT_TRUE(animator->start(scheduler.get()));
    EXPECT_TRUE(animator->isRunning());
    EXPECT_EQ(animator->getScheduler(), scheduler.get());
    EXPECT_EQ(scheduler->getClientCount(), 1u);
}

TEST_F(AnimatorRunTest, StopWithoutNoticeSendsNothingAndLeavesTheRunOpen) {
    animator->start(scheduler.get());
    // With both flags false the animator leaves the scheduler, yet isRunning() stays true, so that
    // flag can't be used to tell whether it is still being ticked.
    animator->stop(false, false);
    EXPECT_EQ(animator->getScheduler(), nullptr);
    EXPECT_EQ(scheduler->getClientCount(), 0u);
    EXPECT_TRUE(animator->isRunning());
    EXPECT_TRUE(state.Events.empty());
}

TEST_F(AnimatorRunTest, StopWithNoticeEndsTheRunWithTimeZero) {
    animator->start(scheduler.get());
    animator->stop(true, true);
    EXPECT_FALSE(animator->isRunning());
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_EQ(state.Events[0].animator, animator.get());
    EXPECT_EQ(state.Events[0].time, 0);
    EXPECT_FALSE(state.Events[0].looped);
}

TEST_F(AnimatorRunTest, FinishedEventNeedsAStateThatTakesNodeEvents) {
    // The recorder's constructor subscribes it to EEC_NODE. With another category in the mask the
    // event isn't delivered, and sendFinished returns false.
    state.setCategoryMask(EEC_GAME);
    EXPECT_FALSE(animator->sendFinished(5, true));
    EXPECT_TRUE(state.Events.empty());
    animator->setState(nullptr);
    animator->start(scheduler.get());
    // False means only that nobody heard the event: the run is closed even without a state to
    // tell.
    EXPECT_FALSE(animator->sendFinished(5, true));
    EXPECT_FALSE(animator->isRunning());
    state.setCategoryMask(EEC_NODE);
    animator->setState(&state);
    // The run is already closed here, so sendFinished doesn't need an open one. Time and loop flag
    // arrive as passed, 5 and true.
    EXPECT_TRUE(animator->sendFinished(5, true));
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_EQ(state.Events[0].time, 5);
    EXPECT_TRUE(state.Events[0].looped);
}

TEST_F(AnimatorRunTest, AnimatorOnlyTheSchedulerHoldsIsDroppedAtTheNextUpdate) {
    core::refptr<Animator> keyFrame(new KeyFrameAnimator());
    keyFrame->setState(&state);
    keyFrame->start(scheduler.get());
    animator->start(scheduler.get());
    // After these two lines only the scheduler holds the animators. Its next update lets go of
    // both, and the two of them together produce a single event.
    animator = nullptr;
    keyFrame = nullptr;
    scheduler->update(1);
    EXPECT_EQ(scheduler->getClientCount(), 0u);
    // The key-frame animator's run was still open: its state hears the end.
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_EQ(state.Events[0].time, 0);
    EXPECT_FALSE(state.Events[0].looped);
}

TEST_F(AnimatorRunTest, SetAnimatorsOnASchedulerStopAfterOneTickWithoutReporting) {
    core::refptr<animtest::AnimTestNode> node(new animtest::AnimTestNode());
    animator->bind(node.get());
    animator->start(scheduler.get());
    scheduler->update(1);
    EXPECT_EQ(animator->getScheduler(), nullptr);
    EXPECT_TRUE(state.Events.empty());
    EXPECT_TRUE(animator->isRunning());
}

// A key-frame animator started again after a stop reports its next end.
TEST(AnimatorRestartTest, StartAfterStopReportsTheNextEndAgain) {
    FinishedRecorder state;
    core::refptr<CScheduler> scheduler(new CScheduler());
    core::refptr<animtest::AnimTestNode> node(new animtest::AnimTestNode());
    core::refptr<KeyFrameAnimator> animator(new KeyFrameAnimator());
    animator->setState(&state);
    // The last key lies at 40, so a run ticked in steps of 20 ends on its second update.
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<Animator Type=\"KeyFrame\"><KeyFrame t=\"0\" />"
                                       "<KeyFrame t=\"40\" /></Animator>"));
    animator->bind(node.get());
    for (int pass = 1; pass <= 2; ++pass) {
        animator->apply(true, 0.f);
        animator->start(scheduler.get());
        scheduler->update(20);
        // This abandons the run half way, at 20 of 40, without an event. Only the second run of
        // each pass reaches 40, so the event count must equal the pass number.
        animator->stop(false, false);
        animator->apply(true, 0.f);
        animator->start(scheduler.get());
        scheduler->update(20);
        scheduler->update(20);
        EXPECT_EQ(state.Events.size(), static_cast<size_t>(pass));
        EXPECT_EQ(animator->getScheduler(), nullptr);
    }
}

// An animator restarted by its state while it reports its end stays on the
// scheduler instead of being dropped by the answer of the ending tick.
class RestartingState : public FinishedRecorder {
public:
    bool onEvent(CEvent* event) override {
        FinishedRecorder::onEvent(event);
        // The base class has already recorded the event, so the size is 1 at the first end and the
        // animator is restarted just then. The second end finds a size of 2 and lets the animator
        // finish; without this test it would restart at every end.
        if (Events.size() == 1) {
            Events.back().animator->apply(true, 0.f);
            Events.back().animator->start(Scheduler);
        }
        return true;
    }

    // Not owned. The test must set it before the first end is reported, since onEvent passes it
    // straight to start().
    CScheduler* Scheduler = nullptr;
};

TEST(AnimatorRestartTest, RestartWhileReportingTheEndKeepsTicking) {
    RestartingState state;
    core::refptr<CScheduler> scheduler(new CScheduler());
    state.Scheduler = scheduler.get();
    core::refptr<animtest::AnimTestNode> node(new animtest::AnimTestNode());
    core::refptr<KeyFrameAnimator> animator(new KeyFrameAnimator());
    animator->setState(&state);
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<Animator Type=\"KeyFrame\"><KeyFrame t=\"0\" />"
                                       "<KeyFrame t=\"40\" /></Animator>"));
    animator->bind(node.get());
    animator->start(scheduler.get());
    scheduler->update(20);
    // This update reaches 40, so the restart happens inside the tick that is ending the animator.
    // It must still be attached afterwards.
    scheduler->update(20);
    ASSERT_EQ(state.Events.size(), 1u);
    EXPECT_EQ(animator->getScheduler(), scheduler.get());
    scheduler->update(20);
    // The restarted run needs its own 40 units, again two updates. Its end isn't answered with a
    // restart, so the animator leaves the scheduler.
    scheduler->update(20);
    EXPECT_EQ(state.Events.size(), 2u);
    EXPECT_EQ(animator->getScheduler(), nullptr);
}

} // namespace
} // namespace qen
