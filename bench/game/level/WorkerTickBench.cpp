// One 20 ms tick of 40 workers shuttling between pairs of 30 buildings on a
// road net of 40 x 24 cells (every fourth row and column a road), each
// worker setting out again as soon as it arrives. Ours: every departure
// asks the level's path finder for its walk, as the workers do. Other
// half: the same departures on walks found once beforehand, the limit of
// what the tick can cost with the path finder out of the way. Both runs
// must leave their workers on the same points with the same number of
// departures. Timed in runs of 50 ticks (a second of play) and reported in
// microseconds per tick; the path finder's share of our tick is
// 1 - 1 / ratio.

#include "BenchSupport.h"

#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWorkerNode.h"
#include "game/level/IWalkSite.h"
#include "game/nodes/GSplineNode.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr s32 kColumns = 40;
constexpr s32 kRows = 24;
constexpr f32 kCell = 32.f;
constexpr s32 kBuildings = 30;
constexpr s32 kWorkers = 40;
constexpr u32 kTickMs = 20;
// Ticks timed together: most ticks see no departure, so a single tick's
// median would leave the path finder out.
constexpr s32 kTicksPerRun = 50;

f32 centre(s32 cell) { return (static_cast<f32>(cell) + 0.5f) * kCell; }

template <class T>
T* named(BaseNode* parent, const char* name) {
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->releaseRef();
    return node;
}

// A building as far as walks go: one arrival point on a road.
class CBenchBuilding : public GObjectNode, public IWalkSite {
public:
    using GObjectNode::GObjectNode;
    s32 getArrivalPointCount(SNameId) const override { return 1; }
    core::vector2df getWorkerArrivalPoint(SNameId, s32) const override { return Arrival; }
    const core::array<core::vector2df>& getFootprintPoints() const override { return Footprint; }
    s32 getWorkState() const override { return kWorkStateOpen; }
    bool isReachable() const override { return true; }
    void updateReachability() override {}
    bool hidesUnreachableAfterBuild() const override { return false; }

    core::vector2df Arrival;
    core::array<core::vector2df> Footprint;
};

// One worker's shuttle: the two buildings and, for the other half, the
// walks between them found beforehand (destination first).
struct SShuttle {
    GWorkerNode* Worker = nullptr;
    CBenchBuilding* Ends[2] = {nullptr, nullptr};
    core::array<core::vector2df> Walks[2];
    s32 Heading = 0;
};

class CBenchWorld {
public:
    CBenchWorld() : Level(new GGameLevelScene()) {
        BaseNode* scene = named<BaseNode>(Level.get(), "Scene");
        GWGridNode* grid = named<GWGridNode>(scene, "WGrid");
        grid->setBounds(core::vector3df(kColumns * kCell, kRows * kCell, 0.f));
        grid->afterLoad();
        BaseNode* roads = named<BaseNode>(scene, "SplineRoads");
        for (s32 r = 0; r < kRows; r += 4)
            addRoad(roads, {0.f, centre(r)}, {kColumns * kCell, centre(r)});
        for (s32 c = 0; c < kColumns; c += 4)
            addRoad(roads, {centre(c), 0.f}, {centre(c), kRows * kCell});
        Level->afterLoad();
        Level->rebuildWalkCosts();
        for (s32 i = 0; i < kBuildings; ++i) {
            auto* building = named<CBenchBuilding>(scene, "Building");
            building->Arrival = core::vector2df(centre(4 * (i % (kColumns / 4)) + 2), centre(4 * (i / (kColumns / 4))));
            Buildings.push_back(building);
        }
        for (s32 i = 0; i < kWorkers; ++i) {
            SShuttle shuttle;
            shuttle.Ends[0] = Buildings[static_cast<size_t>(i % kBuildings)];
            shuttle.Ends[1] = Buildings[static_cast<size_t>((i * 7 + 11) % kBuildings)];
            for (s32 end = 0; end < 2; ++end)
                Level->findWalkPath(
                    shuttle.Ends[end]->Arrival, shuttle.Ends[1 - end]->Arrival, shuttle.Walks[1 - end], false);
            shuttle.Worker = named<GWorkerNode>(scene, "Worker");
            shuttle.Worker->setLevel(Level.get());
            Shuttles.push_back(shuttle);
        }
    }

    // Whether every shuttle has its walks both ways.
    bool hasWalks() const {
        for (const SShuttle& shuttle : Shuttles) {
            if (shuttle.Walks[0].size() < 2 || shuttle.Walks[1].size() < 2)
                return false;
        }
        return true;
    }
    s64 getDepartures() const { return Departures; }

    s64 run(bool findPaths) {
        s64 fingerprint = 0;
        for (s32 i = 0; i < kTicksPerRun; ++i)
            fingerprint = tick(findPaths);
        return fingerprint;
    }

    // A tick of every worker; the arrived ones set out for the other end.
    // Answers a fingerprint of the departures and positions so far.
    s64 tick(bool findPaths) {
        for (SShuttle& shuttle : Shuttles) {
            shuttle.Worker->update(kTickMs);
            if (shuttle.Worker->getWorkerState() == EWS_WORKING || shuttle.Worker->getWorkerState() == EWS_IDLE)
                setOut(shuttle, findPaths);
        }
        s64 fingerprint = Departures;
        for (const SShuttle& shuttle : Shuttles)
            fingerprint = fingerprint * 31 + static_cast<s64>(shuttle.Worker->getPosition().x * 16.f) +
                          static_cast<s64>(shuttle.Worker->getPosition().y * 16.f);
        return fingerprint;
    }

private:
    static void addRoad(BaseNode* roads, core::vector2df from, core::vector2df to) {
        GSplineNode* road = named<GSplineNode>(roads, "Road");
        road->getCurve().addPoint(from);
        road->getCurve().addPoint(to);
    }

    void setOut(SShuttle& shuttle, bool findPaths) {
        shuttle.Heading = 1 - shuttle.Heading;
        CBenchBuilding* from = shuttle.Ends[1 - shuttle.Heading];
        CBenchBuilding* to = shuttle.Ends[shuttle.Heading];
        if (findPaths) {
            Walk.set_used(0);
            Level->findWalkPath(from->Arrival, to->Arrival, Walk, false);
            shuttle.Worker->startWork(to, Walk);
        } else {
            shuttle.Worker->startWork(to, shuttle.Walks[shuttle.Heading]);
        }
        ++Departures;
    }

    core::refptr<GGameLevelScene> Level;
    std::vector<CBenchBuilding*> Buildings;
    std::vector<SShuttle> Shuttles;
    core::array<core::vector2df> Walk;
    s64 Departures = 0;
};

void BM_WorkerTick40Walkers(benchmark::State& state) {
    CBenchWorld searching;
    CBenchWorld precomputed;
    if (!searching.hasWalks()) {
        bench::failCase(state, "the buildings are not joined by roads");
        return;
    }
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return searching.run(true); }, [&] { return precomputed.run(false); });
    timer.report(state, bench::SPairCounters{"ours_us", "precomputed_us", 1e6}, kTicksPerRun);
    state.counters["departures_per_tick"] =
        static_cast<double>(searching.getDepartures()) / static_cast<double>(state.iterations() * kTicksPerRun);
}
BENCHMARK(BM_WorkerTick40Walkers)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

} // namespace
