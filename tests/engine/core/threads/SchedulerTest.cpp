/*
 * Drives a scheduler by hand with fixed time steps and checks when its clients tick, who holds
 * them and when they are let go. A test client logs the clock and elapsed time of each tick and
 * can run a callback inside it, which is how the tests add, remove, update or release in the
 * middle of an update. Reference counts serve as evidence throughout: one for the test's own
 * pointer plus one for each item a scheduler holds. Later tests move clients between schedulers,
 * replace the scheduler with a call recorder, and feed the clock through a routed event.
 */
#include "core/events/RouteEvent.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qen;

namespace {

struct STick {
    u32 clock;
    u32 elapsed;
    bool operator==(const STick& other) const { return clock == other.clock && elapsed == other.elapsed; }
};

// Lets a failed comparison print readable ticks. It must stay in the namespace of STick, where the
// test library finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const STick& tick) {
    return out << "{clock " << tick.clock << ", elapsed " << tick.elapsed << "}";
}

// Notes every tick with the scheduler clock it came at; a test may give it
// something to do inside the tick and tell it what to answer.
class TestClient : public TimerClient {
public:
    // Building a client does not register it. The scheduler passed here is only the clock that
    // tick reads, so it may differ from the one the client is later added to, but it must be alive
    // whenever the client ticks.
    TestClient(const CScheduler& clock, u32 intervalMs, bool* destroyed = nullptr)
        : Clock(clock), Destroyed(destroyed) {
        interval = intervalMs;
        if (Destroyed)
            *Destroyed = false;
    }
    ~TestClient() override {
        if (Destroyed)
            *Destroyed = true;
    }

    bool tick(u32 elapsed) override {
        // The tick is logged before the callback runs, so a callback that changes the scheduler
        // cannot lose it. The cast drops fractions: a clock of 16.5 is logged as 16.
        Ticks.push_back({static_cast<u32>(Clock.getTime()), elapsed});
        if (DuringTick)
            DuringTick();
        return Keep;
    }

    // Kept as a plain reference, so it neither keeps the scheduler alive nor notices its end. Some
    // tests let the scheduler go first and then no longer tick the client.
    const CScheduler& Clock;
    bool* Destroyed;
    std::vector<STick> Ticks;
    std::function<void()> DuringTick;
    bool Keep = true;
};

using ClientPtr = core::refptr<TestClient>;

// The returned pointer takes over the reference the new object starts with, so an unregistered
// client has a count of 1.
ClientPtr makeClient(const CScheduler& clock, u32 intervalMs, bool* destroyed = nullptr) {
    return ClientPtr(new TestClient(clock, intervalMs, destroyed));
}

void runUpdates(CScheduler& scheduler, u32 count, u32 stepMs) {
    for (u32 i = 0; i < count; ++i)
        scheduler.update(stepMs);
}

// ---------------------------------------------------------------------------
// Ticking at the client's own interval.

struct SClockCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    u32 interval;
    f32 speed;
    u32 clockBeforeAdd; // scheduler time already run when the client is added
    std::vector<u32> steps;
    std::vector<STick> expected;
};

// Without this the test library would print the raw bytes of the case in its messages.
void PrintTo(const SClockCase& c, std::ostream* out) { *out << c.name; }

class SchedulerClock : public ::testing::TestWithParam<SClockCase> {};

TEST_P(SchedulerClock, TicksWhenTheIntervalHasPassed) {
    const SClockCase& c = GetParam();
    CScheduler scheduler;
    // Runs before the speed is set, so the clock at the add equals clockBeforeAdd whatever speed
    // the case uses.
    scheduler.update(c.clockBeforeAdd);
    scheduler.setSpeed(c.speed);
    ClientPtr client = makeClient(scheduler, c.interval);
    scheduler.add(client.get());
    for (u32 step : c.steps)
        scheduler.update(step);
    EXPECT_EQ(client->Ticks, c.expected);
}

const std::vector<u32> Steps30(9, 30);

