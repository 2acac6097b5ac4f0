/*
 * Runs node states against a hand-driven scheduler and compares the exact order of events and
 * animator calls with an expected log. TimedAnimator and StateLogNode append to the fixture's one
 * log, so an entry's place shows what came before what. Many tests build states with addState and
 * addTimed, make one current through enter, advance the scheduler and compare the log. In the
 * entries 76 is a state's start, 77 its end, 75 an animator's finish and 80 the parent's notice of
 * a child's finished state. The XML tests read and write such states, with CNodeFactory creating
 * the animators.
 */
#include "scene/NodeState.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/Reflection.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "scene/Animator.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"
#include "scene/KeyFrameAnimator.h"
#include "scene/SetPropsAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using EventLog = std::vector<std::string>;

// Turns the numeric id carried by an event back into text, so that a log entry can be compared
// with the name the state was given.
std::string nameText(u32 id) { return SNameId::fromId(id).getName().c_str(); }

// An animator that runs for `Duration` ms of scheduler time (or loops over
// it) and writes what is asked of it into the test's log.
class TimedAnimator : public Animator {
    QEN_REFLECT_CLASS(Animator, 90, L"Timed")

    static constexpr u32 kTickInterval = 10;

    TimedAnimator() { setInterval(kTickInterval); }

    void apply(bool, f32) override { record("apply"); }
    f32 getElapsed() const override { return static_cast<f32>(Elapsed); }
    u32 getDuration() const override { return Duration; }

    // Recorded before the base class runs, so the entry stands ahead of anything that starting
    // causes. Elapsed goes back to 0, which lets one animator serve several runs.
    bool start(CScheduler* scheduler) override {
        record("start");
        Elapsed = 0;
        return Animator::start(scheduler);
    }
    // The finish flag shows in the entry, so a test can tell whether the state passed it on;
    // notify leaves no trace in the log.
    void stop(bool finish, bool notify) override {
        record(finish ? "stop finish" : "stop");
        Animator::stop(finish, notify);
    }
    // Adds up time until Duration is reached, then reports the finish with the time left over: at
    // Duration 30, an Elapsed of 20 and a tick of 15 give 35, so 5 is reported and kept. The
    // result tells the scheduler whether to go on ticking: a looping animator stays its client,
    // one that runs once drops out.
    bool tick(u32 elapsed) override {
        Elapsed += elapsed;
        if (Elapsed < Duration)
            return true;
        Elapsed -= Duration;
        // An animator no longer marked as running still wraps its time but sends nothing.
        if (running)
            sendFinished(static_cast<s32>(Elapsed), Loops);
        return Loops;
    }

    bool readXml(IXMLReader* reader, CContentManager*, const core::stringw& elementName) override {
        Duration = static_cast<u32>(reader->getAttributeValueAsInt(L"Duration", 0));
        Loops = reader->getAttributeValueAsInt(L"Loops", 0) == 1;
        // A self-closing element has no end tag; searching for one would read on into the elements
        // that follow it.
        if (reader->isEmptyElement())
            return true;
        // Leaves the reader on the element's own end tag. The name is passed in because the same
        // animator can stand in an Animator, StartAnimator or EndAnimator element. Input that runs
        // out ends the loop too.
        while (reader->read())
            if (reader->getNodeType() == EXNT_ELEMENT_END && reader->getNodeName() == elementName)
                break;
        return true;
    }
    bool writeXml(IXMLWriter* writer, CContentManager*, const core::stringw& elementName) const override {
        core::array<core::stringw> names;
        core::array<core::stringw> values;
        names.push_back(core::stringw(L"Duration"));
        values.push_back(core::stringw(Duration));
        // The helper puts Type and Name ahead of the attributes given here, as the text searched
        // for in WritesAndReadsBackTheThreeLists shows.
        writeElementStart(writer, elementName, names, values);
        writer->writeClosingTag(elementName.c_str());
        writer->writeLineBreak();
        return true;
    }
    Animator* clone(BaseNode*, SceneManager*) const override {
        TimedAnimator* copy = new TimedAnimator();
        // Elapsed is not copied, so a clone begins its time at 0 however long the original has
        // run. The node passed to clone is not needed, since apply touches no node.
        copyBaseSettingsTo(*copy);
        copy->Duration = Duration;
        copy->Loops = Loops;
        return copy;
    }

    void record(const char* what) {
        if (Log)
            Log->push_back(std::string(getName().getName().c_str()) + " " + what);
    }

    // Static so that clones and animators created by the factory reach the log as well, without a
    // test having to set it on each of them. While it is null, record does nothing.
    static EventLog* Log;
    u32 Duration = 0;
    bool Loops = false;
    u32 Elapsed = 0;
};

EventLog* TimedAnimator::Log = nullptr;

// An event of the id states hand to their node unchanged.
class CEventForwardedState : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_FORWARDED_STATE, EET_NODE)
};

