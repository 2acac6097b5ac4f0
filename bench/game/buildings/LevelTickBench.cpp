// One 20 ms tick of a level with 30 buildings, 10 running build tasks and
// 40 walking characters that go back and forth between the office and the
// buildings, against the same tick in a twin level whose characters take
// their next path from a table computed beforehand instead of asking the
// path finder. The twins run in step and must end every tick with the
// characters at the same places. Reported in microseconds per tick; the
// ratio shows what path finding adds to a frame.

#include "BenchSupport.h"

#include "core/refptr.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GGameTaskServe.h"
#include "game/level/GCharacterNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWorkerNode.h"
#include "game/nodes/GSplineNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

// Builds the same small level through SWorld with or without a path table, and advances one world
// of each sort by a tick per benchmark iteration. The table pointer is the one difference between
// them: startLeg searches the level when it is null and looks the leg up otherwise. The table is
// filled from a temporary world before the other worlds are built, and has to outlive those that
// point to it. Each tick restarts finished tasks, then updates the level, the buildings with their
// tasks and the walkers, and answers a sum of positions by which two worlds can be compared.
constexpr s32 kColumns = 40;
constexpr s32 kRows = 24;
constexpr f32 kCell = 32.f;
constexpr s32 kBuildings = 30;
constexpr s32 kTasks = 10;
constexpr s32 kWalkers = 40;
constexpr u32 kTickMs = 20;
const SNameId kMill("Mill");

// Middle of a cell in level units: cell 0 gives 16, cell 4 gives 144.
f32 centre(s32 cell) { return (static_cast<f32>(cell) + 0.5f) * kCell; }

template <class T>
T* named(BaseNode* parent, const char* name) {
    // The constructor's reference is dropped below, so the parent keeps the node alive and the
    // returned pointer is only borrowed.
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->releaseRef();
    return node;
}

using PathTable = std::map<std::pair<s32, s32>, GPointPath>;

// A level of 40 x 24 cells with roads on every fourth row and column, the
// office at the first crossing and 30 buildings beside the roads.
struct SWorld {
    explicit SWorld(const PathTable* table) : level(new GGameLevelScene()), paths(table) {
        objects = core::refptr<GObjectsConfiguration>(new GObjectsConfiguration());
        // The times are filed under the worker name and "Build", the same names that the record,
        // the level configuration and the helpers use below; change them together.
        SWorkStateTimes& times = objects->WorkerActions[GameNameConstants::Worker1][core::stringc("Build")];
        times.AnimTime.push_back(300);
        times.ActionTime.push_back(300);
        record = core::refptr<GBuildingConfiguration>(new GBuildingConfiguration());
        record->Kind = GBK_PRODUCE;
        record->Level = 1;
        record->WorkerWorkStates = "Build";
        objects->BuildingTemplates[kMill] = record;
        configuration = core::refptr<GLevelConfiguration>(new GLevelConfiguration());
        configuration->WorkersName = GameNameConstants::Worker1;

        // The whole tree of grid, roads and buildings is put together before the level's afterLoad
        // runs.
        BaseNode* scene = named<BaseNode>(level.get(), "Scene");
        GWGridNode* grid = named<GWGridNode>(scene, "WGrid");
        grid->setBounds(core::vector3df(kColumns * kCell, kRows * kCell, 0.f));
        grid->afterLoad();
        BaseNode* roads = named<BaseNode>(scene, "SplineRoads");
        for (s32 r = 0; r < kRows; r += 4)
            addRoad(roads, {0.f, centre(r)}, {kColumns * kCell, centre(r)});
        for (s32 c = 0; c < kColumns; c += 4)
            addRoad(roads, {centre(c), 0.f}, {centre(c), kRows * kCell});
        BaseNode* buildings = named<BaseNode>(scene, "Buildings");
        for (s32 i = 0; i < kBuildings; ++i) {
            GBuildingNode* building = named<GBuildingNode>(buildings, "Mill");
            building->setTemplateName(kMill);
            // Fills the six road rows before moving four columns on, so every building gets a
            // crossing of its own, clear of column 0 where the office is. Building 7 gets row 4
            // and column 8.
            const s32 row = 4 * (i % (kRows / 4));
            const s32 column = 4 + 4 * (i / (kRows / 4));
            building->setPosition(core::vector3df(centre(column), centre(row), 0.f));
            places.push_back(building);
            stops.push_back(core::vector2df(centre(column), centre(row)));
        }
        level->afterLoad();
        level->setObjectsConfiguration(objects.get());
        level->setLevelConfiguration(configuration.get());
        for (GBuildingNode* building : places) {
            building->setLevel(level.get());
            building->setConfiguration(record.get());
            building->setCondition(GBC_NORMAL);
        }
        // Has to come before the walkers are made, since their first startLeg may already search
        // for a path.
        level->rebuildWalkCosts();
        for (s32 i = 0; i < kTasks; ++i) {
            core::refptr<GWorkerNode> helper(new GWorkerNode());
            helper->setTemplateName(GameNameConstants::Worker1);
            // Helper i belongs to building i; keepTasksRunning relies on this pairing when it
            // hands a worker back.
            places[static_cast<u32>(i)]->addIncomingWorker(helper.get());
            places[static_cast<u32>(i)]->onWorkerArrived(helper.get());
            helpers.push_back(helper);
        }
        for (s32 i = 0; i < kWalkers; ++i) {
            core::refptr<GCharacterNode> walker(new GCharacterNode());
            walker->setLevel(level.get());
            walkers.push_back(walker);
            // Walkers 30 to 39 begin on legs 0 to 9 again, sharing them with the first ten. Walker
            // and leg are both stored before startLeg, which reads them by index.
            legs.push_back(i % kBuildings);
            startLeg(static_cast<size_t>(i));
        }
    }