// A client is due once the time since its last tick reaches its interval. Nine steps of 30 tick at
// 120, as 90 is too early, and again at 240. At half speed the clock keeps its fraction: 16.5, 33
// and 49.5 are seen as 16, 33 and 49, giving elapsed times of 16, 17 and 16. Added at clock 55, a
// client has waited 50 at 105 and 100 at 155. For the longest interval, 10 + 0xFFFFFFFF would wrap
// to 9, which a clock of 40 has already passed.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    SchedulerClock,
    ::testing::Values(
        // The whole time since the last tick is handed over; no remainder is
        // carried, so the second tick also comes 120 ms later.
        SClockCase{"Interval100Steps30", 100, 1.f, 0, Steps30, {{120, 120}, {240, 120}}},
        SClockCase{"DoubleSpeed", 100, 2.f, 0, std::vector<u32>(10, 10), {{100, 100}, {200, 100}}},
        SClockCase{"HalfSpeedTruncatesTheClock", 10, 0.5f, 0, {33, 33, 33}, {{16, 16}, {33, 17}, {49, 16}}},
        SClockCase{"VaryingSteps", 100, 1.f, 0, {50, 70, 10, 90}, {{120, 120}, {220, 100}}},
        SClockCase{"ZeroIntervalTicksEveryUpdate", 0, 1.f, 0, {16, 17, 0}, {{16, 16}, {33, 17}, {33, 0}}},
        // The first interval counts from the clock at the add.
        SClockCase{"AddedLate", 100, 1.f, 55, {50, 50, 50}, {{155, 100}}},
        // last tick + interval would wrap past 2^32 and tick at once.
        SClockCase{"LongestIntervalNeverWraps", 0xFFFFFFFFu, 1.f, 10, {30, 1000}, {}},
        // A clock running backwards stays at 0 instead of wrapping to huge times.
        SClockCase{"NegativeSpeedTicksNothing", 10, -1.f, 0, {30, 30}, {}},
        SClockCase{"ZeroSpeedTicksNothing", 10, 0.f, 0, {30, 30}, {}}),
    [](const ::testing::TestParamInfo<SClockCase>& info) { return info.param.name; });

TEST(Scheduler, StartsEnabledAtNormalSpeedWithTheSystemFlowCategory) {
    CScheduler scheduler;
    EXPECT_TRUE(scheduler.isEnabled());
    EXPECT_EQ(scheduler.getSpeed(), 1.f);
    EXPECT_EQ(scheduler.getTime(), 0.f);
    // Only this one bit is checked, so other categories in the mask do not matter here.
    EXPECT_EQ(scheduler.getCategoryMask() & EEC_SYSTEM_FLOW, static_cast<u32>(EEC_SYSTEM_FLOW));
}

// ---------------------------------------------------------------------------
// The enabled flag.

TEST(Scheduler, DisabledClockStandsStillAndResumesWhereItStopped) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 100);
    scheduler.add(client.get());
    runUpdates(scheduler, 2, 30);

    scheduler.setEnabled(false);
    EXPECT_FALSE(scheduler.isEnabled());
    // These 300 ms must leave no trace. The clock stays at 60, and the two steps after enabling
    // bring it to 120, where the client sees 120 elapsed and not 420.
    runUpdates(scheduler, 10, 30);
    EXPECT_EQ(scheduler.getTime(), 60.f);
    EXPECT_TRUE(client->Ticks.empty());

    scheduler.setEnabled(true);
    runUpdates(scheduler, 2, 30);
    EXPECT_EQ(client->Ticks, (std::vector<STick>{{120, 120}}));
}

TEST(Scheduler, DisabledStillReleasesClientsNobodyElseHolds) {
    CScheduler scheduler;
    bool destroyed = false;
    // The temporary pointer ends with this statement, which leaves the scheduler's reference as
    // the last one.
    scheduler.add(makeClient(scheduler, 0, &destroyed).get());
    scheduler.setEnabled(false);
    // Disabling releases nothing by itself; the client goes in the next update, which still does
    // its clean-up while the clock stands still.
    EXPECT_FALSE(destroyed);
    scheduler.update(16);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scheduler.getClientCount(), 0u);
}

