// The level's walk search against a textbook A* on the same cost map: a
// std::priority_queue open list with lazy deletion, the same step costs,
// Manhattan estimate, neighbour order and stop when the goal is listed.
// Both must find a path of the same cell count. Maps: an open field, a road
// net (every fourth row and column a road, the rest blocked) and a maze of
// walls with one gap each, alternately at the top and the bottom, so that
// the path winds across the whole map. Reported in microseconds per search.
//
// Also the rebuild of a level's walk costs at 40 x 24 cells with 30 objects
// of 3 arrival points each, each point's path length asked from the office
// as the objects update their reachability; reported in milliseconds.

#include "BenchSupport.h"

#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWalkPathFinder.h"
#include "game/nodes/GSplineNode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <queue>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

enum EMapKind { EMK_OPEN, EMK_ROADS, EMK_MAZE };

struct SMap {
    s32 columns = 0;
    s32 rows = 0;
    std::vector<u8> cost; // x * rows + y

    u8 at(s32 x, s32 y) const { return cost[static_cast<size_t>(x * rows + y)]; }
};

SMap makeMap(EMapKind kind, s32 columns, s32 rows) {
    SMap map;
    map.columns = columns;
    map.rows = rows;
    map.cost.assign(static_cast<size_t>(columns * rows), 0);
    for (s32 x = 0; x < columns; ++x) {
        for (s32 y = 0; y < rows; ++y) {
            u8 value = 0;
            if (kind == EMK_ROADS)
                value = (x % 4 == 0 || y % 4 == 0) ? 0 : 255;
            if (kind == EMK_MAZE && x % 4 == 2) {
                const bool gapAtBottom = (x / 4) % 2 == 0;
                value = (gapAtBottom ? y == rows - 1 : y == 0) ? 0 : 255;
            }
            map.cost[static_cast<size_t>(x * rows + y)] = value;
        }
    }
    return map;
}

void loadFinder(GWalkPathFinder& finder, const SMap& map) {
    finder.allocate(map.columns, map.rows);
    for (s32 x = 0; x < map.columns; ++x)
        for (s32 y = 0; y < map.rows; ++y)
            finder.setCost(x, y, map.at(x, y));
}

// The textbook search: cell count of the path found, 0 for none.
class CTextbookSearch {
public:
    explicit CTextbookSearch(const SMap& map)
        : Map(map), G(map.cost.size()), Parent(map.cost.size()), State(map.cost.size()) {}

    s32 search(s32 sx, s32 sy, s32 gx, s32 gy) {
        struct SOpen {
            f32 f;
            u32 order;
            s32 x, y;
            // Lowest estimate first; among equal ones the latest pushed.
            bool operator<(const SOpen& other) const { return f != other.f ? f > other.f : order < other.order; }
        };
        std::fill(State.begin(), State.end(), 0);
        std::priority_queue<SOpen> open;
        const size_t start = index(sx, sy);
        const size_t goal = index(gx, gy);
        G[start] = 0.f;
        State[start] = 1;
        u32 pushed = 0;
        open.push({0.f, pushed++, sx, sy});
        while (State[goal] == 0) {
            if (open.empty())
                return 0;
            const SOpen top = open.top();
            open.pop();
            const size_t cell = index(top.x, top.y);
            if (State[cell] == 2 || top.f > G[cell] + heuristic(top.x, top.y, gx, gy))
                continue; // a stale entry
            State[cell] = 2;
            for (s32 y = top.y - 1; y <= top.y + 1; ++y) {
                for (s32 x = top.x - 1; x <= top.x + 1; ++x) {
                    if (x < 0 || y < 0 || x >= Map.columns || y >= Map.rows)
                        continue;
                    const size_t next = index(x, y);
                    if (State[next] == 2 || Map.cost[next] == 255)
                        continue;
                    f32 step = static_cast<f32>(Map.cost[next]) + 1.f;
                    if (x != top.x && y != top.y)
                        step *= 1.4f;
                    const f32 g = G[cell] + step;
                    if (State[next] == 1 && !(g < G[next]))
                        continue;
                    State[next] = 1;
                    G[next] = g;
                    Parent[next] = cell;
                    open.push({g + heuristic(x, y, gx, gy), pushed++, x, y});
                }
            }
        }
        s32 count = 1;
        for (size_t cell = goal; cell != start; cell = Parent[cell])
            ++count;
        return count;
    }

private:
    size_t index(s32 x, s32 y) const { return static_cast<size_t>(x * Map.rows + y); }
    static f32 heuristic(s32 x, s32 y, s32 gx, s32 gy) { return static_cast<f32>(std::abs(x - gx) + std::abs(y - gy)); }

