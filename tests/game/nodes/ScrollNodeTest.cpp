/*
 * Drives a scroll node with mouse events, button-style start and stop calls and direct ticks, and
 * checks the scroller's x, the speed and the scroll state along the way. A drag moves the scroller
 * with the pointer, a release turns the last moves into a speed, and ticks then use that speed up
 * until the node is idle. The tests call tick() by hand, so the elapsed time is exact and
 * positions can be worked out on paper. The last test puts the node in an open scene instead, to
 * see it find the scheduler.
 */
#include "game/nodes/GScrollNode.h"

#include "core/events/RouteEvent.h"
#include "core/threads/CScheduler.h"
#include "device/events/CEventMouseInput.h"
#include "scene/SceneNode.h"

#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

using core::refptr;

// A 200 wide scroll node over a 600 wide scroller: the scroller's x runs
// from 0 down to -400.
class ScrollNodeTest : public ::testing::Test {
protected:
    // Bounds are set before onLoaded() and updateDirty(), so the node meets a finished layout. The
    // low end of the x range is the difference of the two widths: 200 - 600 = -400.
    ScrollNodeTest() : node(new GScrollNode()) {
        node->setBounds(core::vector3df(200.f, 50.f, 0.f));
        scroller = test::addNamed(node.get(), "Scroller");
        scroller->setBounds(core::vector3df(600.f, 50.f, 0.f));
        scroller->setPosition(core::vector3df(0.f, 3.f, 4.f));
        node->onLoaded();
        node->updateDirty();
    }

    // Sends the event down from the node, then drops the reference that `new` gave it, so callers
    // hand over a fresh event and must not use it afterwards.
    void send(CEvent* event) {
        node->forwardToChildren(ERM_CHILDREN_FIRST, event);
        event->releaseRef();
    }
    void down(s32 x) { send(new CEventMouseInputLeftDown(x, 10)); }
    void move(s32 x) { send(new CEventMouseInputMove(x, 10)); }
    void up(s32 x) { send(new CEventMouseInputLeftUp(x, 10)); }

    // A drag from x 300 whose last moves end `lastStep` and then
    // `lastStep` + `finalStep` from its start, released there.
    void flick(s32 lastStep, s32 finalStep) {
        // The first move of -40 starts the drag but does not count towards the speed. The tests
        // get 3 times the sum of the last two steps, so -10 and -10 give -60.
        down(300);
        move(300 - 40);
        move(300 - 40 + lastStep);
        move(300 - 40 + lastStep + finalStep);
        up(300 - 40 + lastStep + finalStep);
    }

    void ticks(u32 count, u32 elapsed = GScrollNode::kTickIntervalMs) {
        for (u32 i = 0; i < count; ++i)
            node->tick(elapsed);
    }

    f32 x() const { return scroller->getPosition().x; }

    refptr<GScrollNode> node;
    BaseNode* scroller;
};

} // namespace

TEST_F(ScrollNodeTest, AFlickOfThreePixelsOrLessDoesNotGlide) {
    struct SCase {
        s32 lastStep;
        s32 finalStep;
        bool glides;
    };
    // The two steps count together, in either direction: -1 and -2 make 3 pixels and stop dead, -2
    // and -2 make 4 and glide.
    const SCase cases[] = {
        {-1, -2, false},
        {-2, -2, true},
        {0, 3, false},
        {2, 2, true},
        {0, 0, false},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(testing::Message() << row.lastStep << " then " << row.finalStep);
        scroller->setPosition(core::vector3df(-100.f, 3.f, 4.f));
        flick(row.lastStep, row.finalStep);
        EXPECT_EQ(node->getScrollState() != GScrollNode::ESS_IDLE, row.glides);
        EXPECT_EQ(node->getSpeed() != 0.f, row.glides);
    }
}

