// Event dispatch through a class's event map (tree lookup by id, then a row
// that casts back from the handler part and calls a virtual method) against
// the obvious alternative: a hand-written switch on the type id calling the
// same virtual methods. Both receivers sit one class below the handling class,
// the way controls sit below nodes, with twelve rows.
#include "core/events/EventMap.h"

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

class Handling : public IEventHandler {
public:
    template <u32 Id>
    bool on(BenchEvent<Id>*) {
        ++Handled;
        return true;
    }

    u64 Handled = 0;
};

class MapReceiver : public Handling {
public:
    static const EventMap& getEventMap() {
        static const EventMap map(EventMap::getEmptyMap(),
                                  {
                                      EventMap::row<&Handling::on<50>>(),
                                      EventMap::row<&Handling::on<51>>(),
                                      EventMap::row<&Handling::on<52>>(),
                                      EventMap::row<&Handling::on<53>>(),
                                      EventMap::row<&Handling::on<54>>(),
                                      EventMap::row<&Handling::on<55>>(),
                                      EventMap::row<&Handling::on<56>>(),
                                      EventMap::row<&Handling::on<57>>(),
                                      EventMap::row<&Handling::on<58>>(),
                                      EventMap::row<&Handling::on<59>>(),
                                      EventMap::row<&Handling::on<60>>(),
                                      EventMap::row<&Handling::on<61>>(),
                                  });
        return map;
    }

    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }
};

class SwitchReceiver : public Handling {
public:
    bool onEvent(CEvent* event) override {
        switch (event->getTypeId()) {
        case 50:
            return on(static_cast<BenchEvent<50>*>(event));
        case 51:
            return on(static_cast<BenchEvent<51>*>(event));
        case 52:
            return on(static_cast<BenchEvent<52>*>(event));
        case 53:
            return on(static_cast<BenchEvent<53>*>(event));
        case 54:
            return on(static_cast<BenchEvent<54>*>(event));
        case 55:
            return on(static_cast<BenchEvent<55>*>(event));
        case 56:
            return on(static_cast<BenchEvent<56>*>(event));
        case 57:
            return on(static_cast<BenchEvent<57>*>(event));
        case 58:
            return on(static_cast<BenchEvent<58>*>(event));
        case 59:
            return on(static_cast<BenchEvent<59>*>(event));
        case 60:
            return on(static_cast<BenchEvent<60>*>(event));
        case 61:
            return on(static_cast<BenchEvent<61>*>(event));
        default:
            return false;
        }
    }
};

template <typename Receiver>
void dispatchAll(benchmark::State& state) {
    BenchEvent<50> e0;
    BenchEvent<53> e1;
    BenchEvent<56> e2;
    BenchEvent<61> e3;
    CEvent* events[] = {&e0, &e1, &e2, &e3};
    Receiver receiver;
    IEventHandler* asHandler = &receiver;
    for (auto _ : state) {
        for (CEvent* event : events)
            benchmark::DoNotOptimize(asHandler->onEvent(event));
    }
    state.SetItemsProcessed(state.iterations() * 4);
    static_assert(FirstId + RowCount == 62, "rows cover ids 50 to 61");
}

void BM_DispatchThroughEventMap(benchmark::State& state) { dispatchAll<MapReceiver>(state); }
void BM_DispatchThroughSwitch(benchmark::State& state) { dispatchAll<SwitchReceiver>(state); }

BENCHMARK(BM_DispatchThroughEventMap);
BENCHMARK(BM_DispatchThroughSwitch);

} // namespace