// isEnabled is asked inside the update, so an override can add a client
// there and show that the merge runs although nothing ticks.
class AddingWhileDisabled : public CScheduler {
public:
    bool isEnabled() const override {
        if (Late) {
            // The cast is allowed because the scheduler object itself is not const. Clearing Late
            // afterwards keeps a second query from adding another item.
            const_cast<AddingWhileDisabled*>(this)->add(Late);
            Late = nullptr;
        }
        return false;
    }
    // Holds no reference, so the test must keep the client alive until the add has taken one.
    mutable TimerClient* Late = nullptr;
};

TEST(Scheduler, DisabledStillMergesClientsAddedDuringTheUpdate) {
    AddingWhileDisabled scheduler;
    ClientPtr client = makeClient(scheduler, 0);
    scheduler.Late = client.get();
    scheduler.update(10);
    EXPECT_EQ(scheduler.getClientCount(), 1u);
    EXPECT_EQ(client->getScheduler(), &scheduler);
    EXPECT_EQ(client->getReferenceCount(), 2);
    EXPECT_TRUE(client->Ticks.empty());
}

// ---------------------------------------------------------------------------
// Registering and unregistering, also from inside a tick.

TEST(Scheduler, AddAndRemoveOutsideAnUpdateHoldAndReleaseAReference) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 0);
    scheduler.add(client.get());
    EXPECT_EQ(client->getScheduler(), &scheduler);
    EXPECT_EQ(client->getReferenceCount(), 2);

    scheduler.remove(client.get());
    EXPECT_EQ(client->getScheduler(), nullptr);
    // Outside an update the reference is given back within remove itself, with no update needed in
    // between.
    EXPECT_EQ(client->getReferenceCount(), 1);
    scheduler.update(10);
    EXPECT_TRUE(client->Ticks.empty());

    // Removing what is not registered changes nothing.
    scheduler.remove(client.get());
    EXPECT_EQ(client->getReferenceCount(), 1);
}

TEST(Scheduler, NullClientsAreIgnored) {
    CScheduler scheduler;
    scheduler.add(nullptr);
    scheduler.remove(nullptr);
    EXPECT_EQ(scheduler.getClientCount(), 0u);
    scheduler.update(10);
}

TEST(Scheduler, ClientAddedDuringATickWaitsForTheNextUpdate) {
    CScheduler scheduler;
    ClientPtr adder = makeClient(scheduler, 0);
    ClientPtr late = makeClient(scheduler, 0);
    adder->DuringTick = [&] {
        // The adder ticks in each update, so without this check the second update would add
        // another item for the same client.
        if (!late->getScheduler())
            scheduler.add(late.get());
    };
    scheduler.add(adder.get());

    scheduler.update(10);
    EXPECT_TRUE(late->Ticks.empty());
    EXPECT_EQ(late->getScheduler(), &scheduler);
    EXPECT_EQ(late->getReferenceCount(), 2);

    scheduler.update(15);
    // The first interval counts from the add at clock 10, so the tick at 25 reports 15.
    EXPECT_EQ(late->Ticks, (std::vector<STick>{{25, 15}}));
}

TEST(Scheduler, ClientRemovedByAnotherDuringATickIsNotTickedAndReleasedAfterwards) {
    CScheduler scheduler;
    bool destroyed = false;
    ClientPtr remover = makeClient(scheduler, 0);
    TestClient* victim = new TestClient(scheduler, 0, &destroyed);
    bool aliveAfterRemove = false;
    bool victimTicked = false;
    // Writes to a local of the test because the victim, and its own tick log with it, is gone by
    // the time the result is checked.
    victim->DuringTick = [&] { victimTicked = true; };
    remover->DuringTick = [&] {
        scheduler.remove(victim);
        // Read right after the remove: the victim must outlive the running update, even though the
        // scheduler held the last reference.
        aliveAfterRemove = !destroyed;
    };
    // The remover goes in ahead of the victim so that it acts before the victim's turn in the same
    // update.
    scheduler.add(remover.get());
    scheduler.add(victim);
    victim->releaseRef(); // only the scheduler holds it now

    scheduler.update(10);
    EXPECT_TRUE(aliveAfterRemove);
    EXPECT_FALSE(victimTicked);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scheduler.getClientCount(), 1u);
}