    static void addRoad(BaseNode* roads, core::vector2df from, core::vector2df to) {
        GSplineNode* road = named<GSplineNode>(roads, "Road");
        road->getCurve().addPoint(from);
        road->getCurve().addPoint(to);
    }

    // Stop -1 is the office; the walkers alternate between it and a
    // building, moving one building on each trip.
    core::vector2df stop(s32 index) const {
        return index < 0 ? core::vector2df(centre(0), centre(0)) : stops[static_cast<u32>(index)];
    }

    // Even legs lead from the office to a building, odd ones from a building to the office. Leg 4
    // goes from -1 to 4, leg 5 from 5 to -1, and leg 34 is leg 4 again. As kBuildings is even, the
    // wrap keeps a leg's direction.
    void startLeg(size_t walker) {
        const s32 leg = legs[walker];
        const s32 from = leg % 2 == 0 ? -1 : leg % kBuildings;
        const s32 to = leg % 2 == 0 ? leg % kBuildings : -1;
        GPointPath path;
        if (paths) {
            // Throws if the leg is missing, so the table must be keyed by (from, to) in the same
            // way as here.
            path = paths->at({from, to});
        } else {
            level->findWalkPath(stop(from), stop(to), path, false);
        }
        walkers[walker]->setPath(path, true);
    }

    void keepTasksRunning() {
        for (s32 i = 0; i < kTasks; ++i) {
            GBuildingNode* building = places[static_cast<u32>(i)];
            // Passes over buildings still at work; one without a task, or whose task is done, gets
            // a new one.
            if (building->getRunningTask() && building->getRunningTask()->getState() != GGameTask::ES_DONE)
                continue;
            core::refptr<GGameTaskBuilding> task(new GGameTaskBuilding(level.get(), building, record.get()));
            building->setCondition(GBC_BUSY, task.get());
            // The finished task gives its worker back; it stands there again.
            if (building->presentWorkerCount() == 0) {
                building->addIncomingWorker(helpers[static_cast<size_t>(i)].get());
                building->onWorkerArrived(helpers[static_cast<size_t>(i)].get());
            }
        }
    }

    // One tick; answers where the walkers stand (rounded sums).
    s64 tick() {
        // Runs first, so that a task which ended in the last tick is replaced before this tick's
        // updates.
        keepTasksRunning();
        level->update(kTickMs);
        for (GBuildingNode* building : places) {
            building->update(kTickMs);
            // Asked after the building's own update, so the task updated is the one the building
            // holds by then.
            if (GGameTask* task = building->getRunningTask())
                task->update(kTickMs);
        }
        s64 where = 0;
        for (size_t i = 0; i < walkers.size(); ++i) {
            walkers[i]->update(kTickMs);
            // A walker that has arrived gets its next leg within the same tick, so the path
            // finding cost falls into the tick of arrival.
            if (!walkers[i]->isWalking()) {
                ++legs[i];
                startLeg(i);
            }
            // Read after a possible new leg. The weight of 31 keeps x and y apart: (144, 16) adds
            // 4480, while (16, 144) adds 640.
            const core::vector3df& at = walkers[i]->getPosition();
            where += static_cast<s64>(std::lround(at.x)) * 31 + static_cast<s64>(std::lround(at.y));
        }
        return where;
    }

    // Declared first and therefore released last, after the walkers that were given a pointer to
    // it.
    core::refptr<GGameLevelScene> level;
    core::refptr<GObjectsConfiguration> objects;
    core::refptr<GBuildingConfiguration> record;
    core::refptr<GLevelConfiguration> configuration;
    // Borrowed from the level's tree; stops holds the same buildings' positions under the same
    // indices.
    core::array<GBuildingNode*> places;
    core::array<core::vector2df> stops;
    std::vector<core::refptr<GWorkerNode>> helpers;
    std::vector<core::refptr<GCharacterNode>> walkers;
    // Counts up without wrapping; startLeg reduces it to a building.
    std::vector<s32> legs;
    // Not owned; null means that each leg is searched for.
    const PathTable* paths;
};

// Every leg's path, asked once of a world of the same map.
PathTable precomputePaths() {
    SWorld world(nullptr);
    PathTable table;
    for (s32 b = 0; b < kBuildings; ++b) {
        // Both directions are stored for each building, 60 entries in all, so any leg startLeg can
        // form is found.
        for (const auto& leg : {std::make_pair(-1, b), std::make_pair(b, -1)}) {
            GPointPath path;
            world.level->findWalkPath(world.stop(leg.first), world.stop(leg.second), path, false);
            table[leg] = path;
        }
    }
    return table;
}

void BM_LevelTick(benchmark::State& state) {
    const PathTable table = precomputePaths();
    for (const auto& leg : table) {
        // Checked before timing, because two worlds whose walkers stand still would agree as well.
        if (leg.second.size() < 2) {
            bench::failCase(state, "a leg has no walk along the roads");
            return;
        }
    }
    {
        // A separate world, so that the trial's eleven ticks do not put the timed worlds out of
        // step. The position sum after the first tick is compared with that after the eleventh.
        SWorld scratch(&table);
        const s64 first = scratch.tick();
        s64 later = first;
        for (int i = 0; i < 10; ++i)
            later = scratch.tick();
        if (later == first) {
            bench::failCase(state, "the walkers do not move");
            return;
        }
    }
    // Both start fresh and are advanced by the same timer call; an extra tick on one side would
    // break the comparison.
    SWorld finding(nullptr);
    SWorld precomputed(&table);
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return finding.tick(); }, [&] { return precomputed.tick(); });
    timer.report(state, bench::SPairCounters{"with_paths_us", "precomputed_us", 1e6});
}
// With manual time the library goes by the time reported from within the loop, not by its own
// clock around both halves.
BENCHMARK(BM_LevelTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace
