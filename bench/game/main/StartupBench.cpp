// The game's start-up: from making the application to the first frame of
// the interactive main menu (the logos skipped as soon as each shows), set
// against the limit for the same work: reading the same files and decoding
// the same images with libpng and libjpeg directly, plus one frame. Both
// halves report the files they read, which must be the same. Also reports
// the peak resident memory at the main menu against the bytes of the
// textures the driver holds there.
//
// Run it on a display (for example under xvfb-run -a -s '-screen 0
// 1280x1024x24') with the game's data generated beside the game, or name
// another data folder with QEN_GAME_DATA.

#include "BenchSupport.h"
#include "GameBench.h"

#include "device/CQENDevice.h"
#include "video/IVideoDriver.h"

#include <set>
#include <string>

namespace qen {
namespace {

struct SStartRun {
    std::set<std::string> files;
    u32 textureBytes = 0;
};

// The game, started and played to the first frame of its interactive menu.
SStartRun startGameToMenu(const std::string& data) {
    SStartRun run;
    bench::CGameSession session;
    if (session.start(data) && session.runToInteractiveMenu()) {
        session.renderFrame();
        if (IVideoDriver* driver = session.getDevice()->VideoDriver)
            run.textureBytes = driver->getTextureMemoryUsed();
    }
    run.files = session.openedDataFiles();
    return run;
}

void BM_StartupToMainMenu(benchmark::State& state) {
    const std::string data = test::gameDataFolder();
    if (!bench::prepareGameRuns(state, data, "scenes/LogosScene.qscn"))
        return;
    bench::CLimitWindow limit;
    const std::set<std::string> files = startGameToMenu(data).files;
    u32 textureBytes = 0;
    bench::PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                SStartRun run = startGameToMenu(data);
                textureBytes = run.textureBytes;
                return bench::sizesOf(data, run.files);
            },
            [&] { return limit.readAndDecode(data, files); });
    }
    timer.report(state, bench::SPairCounters{"game_ms", "limit_ms", 1e3});
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["peak_rss_mb"] = static_cast<double>(bench::peakResidentKilobytes()) / 1024.0;
    state.counters["texture_mb"] = static_cast<double>(textureBytes) / (1024.0 * 1024.0);
}

BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qen