// A node that writes the state events it hears into the test's log as
// "<node>:<event id> <state>".
class StateLogNode : public BaseNode {
public:
    StateLogNode(const SContentKey& key = SContentKey(), BaseNode* parent = nullptr, SceneManager* manager = nullptr)
        : BaseNode(key, parent, manager) {}
    QEN_NODE_CLONE(StateLogNode)

    bool handleEvent(CEvent* event) override {
        // Logged before the base class handles the event, so the entry comes ahead of whatever the
        // handlers then cause.
        if (Log)
            Log->push_back(describe(event));
        return BaseNode::handleEvent(event);
    }

    std::string describe(CEvent* event) const {
        std::string text = std::string(getName().getName().c_str()) + ":" + std::to_string(event->getTypeId());
        // eventCast gives null for an event of another class, so the chain picks the details by
        // class. An event that none of the casts accepts keeps the bare form, as in "child:74".
        if (auto* e = eventCast<CEventNodeStateStarted>(event))
            text += " " + nameText(e->reportedStateId);
        else if (auto* e = eventCast<CEventNodeStateEnded>(event))
            text += " " + nameText(e->reportedStateId) + (e->interrupted ? " interrupted" : "");
        else if (auto* e = eventCast<CEventAnimatorFinished>(event))
            text += std::string(" ") + e->animator->getName().getName().c_str() + (e->looped ? " looped" : "");
        else if (auto* e = eventCast<CEventNodeChildStateFinished>(event))
            text += " " + nameText(e->stateId);
        return text;
    }

    EventLog* Log = nullptr;
};

// Sends the node into another state when it hears a state start.
class SwitchOnStart : public IEventHandler {
public:
    SwitchOnStart(BaseNode* node, const char* to) : Node(node), To(to) { setCategoryMask(EEC_NODE); }

    // Disarms itself before changing the state, because setOwnState sends a start event of its
    // own, which would come back here and switch again.
    bool onEvent(CEvent* event) override {
        if (Armed && eventCast<CEventNodeStateStarted>(event)) {
            Armed = false;
            Node->setOwnState(To);
        }
        return false;
    }

    BaseNode* Node;
    SNameId To;
    bool Armed = true;
};

// Tells addTimed which list of a state to fill. RUN animators are applied and then started on the
// scheduler; START and END animators are only applied, so their durations never count in a run.
enum EList { RUN, START, END };

// A parent with one child that owns the states under test, a scheduler the
// test advances by hand and one log for events and animator calls.
class NodeStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimedAnimator::Log = &Log;
        Parent = core::refptr<StateLogNode>(new StateLogNode());
        Parent->setName(SNameId("parent"));
        Parent->Log = &Log;
        Child = new StateLogNode(SContentKey(), Parent.get());
        Child->setName(SNameId("child"));
        Child->Log = &Log;
        // The parent holds the child by now, so the creation reference is given up. Child is a
        // borrowed pointer that is good only as long as Parent lives.
        Child->releaseRef();
    }
    void TearDown() override {
        // Dropping the parent takes the child along. The static log pointer must be reset as well,
        // since it would otherwise outlast the Log member of this fixture.
        Parent = nullptr;
        TimedAnimator::Log = nullptr;
    }

    NodeState* addState(const char* name, const char* next = nullptr) {
        NodeState* state = new NodeState(SNameId(name));
        if (next)
            state->setNextStateId(SNameId(next));
        Child->addState(state);
        // The node keeps the only reference from here on. The returned pointer is borrowed and
        // stays good until the node drops its states.
        state->releaseRef();
        return state;
    }

    TimedAnimator* addTimed(NodeState* state, EList list, const char* name, u32 duration, bool loops = false) {
        TimedAnimator* animator = new TimedAnimator();
        animator->setName(SNameId(name));
        animator->Duration = duration;
        animator->Loops = loops;
        if (list == RUN)
            state->addAnimator(animator);
        else if (list == START)
            state->addStartAnimator(animator);
        else
            state->addEndAnimator(animator);
        // As with the states, the list's reference is the one that remains, so the pointer
        // returned here is borrowed from the state.
        animator->releaseRef();
        return animator;
    }

    // A node in no scene starts its states without a scheduler; the test
    // makes the state current that way, then runs it on its own scheduler.
    NodeState* enter(const char* name) {
        // This first start has no scheduler: it applies the animators but starts none of them and
        // ends nothing.
        Child->setOwnState(SNameId(name));
        NodeState* state = Child->getCurrentState();
        // Drops the entries of that first start, so that the log holds only the run on the test's
        // scheduler.
        Log.clear();
        if (state)
            state->start(Scheduler.get(), SNameId(name));
        return state;
    }

    EventLog Log;
    // Time passes only when a test calls update, so the expected logs do not depend on how fast
    // the test runs.
    core::refptr<CScheduler> Scheduler{new CScheduler()};
    core::refptr<StateLogNode> Parent;
    StateLogNode* Child = nullptr;
};