    const SMap& Map;
    std::vector<f32> G;
    std::vector<size_t> Parent;
    std::vector<u8> State;
};

s32 oursSearch(GWalkPathFinder& finder, s32 sx, s32 sy, s32 gx, s32 gy) {
    GCellPath path;
    return finder.findPath(sx, sy, gx, gy, path, false) ? static_cast<s32>(path.size()) : 0;
}

void BM_FindPath(benchmark::State& state) {
    const EMapKind kind = static_cast<EMapKind>(state.range(0));
    const s32 columns = static_cast<s32>(state.range(1));
    const s32 rows = columns * 3 / 4;
    const SMap map = makeMap(kind, columns, rows);
    // The far corner, or on the road net its last crossing.
    const s32 goalX = kind == EMK_ROADS ? (columns - 1) / 4 * 4 : columns - 1;
    const s32 goalY = kind == EMK_ROADS ? (rows - 1) / 4 * 4 : rows - 1;
    GWalkPathFinder finder;
    loadFinder(finder, map);
    CTextbookSearch textbook(map);
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state,
            [&] { return oursSearch(finder, 0, 0, goalX, goalY); },
            [&] { return textbook.search(0, 0, goalX, goalY); });
    }
    timer.report(state, bench::SPairCounters{"ours_us", "textbook_us", 1e6});
}

void pathSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"map", "columns"});
    for (int kind : {EMK_OPEN, EMK_ROADS, EMK_MAZE})
        for (int columns : {32, 64, 128, 256})
            benchmark->Args({kind, columns});
}
BENCHMARK(BM_FindPath)->Apply(pathSizes)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);

// --- The rebuild of the walk costs ------------------------------------------

constexpr s32 kLevelColumns = 40;
constexpr s32 kLevelRows = 24;
constexpr f32 kCell = 32.f;
constexpr s32 kObjects = 30;
constexpr s32 kArrivalPoints = 3;

// An on-road object standing on the road: its footprint blocks its cell.
class CBenchObstacle : public GObjectNode, public IWalkSite {
    QEN_REFLECTIVE_CLASS(CBenchObstacle, GObjectNode, ELT_ON_ROAD_LOCATION, L"BenchObstacle")
    QEN_NODE_CLONE(CBenchObstacle)

public:
    explicit CBenchObstacle(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr)
        : GObjectNode(key, parent, manager) {}

    s32 getArrivalPointCount(SNameId) const override { return 0; }
    core::vector2df getWorkerArrivalPoint(SNameId, s32) const override { return core::vector2df(); }
    const core::array<core::vector2df>& getFootprintPoints() const override { return Footprint; }
    s32 getWorkState() const override { return kWorkStateOpen; }
    bool isReachable() const override { return Reachable; }
    bool hidesUnreachableAfterBuild() const override { return false; }
    // Reachable when a walk from the office reaches one of its points.
    void updateReachability() override {
        Reachable = false;
        Lengths = 0;
        for (const core::vector2df& arrival : Arrivals) {
            const s32 length = Level->getPathLength(Office, arrival);
            Lengths += length;
            Reachable = Reachable || length > 0;
        }
    }

    core::array<core::vector2df> Footprint;
    core::array<core::vector2df> Arrivals;
    GGameLevelScene* Level = nullptr;
    core::vector2df Office;
    bool Reachable = false;
    s32 Lengths = 0;
};