TEST(Scheduler, ClientRemovedDuringItsOwnTickIsReleasedAtTheEndOfTheUpdate) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 0);
    int countInTick = 0;
    // If remove released at once, a client held by nobody else would be destroyed while its own
    // tick was still running. The count of 2, one for the test and one for the scheduler, shows
    // that the release is put off.
    client->DuringTick = [&] {
        scheduler.remove(client.get());
        countInTick = client->getReferenceCount();
    };
    scheduler.add(client.get());

    scheduler.update(10);
    EXPECT_EQ(countInTick, 2); // still held while the update runs
    EXPECT_EQ(client->getReferenceCount(), 1);
    EXPECT_EQ(client->getScheduler(), nullptr);
    scheduler.update(10);
    EXPECT_EQ(client->Ticks.size(), 1u);
}

TEST(Scheduler, ClientAnsweringFalseIsDetachedAtOnceAndReleasedAfterTheUpdate) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 0);
    client->Keep = false;
    // Starts out non-null, so a null afterwards proves that the observer ran and saw the client
    // already detached within the same update.
    IScheduler* attachedAfterTick = &scheduler;
    ClientPtr observer = makeClient(scheduler, 0);
    observer->DuringTick = [&] { attachedAfterTick = client->getScheduler(); };
    scheduler.add(client.get());
    scheduler.add(observer.get());

    scheduler.update(10);
    EXPECT_EQ(attachedAfterTick, nullptr);
    EXPECT_EQ(client->getReferenceCount(), 1);
    scheduler.update(10);
    EXPECT_EQ(client->Ticks.size(), 1u);
}

TEST(Scheduler, ClientOnlyTheSchedulerHoldsIsTickedWhenDueThenReleased) {
    CScheduler scheduler;
    bool dueDestroyed = false;
    bool waitingDestroyed = false;
    TestClient* due = new TestClient(scheduler, 0, &dueDestroyed);
    TestClient* waiting = new TestClient(scheduler, 1000, &waitingDestroyed);
    bool dueTicked = false;
    due->DuringTick = [&] { dueTicked = true; };
    scheduler.add(due);
    scheduler.add(waiting);
    due->releaseRef();
    waiting->releaseRef();

    // At clock 10 the first client is due and gets its tick, while the other would need 1000. Both
    // are let go in this update, so whoever wants a client to go on ticking has to keep a
    // reference to it.
    scheduler.update(10);
    EXPECT_TRUE(dueTicked);
    EXPECT_TRUE(dueDestroyed);
    EXPECT_TRUE(waitingDestroyed);
    EXPECT_EQ(scheduler.getClientCount(), 0u);
}

TEST(Scheduler, RemovedAndAddedAgainInOneUpdateKeepsItsLastTick) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 100);
    ClientPtr juggler = makeClient(scheduler, 0);
    scheduler.add(client.get());
    scheduler.add(juggler.get());
    scheduler.update(60);

    // The swap happens at clock 80, with the client's interval running since 0. Had the add
    // started a new interval, only 20 would have passed at clock 100 and the client would not tick
    // there.
    juggler->DuringTick = [&] {
        scheduler.remove(client.get());
        scheduler.add(client.get());
    };
    scheduler.update(20);
    juggler->DuringTick = nullptr;
    EXPECT_EQ(client->getScheduler(), &scheduler);
    EXPECT_EQ(client->getReferenceCount(), 2);
    EXPECT_EQ(scheduler.getClientCount(), 2u);

    scheduler.update(20);
    EXPECT_EQ(client->Ticks, (std::vector<STick>{{100, 100}}));
}