TEST_F(ScrollNodeTest, DraggingMovesTheScrollerInItsParentsUnitsAndReanchorsAtTheEdges) {
    // The y of 3.2 shows that dragging rounds the position too: it comes out as 3.
    scroller->setPosition(core::vector3df(-100.f, 3.2f, 4.f));
    down(300);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_DRAGGING);
    move(250);
    EXPECT_EQ(scroller->getPosition(), core::vector3df(-150.f, 3.f, 4.f));

    // Past the right edge the drag starts over: moving back moves at once.
    move(450);
    // Pointer 450 would put the scroller at -100 + 150 = 50, so it is held at 0 and 450 becomes
    // the new anchor. Pointer 440 then gives -10.
    EXPECT_EQ(x(), 0.f);
    move(440);
    EXPECT_EQ(x(), -10.f);
    move(-1000);
    // The pointer is now 1450 left of the anchor at 450, far past the limit, so x stops at -400
    // and the anchor moves to -1000.
    EXPECT_EQ(x(), -400.f);
    move(-990);
    EXPECT_EQ(x(), -390.f);
    up(-990);

    // A scaled node takes the pointer's offset at half its length.
    node->setScale(core::vector3df(2.f, 2.f, 1.f));
    node->updateDirty();
    scroller->setPosition(core::vector3df(-100.f, 3.f, 4.f));
    down(300);
    move(280);
    EXPECT_EQ(x(), -110.f);
}

TEST_F(ScrollNodeTest, AGlideDeceleratesToAStopAndRoundsWhereItStops) {
    scroller->setPosition(core::vector3df(-100.f, 3.f, 4.f));
    // The last two moves covered -20: a speed of -60, decelerating at 150.
    flick(-10, -10);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_DECELERATING);
    EXPECT_FLOAT_EQ(node->getSpeed(), -60.f);
    EXPECT_FLOAT_EQ(node->getAppliedAcceleration(), 150.f);
    // The drag has carried the scroller 60 to the left, from -100 to -160, before the glide
    // begins.
    const f32 released = x();
    ticks(1);
    EXPECT_FLOAT_EQ(x(), released - 60.f * 0.03f) << "the step takes the speed the tick began with";
    EXPECT_NE(x(), std::floor(x())) << "fractional while gliding";
    // Each tick takes 150 * 0.03 = 4.5 off the speed. After 13 ticks it is -60 + 58.5 = -1.5,
    // still moving; the 14th would make it +3, and that change of sign is the stop.
    ticks(12);
    EXPECT_NE(node->getScrollState(), GScrollNode::ESS_IDLE);
    ticks(1);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_IDLE) << "stopped when the speed changed sign";
    EXPECT_EQ(node->getSpeed(), 0.f);
    // The 14 steps cover (14 * 60 - 4.5 * 91) * 0.03 = 12.915, where 91 is the sum of 0 to 13.
    // From -160 that is -172.915, which rounds to -173.
    EXPECT_EQ(x(), std::floor(released - 12.915f + 0.5f));
    const f32 stopped = x();
    ticks(20);
    EXPECT_EQ(x(), stopped);

    // A left button down stops a glide and starts a drag.
    flick(-10, -10);
    ticks(2);
    down(0);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_DRAGGING);
}

// A deceleration whose speed lands exactly on 0 stops there instead of
// speeding up backwards into an edge.
TEST_F(ScrollNodeTest, ASpeedThatLandsExactlyOnZeroStops) {
    node->setDeceleration(90.f);
    scroller->setPosition(core::vector3df(-200.f, 3.f, 4.f));
    flick(-5, -10);
    ASSERT_FLOAT_EQ(node->getSpeed(), -45.f);
    // Half a second at 90 takes exactly 45 off.
    ticks(1, 500);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_IDLE);
    EXPECT_EQ(node->getSpeed(), 0.f);
    const f32 stopped = x();
    // The one step was -45 * 0.5 = -22.5 from -255, so the scroller rests far from both edges. Ten
    // more long ticks would show it moving if any speed were left.
    ticks(10, 500);
    EXPECT_EQ(x(), stopped);
    EXPECT_GT(x(), -400.f);
    EXPECT_LT(x(), 0.f);
}