// A level of 40 x 24 cells whose roads (every fourth row and column) are
// splines, with 30 objects standing beside them, each with 3 arrival points
// on the road and a footprint on a road cell of its own.
struct SBenchLevel {
    SBenchLevel() : level(new GGameLevelScene()) {
        BaseNode* scene = named<BaseNode>(level.get(), "Scene");
        GWGridNode* grid = named<GWGridNode>(scene, "WGrid");
        grid->setBounds(core::vector3df(kLevelColumns * kCell, kLevelRows * kCell, 0.f));
        grid->afterLoad();
        BaseNode* roads = named<BaseNode>(scene, "SplineRoads");
        for (s32 r = 0; r < kLevelRows; r += 4)
            addRoad(roads, {0.f, centre(r)}, {kLevelColumns * kCell, centre(r)});
        for (s32 c = 0; c < kLevelColumns; c += 4)
            addRoad(roads, {centre(c), 0.f}, {centre(c), kLevelRows * kCell});
        BaseNode* onRoad = named<BaseNode>(scene, "OnRoadLocations");
        office = core::vector2df(centre(0), centre(0));
        for (s32 i = 0; i < kObjects; ++i) {
            const s32 row = 4 * (i % (kLevelRows / 4));
            const s32 column = 4 + 4 * (i / (kLevelRows / 4)) % kLevelColumns;
            CBenchObstacle* obstacle = named<CBenchObstacle>(onRoad, "Obstacle");
            obstacle->Footprint.push_back(core::vector2df(centre(column + 2), centre(row)));
            obstacle->Level = level.get();
            obstacle->Office = office;
            footprints.push_back(obstacle->Footprint);
            for (s32 k = 0; k < kArrivalPoints; ++k) {
                arrivals.push_back(core::vector2df(centre(column - k), centre(row)));
                obstacle->Arrivals.push_back(arrivals.getLast());
            }
            obstacles.push_back(obstacle);
        }
        level->afterLoad();
    }

    static f32 centre(s32 cell) { return (static_cast<f32>(cell) + 0.5f) * kCell; }

    template <class T>
    static T* named(BaseNode* parent, const char* name) {
        T* node = new T(SContentKey(), parent);
        node->setName(SNameId(name));
        node->releaseRef();
        return node;
    }

    static void addRoad(BaseNode* roads, core::vector2df from, core::vector2df to) {
        GSplineNode* road = named<GSplineNode>(roads, "Road");
        road->getCurve().addPoint(from);
        road->getCurve().addPoint(to);
    }

    core::refptr<GGameLevelScene> level;
    core::vector2df office;
    core::array<core::array<core::vector2df>> footprints;
    core::array<core::vector2df> arrivals;
    core::array<CBenchObstacle*> obstacles;
};

// The rebuild, in which every object measures the walks to its arrival
// points: the sum of the path lengths, -1 for each unreachable point.
s32 rebuildWithLevel(SBenchLevel& bench) {
    bench.level->rebuildWalkCosts();
    s32 sum = 0;
    for (const CBenchObstacle* obstacle : bench.obstacles)
        sum += obstacle->Lengths;
    return sum;
}

s32 rebuildTextbook(const SBenchLevel& bench, SMap& map) {
    const GWGridNode& grid = *bench.level->getGrid();
    for (s32 x = 0; x < map.columns; ++x)
        for (s32 y = 0; y < map.rows; ++y)
            map.cost[static_cast<size_t>(x * map.rows + y)] = grid.isRoadCell(x, y) ? 0 : 255;
    for (const core::array<core::vector2df>& footprint : bench.footprints) {
        for (const core::vector2df& point : footprint) {
            const SGridCell cell = grid.cellAt(point);
            map.cost[static_cast<size_t>(cell.column * map.rows + cell.row)] = 255;
        }
    }
    CTextbookSearch search(map);
    const SGridCell start = grid.cellAt(bench.office);
    s32 sum = 0;
    for (const core::vector2df& arrival : bench.arrivals) {
        const SGridCell goal = grid.cellAt(arrival);
        const s32 found = start == goal ? 0 : search.search(start.column, start.row, goal.column, goal.row);
        sum += found > 0 ? found : -1;
    }
    return sum;
}

void BM_RebuildWalkCosts30Objects(benchmark::State& state) {
    SBenchLevel bench;
    SMap map;
    map.columns = kLevelColumns;
    map.rows = kLevelRows;
    map.cost.assign(static_cast<size_t>(kLevelColumns * kLevelRows), 255);
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return rebuildWithLevel(bench); }, [&] { return rebuildTextbook(bench, map); });
    timer.report(state, bench::SPairCounters{"ours_ms", "textbook_ms", 1e3});
}
BENCHMARK(BM_RebuildWalkCosts30Objects)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace
