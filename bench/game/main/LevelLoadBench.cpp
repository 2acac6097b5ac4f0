// Level 1's load: from the New Game click on the interactive main menu to
// the first frame of the playable level (the first level's clip skipped as
// soon as it shows), set against the limit for the same work: reading the
// files the game opened on the way and decoding their images with libpng
// and libjpeg directly, plus one frame. Both halves report the files and the
// bytes they read, which must be the same.
//
// Run it on a display (for example under xvfb-run -a -s '-screen 0
// 1280x1024x24') with the game's data generated beside the game, or name
// another data folder with QEN_GAME_DATA.

#include "BenchSupport.h"
#include "GameBench.h"

#include <set>
#include <string>
#include <vector>

namespace qen {
namespace {

void BM_NewGameToLevelFrame(benchmark::State& state) {
    const std::string data = test::gameDataFolder();
    if (!bench::prepareGameRuns(state, data, "levels/level1/Level.qscn"))
        return;
    bench::CLimitWindow limit;
    // The files of a first load, for the limit's first run.
    std::set<std::string> files;
    {
        bench::CGameSession session;
        if (session.start(data) && session.runToInteractiveMenu() && session.newGameToPlayableLevel())
            files = session.openedDataFiles();
    }
    std::vector<double> menuExits;
    std::vector<double> loadingSteps;
    std::vector<double> levelEntries;
    bench::PairTimer timer;
    for (auto _ : state) {
        // The start-up to the menu is not part of the load.
        bench::CGameSession session;
        if (!session.start(data) || !session.runToInteractiveMenu()) {
            bench::failCase(state, "the game did not reach its main menu");
            break;
        }
        bool reached = true;
        timer.run(
            state,
            [&] {
                reached = session.newGameToPlayableLevel();
                files = session.openedDataFiles();
                return bench::sizesOf(data, files);
            },
            [&] { return limit.readAndDecode(data, files); });
        if (!reached) {
            bench::failCase(state, "New Game did not reach the playable level");
            break;
        }
        const bench::SLevelLoadPhases& phases = session.getLevelLoadPhases();
        menuExits.push_back(phases.firstStep);
        loadingSteps.push_back(phases.levelShown - phases.firstStep);
        levelEntries.push_back(phases.playable - phases.levelShown);
    }
    timer.report(state, bench::SPairCounters{"game_ms", "limit_ms", 1e3});
    // Where the game's time goes: the menu's exit before the loading scene's
    // first step, the loading steps, the level screen's entry.
    state.counters["menu_exit_ms"] = bench::median(menuExits) * 1e3;
    state.counters["steps_ms"] = bench::median(loadingSteps) * 1e3;
    state.counters["entry_ms"] = bench::median(levelEntries) * 1e3;
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["file_mb"] = static_cast<double>(bench::sizesOf(data, files).bytes) / (1024.0 * 1024.0);
}

BENCHMARK(BM_NewGameToLevelFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qen