TEST(Scheduler, RemovedThenAddedDuringAnUpdateWithoutBeingHeldIsRegistered) {
    CScheduler scheduler;
    ClientPtr newcomer = makeClient(scheduler, 0);
    ClientPtr starter = makeClient(scheduler, 0);
    starter->DuringTick = [&] {
        // A restart that unregisters first, whether registered or not.
        if (newcomer->getReferenceCount() == 1) {
            // Nothing is registered at this point, so this remove must not leave a pending removal
            // behind that would cancel the add after it.
            scheduler.remove(newcomer.get());
            scheduler.add(newcomer.get());
        }
    };
    scheduler.add(starter.get());

    scheduler.update(10);
    EXPECT_EQ(newcomer->getReferenceCount(), 2);
    scheduler.update(10);
    EXPECT_EQ(newcomer->Ticks, (std::vector<STick>{{20, 10}}));
}

// Adds ('a') and removes ('r') of one client, some inside another client's
// tick and some after that update; the client then holds as many items as
// the adds that were not answered by a pending remove, and is ticked once
// per item in each update.
struct SJuggleCase {
    const char* what;
    // Whether the client already has one item when the update starts.
    bool heldBefore;
    const char* duringTick;
    const char* afterUpdate;
    u32 items;
};

TEST(Scheduler, AddsAndRemovesWithinAnUpdateLeaveOneItemPerUnansweredAdd) {
    // A remove cancels one item and does nothing when none is left. Case one: two adds less one
    // remove leave 1. Case two: one item held, less one, plus two leave 2. Case three: the first
    // remove takes the held item, the second finds none, and the two later adds leave 2.
    const SJuggleCase cases[] = {
        {"added, removed and added again", false, "ara", "", 1},
        {"removed, then added twice", true, "raa", "", 2},
        {"removed twice, then added twice after the update", true, "rr", "aa", 2},
    };
    for (const SJuggleCase& c : cases) {
        SCOPED_TRACE(c.what);
        CScheduler scheduler;
        ClientPtr client = makeClient(scheduler, 0);
        ClientPtr juggler = makeClient(scheduler, 0);
        const auto apply = [&](const char* steps) {
            for (const char* step = steps; *step; ++step) {
                // Any character other than 'a' counts as a remove, and an empty string does
                // nothing.
                if (*step == 'a')
                    scheduler.add(client.get());
                else
                    scheduler.remove(client.get());
            }
        };
        if (c.heldBefore)
            scheduler.add(client.get());
        juggler->DuringTick = [&] { apply(c.duringTick); };
        scheduler.add(juggler.get());
        scheduler.update(10);
        juggler->DuringTick = nullptr;
        apply(c.afterUpdate);

        // The extra one here is the juggler's item; in the reference count below it is the test's
        // own pointer to the client.
        EXPECT_EQ(scheduler.getClientCount(), c.items + 1);
        EXPECT_EQ(client->getReferenceCount(), static_cast<s32>(c.items + 1));
        // A client held before the update may have ticked in it already, so the log is emptied to
        // count the next update alone.
        client->Ticks.clear();
        scheduler.update(10);
        EXPECT_EQ(client->Ticks.size(), c.items);
    }
}

TEST(Scheduler, UpdateFromInsideATickIsIgnored) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 0);
    // With an interval of 0 the client is due in any update, so a nested one that ran would tick
    // it again and recurse without end. Ignored, it leaves the clock at 10 and not 1010.
    client->DuringTick = [&] { scheduler.update(1000); };
    scheduler.add(client.get());
    scheduler.update(10);
    EXPECT_EQ(scheduler.getTime(), 10.f);
    EXPECT_EQ(client->Ticks.size(), 1u);
}

TEST(Scheduler, TickMayDropTheLastReferenceToTheScheduler) {
    // Created with a single reference, which the tick gives up. The update has to keep the
    // scheduler alive until it has finished, and afterwards this pointer must not be used.
    CScheduler* scheduler = new CScheduler;
    ClientPtr client = makeClient(*scheduler, 0);
    bool released = false;
    client->DuringTick = [&] {
        // Guards against a second release, which would give back a reference the test does not
        // own.
        if (!released)
            scheduler->releaseRef();
        released = true;
    };
    scheduler->add(client.get());
    scheduler->update(10);
    // Destroyed once the update was over, detaching the client.
    EXPECT_EQ(client->getScheduler(), nullptr);
    EXPECT_EQ(client->getReferenceCount(), 1);
}

// ---------------------------------------------------------------------------
// Several schedulers and TimerClient::setScheduler.

TEST(Scheduler, SetSchedulerToTheCurrentOneChangesNothing) {
    CScheduler scheduler;
    ClientPtr client = makeClient(scheduler, 100);
    client->setScheduler(&scheduler);
    scheduler.update(60);
    // Called at clock 60 to expose a hidden remove and add: that would restart the interval, and
    // at clock 100 only 40 would have passed, too little for a tick.
    client->setScheduler(&scheduler);
    EXPECT_EQ(client->getReferenceCount(), 2);
    EXPECT_EQ(scheduler.getClientCount(), 1u);
    scheduler.update(40);
    EXPECT_EQ(client->Ticks, (std::vector<STick>{{100, 100}}));
}

TEST(Scheduler, SetSchedulerMovesTheClientAndNullDetachesIt) {
    CScheduler first;
    CScheduler second;
    ClientPtr client = makeClient(second, 0);
    client->setScheduler(&first);
    client->setScheduler(&second);
    EXPECT_EQ(client->getScheduler(), &second);
    EXPECT_EQ(first.getClientCount(), 0u);
    EXPECT_EQ(client->getReferenceCount(), 2);

    // The client has left this scheduler, so advancing it must not reach the client.
    first.update(10);
    EXPECT_TRUE(client->Ticks.empty());

    client->setScheduler(nullptr);
    EXPECT_EQ(client->getScheduler(), nullptr);
    EXPECT_EQ(client->getReferenceCount(), 1);
}

TEST(Scheduler, AddToAnotherSchedulerRepointsOnlyAndTheOldOneDropsIt) {
    CScheduler first;
    CScheduler second;
    ClientPtr client = makeClient(first, 0);
    first.add(client.get());
    // Unlike setScheduler, add does not take the client out of its former scheduler. The count of
    // 3 is the test's pointer plus one item in each of the two.
    second.add(client.get());
    EXPECT_EQ(client->getScheduler(), &second);
    EXPECT_EQ(client->getReferenceCount(), 3);

    // The old scheduler only tests that the client has a scheduler: it ticks
    // it once more, then lets it go.
    first.update(10);
    EXPECT_EQ(client->Ticks.size(), 1u);
    EXPECT_EQ(first.getClientCount(), 0u);
    EXPECT_EQ(client->getScheduler(), &second);
    EXPECT_EQ(client->getReferenceCount(), 2);
}

TEST(Scheduler, LettingGoOfAMovedClientLeavesItAttachedToItsNewScheduler) {
    CScheduler second;
    // Both clients read the clock of the second scheduler, because the first one is destroyed
    // before they tick.
    ClientPtr removed = makeClient(second, 0);
    ClientPtr orphaned = makeClient(second, 0);
    {
        CScheduler first;
        first.add(removed.get());
        first.add(orphaned.get());
        second.add(removed.get());
        second.add(orphaned.get());
        // Letting go may clear the client's scheduler pointer only while it still names the
        // scheduler that lets go. One client tests this through remove, the other through
        // destruction.
        first.remove(removed.get());
        EXPECT_EQ(removed->getScheduler(), &second);
    } // the first scheduler goes while still holding its item of `orphaned`
    EXPECT_EQ(orphaned->getScheduler(), &second);
    EXPECT_EQ(orphaned->getReferenceCount(), 2);
    second.update(10);
    // The braced list holds copies of the pointers, which raises the reference counts inside the
    // loop, so the count is checked before it.
    for (const ClientPtr& client : {removed, orphaned}) {
        EXPECT_EQ(client->Ticks.size(), 1u);
        EXPECT_EQ(client->getScheduler(), &second);
    }
}