TEST_F(NodeStateTest, RunStartsAppliesAndEndsItsAnimatorsInOrder) {
    NodeState* open = addState("Open");
    addTimed(open, START, "s", 0);
    addTimed(open, RUN, "a", 30);
    addTimed(open, RUN, "b", 60);
    addTimed(open, END, "e", 0);
    EXPECT_EQ(open->getOwner(), Child);
    // Null animators are ignored: the lists keep their 2, 1 and 1 entries.
    open->addAnimator(nullptr);
    open->addStartAnimator(nullptr);
    open->addEndAnimator(nullptr);
    EXPECT_EQ(open->getAnimators().size(), 2u);
    EXPECT_EQ(open->getStartAnimators().size(), 1u);
    EXPECT_EQ(open->getEndAnimators().size(), 1u);

    enter("Open");
    // The start event comes first, then the start animators. Both run animators are applied before
    // the first of them is started. There is no "s start", because a start animator is applied and
    // no more.
    EXPECT_EQ(Log, (EventLog{"child:76 Open", "s apply", "a apply", "b apply", "a start", "b start"}));
    EXPECT_TRUE(open->isRunning());
    EXPECT_EQ(open->getRunningAnimators(), 2);
    EXPECT_FALSE(open->hasEnded());

    Log.clear();
    // After 30 ms a is done while b has 30 of its 60 ms left, so one of the two animators still
    // keeps the run open.
    Scheduler->update(30);
    EXPECT_EQ(Log, (EventLog{"child:75 a"}));
    EXPECT_TRUE(open->isRunning());

    Log.clear();
    Scheduler->update(30);
    // The last finish closes the run: the end animators are applied first, then the node hears the
    // end and after it the parent. The end animators have therefore acted by the time anyone hears
    // of the end.
    EXPECT_EQ(Log, (EventLog{"child:75 b", "e apply", "child:77 Open", "parent:80 Open"}));
    EXPECT_FALSE(open->isRunning());
    EXPECT_TRUE(open->hasEnded());
    EXPECT_EQ(Scheduler->getClientCount(), 0u);

    // A later stop applies nothing again and reports nothing.
    Log.clear();
    open->stop(false);
    EXPECT_EQ(Log, (EventLog{"a stop", "b stop"}));
}

TEST_F(NodeStateTest, FinishedRunMovesTheNodeToTheNextState) {
    NodeState* open = addState("Open", "Shown");
    addTimed(open, RUN, "a", 20);
    NodeState* shown = addState("Shown");
    addTimed(shown, RUN, "c", 50);

    enter("Open");
    Log.clear();
    Scheduler->update(20);
    // The run ends by itself, so its 77 carries no "interrupted". Only then does the node leave
    // Open, which stops a, and enter Shown. The node starts Shown without the test's scheduler,
    // which is why c is applied but has no start entry.
    EXPECT_EQ(Log, (EventLog{"child:75 a", "child:77 Open", "parent:80 Open", "a stop", "child:76 Shown", "c apply"}));
    EXPECT_EQ(Child->getCurrentState(), shown);
}

TEST_F(NodeStateTest, StateSetWhileRunningEndsInterruptedAndDoesNotChain) {
    NodeState* open = addState("Open", "Shown");
    addTimed(open, RUN, "a", 100);
    addTimed(open, END, "e", 0);
    addState("Shown");
    NodeState* closed = addState("Closed");
    addTimed(closed, RUN, "c", 10);

    enter("Open");
    // 40 of the 100 ms have passed, so the run is still open when the state changes below.
    Scheduler->update(40);
    Log.clear();
    Child->setOwnState(SNameId("Closed"));
    // An interrupted run still applies its end animators and still tells the parent. Closed
    // follows directly and Shown appears nowhere: the next state is taken only when a run finishes
    // by itself.
    EXPECT_EQ(
        Log,
        (EventLog{"a stop", "e apply", "child:77 Open interrupted", "parent:80 Open", "child:76 Closed", "c apply"}));
    EXPECT_EQ(Child->getCurrentState(), closed);
    EXPECT_FALSE(open->isRunning());
    EXPECT_TRUE(open->hasEnded());

    // The stopped animator no longer ticks; stopping again changes nothing.
    Log.clear();
    // These 200 ms are more than the 60 that a had left, yet no 75 appears. The second stop
    // reaches a again but does not apply e twice.
    Scheduler->update(200);
    open->stop(false);
    EXPECT_EQ(Log, (EventLog{"a stop"}));
}

TEST_F(NodeStateTest, StopPassesTheFinishFlagToTheAnimators) {
    NodeState* open = addState("Open");
    addTimed(open, RUN, "a", 100);
    // Each pass enters the state anew, so the second stop meets an open run and not the one ended
    // by the first pass.
    for (bool finish : {false, true}) {
        enter("Open");
        Log.clear();
        Child->stopState(SNameId("Open"), finish);
        EXPECT_EQ(Log, (EventLog{finish ? "a stop finish" : "a stop", "child:77 Open interrupted", "parent:80 Open"}))
            << "finish " << finish;
    }
}

TEST_F(NodeStateTest, StateWithoutAnimatorsEndsDuringItsStart) {
    NodeState* empty = addState("Empty");
    addTimed(empty, END, "e", 0);

    enter("Empty");
    // With no run animator to wait for, start itself sends the end, straight after the start
    // event. The end is not marked as interrupted, and e is missing from the log at this point.
    EXPECT_EQ(Log, (EventLog{"child:76 Empty", "child:77 Empty", "parent:80 Empty"}));
    EXPECT_FALSE(empty->isRunning());

    // Its end animators wait for the stop, and are applied once.
    Log.clear();
    empty->stop(false);
    empty->stop(false);
    EXPECT_EQ(Log, (EventLog{"e apply"}));

    // A reported id other than the name travels in both events.
    Log.clear();
    // The second argument of start is the id that the events report, so "Empty" appears in none of
    // these entries.
    empty->start(Scheduler.get(), SNameId("Asked"));
    EXPECT_EQ(Log, (EventLog{"child:76 Asked", "child:77 Asked", "parent:80 Asked"}));
}

TEST_F(NodeStateTest, WithoutSchedulerOnlyAppliesAndNeverEnds) {
    NodeState* open = addState("Open");
    addTimed(open, RUN, "a", 10);
    Child->setOwnState(SNameId("Open"));
    // Without a scheduler nothing can drive an animator: a is applied but not started, and the
    // state does not count as running.
    EXPECT_EQ(Log, (EventLog{"child:76 Open", "a apply"}));
    EXPECT_FALSE(open->isRunning());
    Scheduler->update(100);
    // Still the two entries from above, since the 100 ms reach no animator.
    EXPECT_EQ(Log.size(), 2u);

    // A run on the scheduler, restarted without one: the stop that follows
    // ends no run, so nothing is reported interrupted.
    open->start(Scheduler.get(), SNameId("Open"));
    open->start(nullptr, SNameId("Open"));
    Log.clear();
    open->stop(false);
    EXPECT_EQ(Log, (EventLog{"a stop"}));
}

TEST_F(NodeStateTest, LoopingAnimatorEndsTheRunAfterItsFirstLoop) {
    NodeState* spin = addState("Spin");
    TimedAnimator* loop = addTimed(spin, RUN, "l", 30, true);
    addTimed(spin, END, "e", 0);

    enter("Spin");
    Log.clear();
    Scheduler->update(30);
    // The end of the first loop counts as the animator's finish, so the run's end is sent. Unlike
    // after an animator that runs once, e is held back while l goes on, and hasEnded is still
    // false.
    EXPECT_EQ(Log, (EventLog{"child:75 l looped", "child:77 Spin", "parent:80 Spin"}));
    EXPECT_FALSE(spin->hasEnded());
    // It keeps running but reports no further loops.
    Log.clear();
    Scheduler->update(30);
    Scheduler->update(30);
    EXPECT_TRUE(Log.empty());
    // At Duration 30 each update of 30 ms wraps to exactly 0. The client count of 1 below shows
    // that the animator is still on the scheduler although it logs nothing.
    EXPECT_EQ(loop->Elapsed, 0u);
    EXPECT_EQ(Scheduler->getClientCount(), 1u);

    // The end animators of the run come with the stop, without a second 77.
    Log.clear();
    spin->stop(false);
    EXPECT_EQ(Log, (EventLog{"l stop", "e apply"}));
    EXPECT_EQ(Scheduler->getClientCount(), 0u);
}

TEST_F(NodeStateTest, HandlerThatLeavesTheStateDuringItsStartEndsThatRun) {
    NodeState* open = addState("Open");
    addTimed(open, RUN, "a", 10);
    NodeState* closed = addState("Closed");
    addTimed(closed, RUN, "c", 10);
    // Entered before the listener is added, so that this first start does not trigger the switch.
    Child->setOwnState(SNameId("Open"));

    SwitchOnStart listener(Child, "Closed");
    Child->addPreHandler(&listener);
    Log.clear();
    open->start(Scheduler.get(), SNameId("Open"));
    // The listener is a local object while the node lives until TearDown, so the node must let go
    // of it before the test returns.
    Child->removePreHandler(&listener);

    // The switch happens inside Open's start event, before a has been applied. Once that event
    // returns, start has to notice that the state was left: there is no "a apply" after the
    // switch. No 77 is sent either, since the run had not got under way.
    EXPECT_EQ(Log, (EventLog{"child:76 Open", "a stop", "child:76 Closed", "c apply"}));
    EXPECT_EQ(Child->getCurrentState(), closed);
    EXPECT_FALSE(open->isRunning());
    EXPECT_EQ(Scheduler->getClientCount(), 0u);
}

TEST_F(NodeStateTest, StoppingAStateThatNeverRanAppliesNothing) {
    NodeState* idle = addState("Idle");
    addTimed(idle, RUN, "a", 10);
    addTimed(idle, END, "e", 0);
    // The stop is passed on to the run animators even without a run. With no run to end, e stays
    // unapplied and neither node hears of an end.
    Child->stopAllStates(false);
    EXPECT_EQ(Log, (EventLog{"a stop"}));
}

TEST_F(NodeStateTest, HandsForwardedStateEventsToItsNode) {
    NodeState* open = addState("Open");
    core::refptr<CEventForwardedState> event(new CEventForwardedState());
    open->onEvent(event.get());
    // The node hears the event under its own id, 74; the state adds no event of its own.
    EXPECT_EQ(Log, (EventLog{"child:74"}));
    // A state has no children to pass an event down to.
    EXPECT_FALSE(open->forwardToChildren(ERM_TUNNEL, event.get()));

    // A free state loses its events.
    core::refptr<NodeState> free(new NodeState(SNameId("Free")));
    Log.clear();
    // With no owner there is no node to hand the event to, and the start below has none to report
    // to either. Both calls must cope with that.
    free->onEvent(event.get());
    free->start(Scheduler.get());
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(free->getCategoryMask(), 0x1020u);
}

TEST_F(NodeStateTest, ReleasedAnimatorForgetsItsState) {
    core::refptr<TimedAnimator> kept(new TimedAnimator());
    {
        core::refptr<NodeState> state(new NodeState(SNameId("Gone")));
        state->addAnimator(kept.get());
        EXPECT_EQ(kept->getState(), static_cast<IEventHandler*>(state.get()));
        // The state goes away at the closing brace while its animator is still started. The
        // reference in kept carries the animator past that point.
        state->start(Scheduler.get());
    }
    EXPECT_EQ(kept->getState(), nullptr);
    // Its end reaches no one.
    kept->start(Scheduler.get());
    // notify is true, so this stop would report to the state if the link were still set. A link
    // left behind would lead to a destroyed object here.
    kept->stop(false, true);
}

TEST(NodeStateOwner, AStateHeldElsewhereForgetsANodeThatDropsItsStates) {
    core::refptr<BaseNode> node(new BaseNode(SContentKey(), nullptr, nullptr));
    // This reference keeps the state alive after the node has dropped it, so the owner pointer can
    // still be read. It must be null by then, because the state also outlives the node itself.
    core::refptr<NodeState> kept(new NodeState(SNameId("Held")));
    node->addState(kept.get());
    EXPECT_EQ(kept->getOwner(), node.get());
    node->removeAllStates();
    EXPECT_EQ(kept->getOwner(), nullptr);
    node = nullptr;
    EXPECT_EQ(kept->getOwner(), nullptr);
}

TEST_F(NodeStateTest, NameIsItsOneProperty) {
    core::refptr<NodeState> state(new NodeState(SNameId("Open")));
    ASSERT_EQ(state->getPropertyTable().size(), 1u);
    // The property carries the name as a string although the state hands it out as an id. Setting
    // "Closed" through the property therefore has to change what getNameId returns.
    EXPECT_EQ(propertyValueToString(state->getPropertyByName("Name").get()), core::stringc("Open"));
    core::refptr<IPropertyData> value(new CPropertyDataString(core::stringc("Closed")));
    EXPECT_TRUE(state->setPropertyByName("Name", value));
    EXPECT_EQ(state->getNameId(), SNameId("Closed"));
}

TEST_F(NodeStateTest, CloneCopiesNameNextStateAndAnimators) {
    NodeState* open = addState("Open", "Shown");
    addTimed(open, RUN, "a", 30);
    addTimed(open, START, "s", 0);
    addTimed(open, END, "e", 0);

    core::refptr<StateLogNode> other(new StateLogNode());
    // The copy arrives with a reference that the refptr takes over. Its owner and the animators'
    // targets are checked only after addState below has put it into the other node.
    core::refptr<NodeState> copy(open->clone(other.get(), nullptr));
    EXPECT_EQ(copy->getNameId(), SNameId("Open"));
    EXPECT_EQ(copy->getNextStateId(), SNameId("Shown"));
    ASSERT_EQ(copy->getAnimators().size(), 1u);
    ASSERT_EQ(copy->getStartAnimators().size(), 1u);
    ASSERT_EQ(copy->getEndAnimators().size(), 1u);
    // The animators must be copies too: an animator links to a single state and has a single
    // elapsed time, so two states cannot share one.
    EXPECT_NE(copy->getAnimators()[0], open->getAnimators()[0]);
    EXPECT_EQ(static_cast<TimedAnimator*>(copy->getAnimators()[0])->Duration, 30u);
    EXPECT_EQ(copy->getEndAnimators()[0]->getName(), SNameId("e"));

    other->addState(copy.get());
    EXPECT_EQ(copy->getOwner(), other.get());
    EXPECT_EQ(copy->getAnimators()[0]->getTarget(), other.get());
    EXPECT_EQ(copy->getStartAnimators()[0]->getTarget(), other.get());
    EXPECT_EQ(copy->getEndAnimators()[0]->getTarget(), other.get());
    EXPECT_EQ(copy->getAnimators()[0]->getState(), static_cast<IEventHandler*>(copy.get()));

    // The copy alone holds its animators: they go with it.
    std::vector<core::refptr<Animator>> copied;
    // share takes a further reference beside the one in the copy's list, whereas the refptr
    // constructor takes over an existing one. Once the node and the copy have let go, this one
    // alone may be left, hence the count of 1 below.
    for (const core::array<Animator*>* list :
         {&copy->getAnimators(), &copy->getStartAnimators(), &copy->getEndAnimators()}) {
        copied.emplace_back();
        copied.back().share((*list)[0]);
    }
    other->removeAllStates();
    copy = nullptr;
    for (const core::refptr<Animator>& animator : copied)
        EXPECT_EQ(animator->getReferenceCount(), 1) << animator->getName().getName().c_str();
}

// Every list keeps its own animators, in order, whichever lists a state fills.
TEST_F(NodeStateTest, CloneCopiesEachAnimatorListInOrder) {
    struct Case {
        const char* Name;
        u32 Run;
        u32 Start;
        u32 End;
    };
    // The counts differ between the lists in most rows, so an animator copied into the wrong list,
    // or a list sized by another one, is noticed. AllThree, for example, expects 3, 2 and 4.
    const Case cases[] = {
        {"Empty", 0, 0, 0},
        {"RunOnly", 2, 0, 0},
        {"StartOnly", 0, 3, 0},
        {"EndOnly", 0, 0, 2},
        {"StartEnd", 0, 1, 1},
        {"AllThree", 3, 2, 4},
    };
    const std::pair<EList, const char*> lists[] = {{RUN, "run"}, {START, "start"}, {END, "end"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NodeState* state = addState(c.Name);
        const u32 counts[] = {c.Run, c.Start, c.End};
        // The same index goes into counts, lists, copied and originals, so all of these arrays
        // must keep the order run, start, end.
        for (u32 list = 0; list < 3; ++list) {
            // Each animator gets its index both in its name and as its duration, such as "start1"
            // with 1, so the loop below can check the order by either.
            for (u32 i = 0; i < counts[list]; ++i)
                addTimed(state, lists[list].first, (std::string(lists[list].second) + std::to_string(i)).c_str(), i);
        }

        core::refptr<StateLogNode> other(new StateLogNode());
        core::refptr<NodeState> copy(state->clone(other.get(), nullptr));
        const core::array<Animator*>* copied[] = {
            &copy->getAnimators(), &copy->getStartAnimators(), &copy->getEndAnimators()};
        const core::array<Animator*>* originals[] = {
            &state->getAnimators(), &state->getStartAnimators(), &state->getEndAnimators()};
        for (u32 list = 0; list < 3; ++list) {
            ASSERT_EQ(copied[list]->size(), counts[list]) << lists[list].second;
            for (u32 i = 0; i < counts[list]; ++i) {
                const Animator* animator = (*copied[list])[i];
                EXPECT_NE(animator, (*originals[list])[i]);
                EXPECT_EQ(animator->getName(), (*originals[list])[i]->getName());
                EXPECT_EQ(static_cast<const TimedAnimator*>(animator)->Duration, i);
                EXPECT_EQ(animator->getState(), static_cast<IEventHandler*>(copy.get()));
            }
        }
    }
}

// --- Scene-file form -----------------------------------------------------------------

class NodeStateXmlTest : public NodeStateTest {
protected:
    void SetUp() override {
        NodeStateTest::SetUp();
        // Animators are created by the name in the Type attribute. The name "Missing" used in the
        // next test is registered nowhere, so that its element has to be skipped.
        Factory->registerAnimator(L"Timed", &core::createInstance<TimedAnimator, Animator>);
        Factory->registerAnimator(L"KeyFrame", &core::createInstance<KeyFrameAnimator, Animator>);
        Factory->registerAnimator(L"SetProps", &core::createInstance<SetPropsAnimator, Animator>);
    }

    static std::vector<std::string> namesOf(const core::array<Animator*>& list) {
        std::vector<std::string> names;
        for (const Animator* animator : list)
            names.push_back(animator->getName().getName().c_str());
        return names;
    }

    core::refptr<CNodeFactory> Factory{new CNodeFactory()};
};

TEST_F(NodeStateXmlTest, ReadsAStateElementWithItsAnimators) {
    // State elements are nested inside an animator of unknown type and inside an unknown element.
    // Their end tags must not pass for the end of the outer State, or the EndAnimator and
    // StartAnimator after them would be lost.
    proptest::XmlInput input("<State Name=\"Open\">"
                             "<Animator Type=\"Timed\" Name=\"fade\" Duration=\"30\"/>"
                             "<Animator Type=\"Missing\" Name=\"lost\"><State Name=\"X\"></State></Animator>"
                             "<Other>text<State Name=\"Y\"></State></Other>"
                             "<EndAnimator Type=\"Timed\" Name=\"close\" Duration=\"5\"></EndAnimator>"
                             "<StartAnimator Type=\"Timed\" Duration=\"7\"/>"
                             "</State><After/>");
    ASSERT_TRUE(input.toElement());
    core::refptr<NodeState> owned(new NodeState(SNameId("Open")));
    NodeState& state = *owned;
    ASSERT_TRUE(state.readXml(input.reader(), nullptr, nullptr, nullptr, Factory.get()));

    EXPECT_EQ(namesOf(state.getAnimators()), (std::vector<std::string>{"fade"}));
    EXPECT_EQ(namesOf(state.getEndAnimators()), (std::vector<std::string>{"close"}));
    ASSERT_EQ(state.getStartAnimators().size(), 1u);
    EXPECT_TRUE(state.getStartAnimators()[0]->getName().isEmpty());
    EXPECT_EQ(static_cast<TimedAnimator*>(state.getAnimators()[0])->Duration, 30u);
    EXPECT_EQ(static_cast<TimedAnimator*>(state.getEndAnimators()[0])->Duration, 5u);
    EXPECT_EQ(state.getAnimators()[0]->getState(), static_cast<IEventHandler*>(&state));
    // The reader stands on the state's own end tag.
    EXPECT_EQ(input.reader()->getNodeType(), EXNT_ELEMENT_END);
    EXPECT_EQ(input.reader()->getNodeName(), core::stringw(L"State"));

    // Reading again replaces the animators, releasing those of every list.
    core::refptr<Animator> oldStart;
    // Keeps the old start animator alive, so that its count can be read after the list has
    // released it.
    oldStart.share(state.getStartAnimators()[0]);
    // A self-closing State is complete at once: the Animator after it is a sibling and must not
    // end up in a list.
    proptest::XmlInput empty("<State Name=\"Open\"/><Animator Type=\"Timed\" Name=\"outside\"/>");
    ASSERT_TRUE(empty.toElement());
    state.readXml(empty.reader(), nullptr, nullptr, nullptr, Factory.get());
    EXPECT_TRUE(state.getAnimators().empty());
    EXPECT_TRUE(state.getStartAnimators().empty());
    EXPECT_TRUE(state.getEndAnimators().empty());
    EXPECT_EQ(oldStart->getReferenceCount(), 1);
}

// The engine's own animators, read from one state: a set-properties start
// animator shows the node, a key-frame animator hides it again after 100 ms
// and its end ends the run; a stop with finish jumps to the last key frame.
TEST_F(NodeStateXmlTest, RunsTheEnginesAnimatorsReadFromAState) {
    const std::string text = "<States><State Name=\"Blink\">"
                             "<StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"true\"/></StartAnimator>"
                             "<Animator Type=\"KeyFrame\" Name=\"hide\">"
                             "<Properties><bool Name=\"Visible\" Value=\"true\"/></Properties>"
                             "<KeyFrame t=\"0\" Value0=\"true\"/><KeyFrame t=\"100\" Value0=\"false\"/>"
                             "</Animator></State></States>";
    for (bool finishEarly : {false, true}) {
        proptest::XmlInput input(text);
        ASSERT_TRUE(input.toElement());
        // Reading replaces the states the node had, so the second pass works on new animators and
        // not on those of the first.
        ASSERT_TRUE(NodeState::readStatesXml(input.reader(), Child, nullptr, Factory.get()));
        NodeState* blink = Child->findState(SNameId("Blink"));
        ASSERT_NE(blink, nullptr);
        ASSERT_EQ(blink->getAnimators().size(), 1u);
        ASSERT_EQ(blink->getStartAnimators().size(), 1u);

        // Hidden beforehand, so that a visible node after enter is owed to the animators of the
        // state.
        Child->setVisible(false);
        enter("Blink");
        EXPECT_TRUE(Child->isVisible()) << "finish early " << finishEarly;
        if (finishEarly) {
            Scheduler->update(20);
            Child->stopState(SNameId("Blink"), true);
            EXPECT_FALSE(Child->isVisible());
            EXPECT_EQ(Log.back(), "parent:80 Blink");
            EXPECT_EQ(Log[Log.size() - 2], "child:77 Blink interrupted");
            continue;
        }
        // Six steps of 20 ms make 120, which carries the animator past its last key frame at 100.
        for (int step = 0; step < 6; ++step)
            Scheduler->update(20);
        EXPECT_FALSE(Child->isVisible());
        EXPECT_FALSE(blink->isRunning());
        EXPECT_EQ(Log.back(), "parent:80 Blink");
        EXPECT_EQ(Log[Log.size() - 2], "child:77 Blink");
    }
}

TEST_F(NodeStateXmlTest, ReadsANodesStatesFirstOfANameWins) {
    Child->setOwnState(SNameId("Old"));
    addState("Old");
    proptest::XmlInput input("<States>"
                             "<Properties><string Name=\"DefaultState\" Value=\"Open\"/></Properties>"
                             "<State Name=\"Open\" NextState=\"Closed\">"
                             "<Animator Type=\"Timed\" Name=\"first\" Duration=\"10\"/></State>"
                             "<State Name=\"Open\"><Animator Type=\"Timed\" Name=\"second\" Duration=\"10\"/></State>"
                             "<State Name=\"Closed\" NextState=\"\"/>"
                             "</States>");
    ASSERT_TRUE(input.toElement());
    ASSERT_TRUE(NodeState::readStatesXml(input.reader(), Child, nullptr, Factory.get()));

    EXPECT_EQ(Child->getDefaultState(), SNameId("Open"));
    EXPECT_EQ(Child->findState(SNameId("Old")), nullptr);
    // Two and not three: the second Open is dropped together with its animator, and Old is gone
    // because reading replaces the states already there.
    EXPECT_EQ(Child->getStates().size(), 2u);
    NodeState* open = Child->findState(SNameId("Open"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->getOwner(), Child);
    EXPECT_EQ(open->getNextStateId(), SNameId("Closed"));
    EXPECT_EQ(namesOf(open->getAnimators()), (std::vector<std::string>{"first"}));
    EXPECT_EQ(open->getAnimators()[0]->getTarget(), Child);
    NodeState* closed = Child->findState(SNameId("Closed"));
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->getNextStateId().isEmpty());
}

TEST_F(NodeStateXmlTest, WritesAndReadsBackTheThreeLists) {
    NodeState* open = addState("Open", "Shown");
    // The lists are filled in the order end, run, start, so the order found in the output cannot
    // come from the order of these calls.
    addTimed(open, END, "e", 4);
    addTimed(open, RUN, "a", 30);
    addTimed(open, START, "s", 0);
    addState("Bare");

    proptest::XmlOutput output;
    NodeState::writeStatesXml(output.writer(), Child, nullptr);
    const std::wstring text = output.text();
    const size_t bare = text.find(L"<State Name=\"Bare\">");
    const size_t state = text.find(L"<State Name=\"Open\" NextState=\"Shown\">");
    const size_t run = text.find(L"<Animator Type=\"Timed\" Name=\"a\" Duration=\"30\">");
    const size_t start = text.find(L"<StartAnimator Type=\"Timed\" Name=\"s\"");
    const size_t end = text.find(L"<EndAnimator Type=\"Timed\" Name=\"e\"");
    EXPECT_EQ(text.find(L"<States>"), 0u) << std::string(text.begin(), text.end());
    ASSERT_NE(bare, std::wstring::npos);
    ASSERT_NE(state, std::wstring::npos);
    // States by ascending name id; the lists in their fixed order.
    EXPECT_EQ(bare < state, SNameId("Bare") < SNameId("Open"));
    EXPECT_LT(state, run);
    EXPECT_LT(run, start);
    EXPECT_LT(start, end);

    // Narrowing character by character is enough, because the text written here is plain ASCII.
    std::string narrow(text.begin(), text.end());
    proptest::XmlInput input(narrow);
    ASSERT_TRUE(input.toElement());
    // Read into a new node, so that whatever is found there comes from the text and not from
    // Child.
    core::refptr<StateLogNode> other(new StateLogNode());
    ASSERT_TRUE(NodeState::readStatesXml(input.reader(), other.get(), nullptr, Factory.get()));
    NodeState* copy = other->findState(SNameId("Open"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNextStateId(), SNameId("Shown"));
    EXPECT_EQ(namesOf(copy->getAnimators()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(namesOf(copy->getStartAnimators()), (std::vector<std::string>{"s"}));
    EXPECT_EQ(namesOf(copy->getEndAnimators()), (std::vector<std::string>{"e"}));
    EXPECT_EQ(static_cast<TimedAnimator*>(copy->getEndAnimators()[0])->Duration, 4u);
    EXPECT_NE(other->findState(SNameId("Bare")), nullptr);

    // A node without states writes nothing.
    proptest::XmlOutput none;
    // Parent has a child with states but none of its own, so this also shows that children's
    // states are not written along.
    NodeState::writeStatesXml(none.writer(), Parent.get(), nullptr);
    EXPECT_TRUE(none.text().empty());
}

TEST_F(NodeStateTest, ClearingTheCurrentStateStopsItAndLeavesNone) {
    NodeState* open = addState("Open");
    addTimed(open, RUN, "a", 100);
    enter("Open");
    Log.clear();
    // Acts as an interruption: the events are those of an early stop, the parent's notice
    // included, and no other state takes the place of Open.
    Child->clearCurrentState(false);
    EXPECT_EQ(Child->getCurrentState(), nullptr);
    EXPECT_FALSE(open->isRunning());
    EXPECT_EQ(Log, (EventLog{"a stop", "child:77 Open interrupted", "parent:80 Open"}));

    // Without a current state nothing happens.
    Log.clear();
    Child->clearCurrentState(true);
    EXPECT_TRUE(Log.empty());
}

} // namespace
} // namespace qen