TEST_F(ScrollNodeTest, ButtonsAccelerateToTheMaxSpeedAndASlowReleaseStopsAtOnce) {
    scroller->setPosition(core::vector3df(-400.f, 3.f, 4.f));
    node->startScrollForward();
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_FORWARD);
    // The speed grows by 4.5 a tick: 44 ticks give 198, and the 45th would give 202.5 but is held
    // at 200. Even at full speed 50 ticks cover at most 300 of the 400 units, so no edge cuts the
    // run short.
    ticks(44);
    EXPECT_FLOAT_EQ(node->getSpeed(), 44 * 4.5f);
    ticks(1);
    EXPECT_EQ(node->getSpeed(), 200.f);
    EXPECT_EQ(node->getAppliedAcceleration(), 0.f);
    ticks(5);
    EXPECT_EQ(node->getSpeed(), 200.f);
    EXPECT_NE(x(), std::floor(x())) << "button scrolling never rounds";
    node->stopScroll();
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_DECELERATING);
    EXPECT_EQ(node->getAppliedAcceleration(), -150.f);

    // Released under 30 a second: stopped at once.
    node->startScrollBackward();
    node->setPosition(core::vector3df());
    // A fresh node starts from speed 0, so six ticks backwards give 6 * -4.5 = -27, just under the
    // limit.
    refptr<GScrollNode> slow(new GScrollNode());
    slow->setBounds(core::vector3df(200.f, 50.f, 0.f));
    test::addNamed(slow.get(), "Scroller")->setBounds(core::vector3df(600.f, 50.f, 0.f));
    slow->onLoaded();
    slow->startScrollBackward();
    for (int i = 0; i < 6; ++i)
        slow->tick(GScrollNode::kTickIntervalMs);
    EXPECT_FLOAT_EQ(slow->getSpeed(), -27.f);
    slow->stopScroll();
    EXPECT_EQ(slow->getScrollState(), GScrollNode::ESS_IDLE);
    EXPECT_EQ(slow->getSpeed(), 0.f);
    // Outside button scrolling a stop changes nothing.
    slow->stopScroll();
    EXPECT_EQ(slow->getScrollState(), GScrollNode::ESS_IDLE);
}

TEST_F(ScrollNodeTest, MotionStopsOnAnEdgeAndANarrowScrollerStaysRightAligned) {
    flick(10, 10);
    scroller->setPosition(core::vector3df(-1.5f, 3.f, 4.f));
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_DECELERATING_BACK);
    // The flick left a speed of +60, so one tick steps 60 * 0.03 = 1.8 from -1.5, past 0. The edge
    // holds the position and ends the motion in the same tick.
    ticks(1);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_IDLE);
    EXPECT_EQ(x(), 0.f);

    scroller->setBounds(core::vector3df(120.f, 50.f, 0.f));
    // A scroller of 120 in a node of 200 has a single allowed x, 200 - 120 = 80, so neither a call
    // nor a button can move it away.
    node->scrollBy(-30.f);
    EXPECT_EQ(x(), 80.f);
    node->startScrollBackward();
    ticks(3);
    EXPECT_EQ(x(), 80.f);
    EXPECT_EQ(node->getScrollState(), GScrollNode::ESS_IDLE);
}

TEST_F(ScrollNodeTest, ScrollingByCodeClampsAndRounds) {
    struct SCase {
        f32 from;
        f32 by;
        f32 to;
    };
    // Halves round upwards: -10 + 3.5 = -6.5 becomes floor(-6.5 + 0.5) = -6. The last two rows
    // overshoot and are held at 0 and -400.
    const SCase cases[] = {
        {0.f, -12.4f, -12.f},
        {-10.f, 3.5f, -6.f},
        {-10.f, 1000.f, 0.f},
        {-10.f, -1000.f, -400.f},
    };
    for (const SCase& row : cases) {
        scroller->setPosition(core::vector3df(row.from, 3.4f, 4.f));
        node->scrollBy(row.by);
        EXPECT_EQ(scroller->getPosition(), core::vector3df(row.to, 3.f, 4.f)) << row.from << " by " << row.by;
    }
}

TEST_F(ScrollNodeTest, JoinsTheScenesSchedulerWhenScrollingFirstStops) {
    test::SOpenScene open;
    open.scene->addChild(node.get());
    EXPECT_EQ(node->getScheduler(), nullptr);
    node->stopScroll();
    EXPECT_EQ(node->getScheduler(), open.scheduler());
    node->setScheduler(nullptr);
    up(10);
    EXPECT_EQ(node->getScheduler(), open.scheduler()) << "a release joins as well";
    // Both ties are undone while `open` still exists, since the fixture's node outlives this local
    // scene.
    node->setScheduler(nullptr);
    open.scene->removeChild(node.get());
}
