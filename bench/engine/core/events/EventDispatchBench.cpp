// Event dispatch through a class's event map (tree lookup by id, then a row
// that casts back from the handler part and calls the class's handler)
// against the obvious alternative: a hand-written switch on the type id
// calling the same handlers, which count the event through a virtual method.
// Both receivers sit one class below the handling class, the way controls sit
// below nodes, with twelve rows. The handling class is reflective, as nodes
// and node states are; a second case uses a plain handling class. Either way
// the dispatch calls the rows' bound handlers, which convert receiver and
// event without a class check. Both halves deliver the same events in every
// iteration and count the ones handled, which must agree; the ratio is of the
// median times per event.
#include "core/events/EventMap.h"
#include "core/properties/PropertyContainer.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace qen;

namespace {

template <u32 Id>
class BenchEvent : public CEvent {
    QEN_EVENT_REFLECTION(Id, EET_NODE)
    BenchEvent() : CEvent(EEC_NODE) {}
};

constexpr u32 RowCount = 12;
constexpr u32 FirstId = 50;

class ReflectiveHandling : public PropertyContainer, public IEventHandler {
    QEN_PROPERTY_TABLE(ReflectiveHandling, PropertyContainer)

    PropertyContainer* asPropertyContainer() override { return this; }

    template <u32 Id>
    bool on(BenchEvent<Id>*) {
        return count();
    }
    virtual bool count() {
        ++Handled;
        return true;
    }

    u64 Handled = 0;
};

class PlainHandling : public IEventHandler {
public:
    template <u32 Id>
    bool on(BenchEvent<Id>*) {
        return count();
    }
    virtual bool count() {
        ++Handled;
        return true;
    }

    u64 Handled = 0;
};

template <typename Handling>
class MapReceiver : public Handling {
public:
    static const EventMap& getEventMap() {
        static const EventMap map(EventMap::getEmptyMap(),
                                  {
                                      EventMap::row<&Handling::template on<50>>(),
                                      EventMap::row<&Handling::template on<51>>(),
                                      EventMap::row<&Handling::template on<52>>(),
                                      EventMap::row<&Handling::template on<53>>(),
                                      EventMap::row<&Handling::template on<54>>(),
                                      EventMap::row<&Handling::template on<55>>(),
                                      EventMap::row<&Handling::template on<56>>(),
                                      EventMap::row<&Handling::template on<57>>(),
                                      EventMap::row<&Handling::template on<58>>(),
                                      EventMap::row<&Handling::template on<59>>(),
                                      EventMap::row<&Handling::template on<60>>(),
                                      EventMap::row<&Handling::template on<61>>(),
                                  });
        return map;
    }

    bool onEvent(CEvent* event) override { return this->dispatchThroughMap(getEventMap(), event); }
};

template <typename Handling>
class SwitchReceiver : public Handling {
public:
    bool onEvent(CEvent* event) override {
        switch (event->getTypeId()) {
        case 50:
            return this->on(static_cast<BenchEvent<50>*>(event));
        case 51:
            return this->on(static_cast<BenchEvent<51>*>(event));
        case 52:
            return this->on(static_cast<BenchEvent<52>*>(event));
        case 53:
            return this->on(static_cast<BenchEvent<53>*>(event));
        case 54:
            return this->on(static_cast<BenchEvent<54>*>(event));
        case 55:
            return this->on(static_cast<BenchEvent<55>*>(event));
        case 56:
            return this->on(static_cast<BenchEvent<56>*>(event));
        case 57:
            return this->on(static_cast<BenchEvent<57>*>(event));
        case 58:
            return this->on(static_cast<BenchEvent<58>*>(event));
        case 59:
            return this->on(static_cast<BenchEvent<59>*>(event));
        case 60:
            return this->on(static_cast<BenchEvent<60>*>(event));
        case 61:
            return this->on(static_cast<BenchEvent<61>*>(event));
        default:
            return false;
        }
    }
};

// Events per timed half: enough for the clock's own cost to vanish.
constexpr u32 kRounds = 256;

template <typename Receiver>
u32 dispatchAll(Receiver& receiver, CEvent* const* events, u32 eventCount) {
    IEventHandler* asHandler = &receiver;
    u32 handled = 0;
    for (u32 round = 0; round < kRounds; ++round) {
        for (u32 i = 0; i < eventCount; ++i)
            handled += asHandler->onEvent(events[i]) ? 1 : 0;
    }
    return handled;
}

template <typename Handling>
void compareDispatch(benchmark::State& state) {
    static_assert(FirstId + RowCount == 62, "rows cover ids 50 to 61");
    BenchEvent<50> e0;
    BenchEvent<53> e1;
    BenchEvent<56> e2;
    BenchEvent<61> e3;
    CEvent* const events[] = {&e0, &e1, &e2, &e3};
    constexpr u32 eventCount = sizeof(events) / sizeof(events[0]);
    MapReceiver<Handling> mapReceiver;
    SwitchReceiver<Handling> switchReceiver;
    qen::bench::PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] { return dispatchAll(mapReceiver, events, eventCount); },
            [&] { return dispatchAll(switchReceiver, events, eventCount); });
    }
    timer.check(state, mapReceiver.Handled == switchReceiver.Handled, "the receivers handled different events");
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kRounds * eventCount);
}

void EventMapVsSwitch(benchmark::State& state) { compareDispatch<ReflectiveHandling>(state); }
void EventMapVsSwitchPlainHandler(benchmark::State& state) { compareDispatch<PlainHandling>(state); }

} // namespace

BENCHMARK(EventMapVsSwitch)->UseManualTime();
BENCHMARK(EventMapVsSwitchPlainHandler)->UseManualTime();
