// The game's start-up: from making the application to the first frame of
// the interactive main menu (the logos skipped as soon as each shows), set
// against the limit for the same work: reading the same files and decoding
// the same images and sounds with libpng, libjpeg and libvorbisfile directly
// (support/DirectDecoding.h), plus one frame. Both halves report the files they read, which must be the same. Also
// reports the peak resident memory at the main menu against the bytes of the textures the driver holds there.
//
// Run it on a display (for example under xvfb-run -a -s '-screen 0
// 1280x1024x24') with the game's data generated beside the game, or name
// another data folder with QEN_GAME_DATA.

#include "BenchSupport.h"

#include "support/DirectDecoding.h"
#include "support/RecordingFileSystem.h"

#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "device/CQENDevice.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "game/main/GameStart.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "scene/SceneManager.h"
#include "video/IVideoDriver.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qen {
namespace {

std::string dataFolder() {
    const char* chosen = std::getenv("QEN_GAME_DATA");
    return chosen && *chosen ? chosen : QEN_GAME_DATA_DIR;
}

struct SStartRun {
    std::vector<std::string> files;
    u32 textureBytes = 0;
};

// The game, started and played to the first frame of its interactive menu.
SStartRun startGameToMenu(const std::string& data) {
    SStartRun run;
    // Every start is the first of its process: the long loading table.
    GIntroScene::resetMainMenuLoadedBefore();
    core::refptr<GGameApplication> game(new GGameApplication());
    CQENDevice* device = getDevice();
    test::CRecordingFileSystem* files = new test::CRecordingFileSystem(device->FileSystem);
    IFileSystem* original = device->FileSystem;
    device->FileSystem = files;
    SGameStartOptions options;
    options.dataFolder = core::stringw(data.c_str());
    options.languageFolder = L"assets_en";
    if (game->init(options)) {
        core::refptr<CEventKeyInputUp> escape(new CEventKeyInputUp(0, 27, false, false));
        for (u32 pass = 0; pass < 20000 && game->runFrame(); ++pass) {
            SceneNode* scene = game->getSceneManager()->getCurrentScene();
            GMainMenuScene* menu = core::reflectCast<GMainMenuScene>(scene);
            if (menu && menu->isTicking())
                break;
            if (scene && scene->getClassName() == core::stringw(L"GLogosScene"))
                RouteEvent(device, ERM_TUNNEL, escape.get());
        }
        core::refptr<CEvent> render(new CEventSystemFlowRender());
        RouteEvent(game.get(), ERM_DIRECT, render.get());
        if (device->VideoDriver)
            run.textureBytes = device->VideoDriver->getTextureMemoryUsed();
    }
    run.files = test::dataFilesOf(files->opened(), data);
    game = nullptr;
    device->FileSystem = original;
    files->releaseRef();
    device->releaseRef();
    return run;
}

// A player chosen in an earlier run, so that the menu is interactive at once.
void ensurePlayer(const std::string& data) {
    core::refptr<GGameApplication> game(new GGameApplication());
    CQENDevice* device = getDevice();
    SGameStartOptions options;
    options.dataFolder = core::stringw(data.c_str());
    options.languageFolder = L"assets_en";
    if (game->init(options)) {
        CProfileService* profiles = device->ProfileService;
        if (!profiles->getActiveProfile()) {
            profiles->addProfile(L"Bench");
            profiles->setActiveProfile(profiles->getProfileCount() - 1);
            profiles->saveUserFile();
        }
    }
    game = nullptr;
    device->releaseRef();
}

// The limit: the same files read, their images and sounds decoded, one
// frame shown.
std::vector<std::string>
readAndDecode(const std::string& data, const std::vector<std::string>& files, SDL_Window* window) {
    const test::SDirectDecoding decoded =
        test::readAndDecodeDirectly(data, files, GGameApplication::StreamingThresholdBytes);
    benchmark::DoNotOptimize(decoded.pixelBytes);
    if (window)
        SDL_GL_SwapWindow(window);
    return files;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_StartupToMainMenu(benchmark::State& state) {
    const std::string data = dataFolder();
    if (!std::filesystem::exists(data + "/assets/scenes/LogosScene.qscn")) {
        bench::failCase(state, "no game data in " + data);
        return;
    }
    registerGameServices();
    ensurePlayer(data);
    // The frame of the limit is shown on a window of its own.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window =
        SDL_CreateWindow("limit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    std::vector<std::string> files = startGameToMenu(data).files;
    u32 textureBytes = 0;
    bench::PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                SStartRun run = startGameToMenu(data);
                textureBytes = run.textureBytes;
                return run.files;
            },
            [&] {
                if (context)
                    SDL_GL_MakeCurrent(window, context);
                return readAndDecode(data, files, window);
            });
    }
    timer.report(state, bench::SPairCounters{"game_ms", "limit_ms", 1e3});
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["peak_rss_mb"] = static_cast<double>(peakResidentKilobytes()) / 1024.0;
    state.counters["texture_mb"] = static_cast<double>(textureBytes) / (1024.0 * 1024.0);
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
}

BENCHMARK(BM_StartupToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace qen