TEST(Scheduler, DestructionDetachesAndReleasesEveryClient) {
    // Declared outside the block so that the client outlives the scheduler and can be examined
    // afterwards.
    ClientPtr kept;
    bool orphanDestroyed = false;
    {
        CScheduler scheduler;
        kept = makeClient(scheduler, 0);
        scheduler.add(kept.get());
        TestClient* orphan = new TestClient(scheduler, 0, &orphanDestroyed);
        scheduler.add(orphan);
        orphan->releaseRef();
        EXPECT_FALSE(orphanDestroyed);
    }
    EXPECT_TRUE(orphanDestroyed);
    EXPECT_EQ(kept->getScheduler(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

// Notes the calls a client makes on its scheduler, without holding anything.
class RecordingScheduler : public IScheduler {
public:
    void add(TimerClient* client) override {
        Calls.push_back("add");
        // The client has to know its scheduler for the next setScheduler call to recognise it. No
        // reference is taken, so a client can die while attached here.
        client->assignScheduler(this);
    }
    // Also called while a client is being destroyed, when its TestClient part is already gone, so
    // nothing beyond the TimerClient part may be touched.
    void remove(TimerClient* client) override {
        Calls.push_back("remove");
        client->assignScheduler(nullptr);
    }
    void setEnabled(bool) override {}
    bool isEnabled() const override { return true; }
    void setSpeed(f32) override {}
    f32 getSpeed() const override { return 1.f; }

    std::vector<std::string> Calls;
};

TEST(TimerClient, SetSchedulerRemovesFromTheOldBeforeAddingToTheNew) {
    RecordingScheduler first;
    RecordingScheduler second;
    CScheduler clock;
    ClientPtr client = makeClient(clock, 0);
    client->setScheduler(&first);
    // Repeats the current scheduler and must cause no call, which is why the first log holds a
    // single add.
    client->setScheduler(&first);
    client->setScheduler(&second);
    client->setScheduler(nullptr);
    EXPECT_EQ(first.Calls, (std::vector<std::string>{"add", "remove"}));
    EXPECT_EQ(second.Calls, (std::vector<std::string>{"add", "remove"}));
}

TEST(TimerClient, DestructorRemovesItselfFromItsScheduler) {
    // A CScheduler would hold a reference and keep the client alive. With the recorder, dropping
    // the test's pointer runs the destructor while the client is still attached.
    RecordingScheduler scheduler;
    CScheduler clock;
    ClientPtr client = makeClient(clock, 0);
    client->setScheduler(&scheduler);
    client = nullptr;
    EXPECT_EQ(scheduler.Calls, (std::vector<std::string>{"add", "remove"}));

    // Never attached to a scheduler, so its destruction must add no third call.
    ClientPtr detached = makeClient(clock, 0);
    detached = nullptr;
    EXPECT_EQ(scheduler.Calls.size(), 2u);
}

// ---------------------------------------------------------------------------
// The update event.

class TakingListener : public IEventHandler {
public:
    // Answering true marks the event as taken, which ends its routing.
    bool onEvent(CEvent*) override { return true; }
};

TEST(Scheduler, RoutedUpdateEventTicksAndIsLeftToOtherReceivers) {
    core::refptr<CScheduler> scheduler(new CScheduler);
    ClientPtr client = makeClient(*scheduler, 0);
    scheduler->add(client.get());
    core::refptr<CEventSystemFlowUpdate> update(new CEventSystemFlowUpdate(25));

    // The false result means that the scheduler acted on the event without taking it, so other
    // receivers can still get the same update.
    EXPECT_FALSE(RouteEventIfWanted(scheduler.get(), ERM_DIRECT, update.get()));
    EXPECT_EQ(scheduler->getTime(), 25.f);
    EXPECT_EQ(client->Ticks, (std::vector<STick>{{25, 25}}));

    // A pre-handler that takes the event keeps it from the scheduler.
    TakingListener listener;
    scheduler->addPreHandler(&listener);
    EXPECT_TRUE(RouteEvent(scheduler.get(), ERM_DIRECT, update.get()));
    EXPECT_EQ(scheduler->getTime(), 25.f);
    // The listener is declared after the scheduler and is destroyed before it, so it is unhooked
    // while both still exist.
    scheduler->removePreHandler(&listener);
}

} // namespace
