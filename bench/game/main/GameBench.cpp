/*
 * Drives whole runs of the game for the benchmarks and performs the bare reading and decoding they
 * are timed against. prepareGameRuns comes first, as it registers the classes and leaves a player
 * chosen. A CGameSession then goes through start, runToInteractiveMenu and newGameToPlayableLevel
 * in that order, each building on the scene the last one reached. The session's recording file
 * system gathers the opened names, which sizesOf and readAndDecode turn into file sets and byte
 * totals that can be compared.
 */
#include "GameBench.h"

#include "BenchSupport.h"
#include "support/DirectDecoding.h"

#include "core/events/RouteEvent.h"
#include "device/CQENDevice.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "game/main/GameStart.h"
#include "game/scenes/GGamePlayScene.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

namespace qen {
namespace bench {

SFilesRead sizesOf(const std::string& data, const std::set<std::string>& files) {
    SFilesRead read;
    read.files = files;
    std::error_code error;
    for (const std::string& file : files) {
        // The error_code overload reports failure without throwing, but returns the largest
        // uintmax_t value, so the size may be added only after the check. A file that fails stays
        // in the set and adds 0 bytes.
        const std::uintmax_t size = std::filesystem::file_size(test::pathOfDataFile(data, file), error);
        if (!error)
            read.bytes += size;
    }
    return read;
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
            // The index counts from 0: with one profile in the list it is 0, with three it is 2.
            profiles->setActiveProfile(profiles->getProfileCount() - 1);
            profiles->saveUserFile();
        }
    }
    // The game goes first, while the device reference released below is still held.
    game = nullptr;
    device->releaseRef();
}

// The limit: the same files read, their images decoded, one frame shown.
SFilesRead readAndDecode(const std::string& data, const std::set<std::string>& files, SDL_Window* window) {
    SFilesRead read;
    u64 decoded = 0;
    for (const std::string& file : files) {
        const std::vector<char> bytes = test::readWholeFile(test::pathOfDataFile(data, file));
        read.files.insert(file);
        read.bytes += bytes.size();
        // Files of other types are read and counted but not decoded.
        if (test::hasExtension(file, ".png"))
            decoded += test::decodePngDirectly(bytes);
        else if (test::hasExtension(file, ".jpg"))
            decoded += test::decodeJpegDirectly(bytes);
    }
    // Keeps the compiler from dropping the decoding because its sum is otherwise unused.
    benchmark::DoNotOptimize(decoded);
    if (window)
        SDL_GL_SwapWindow(window);
    return read;
}

CLimitWindow::CLimitWindow() {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    Window = SDL_CreateWindow("limit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, SDL_WINDOW_OPENGL);
    Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
}

CLimitWindow::~CLimitWindow() {
    if (Context)
        SDL_GL_DeleteContext(Context);
    if (Window)
        SDL_DestroyWindow(Window);
}

SFilesRead CLimitWindow::readAndDecode(const std::string& data, const std::set<std::string>& files) {
    // A game run in between makes its own context current, so this one is selected again before
    // the swap.
    if (Context)
        SDL_GL_MakeCurrent(Window, Context);
    return bench::readAndDecode(data, files, Context ? Window : nullptr);
}

bool prepareGameRuns(benchmark::State& state, const std::string& data, const char* required) {
    if (!std::filesystem::exists(data + "/assets/" + required)) {
        failCase(state, std::string("no ") + required + " in " + data);
        return false;
    }
    // Static because the benchmark library may call a benchmark function several times in one
    // process, while registration must happen once.
    static bool registered = false;
    if (!registered)
        registerGameServices();
    registered = true;
    ensurePlayer(data);
    return true;
}

// The game is dropped while the recording file system is still in place. The device then gets its
// original one back before the recorder and the device are released. Without a start, Device is
// null and there is nothing to restore.
CGameSession::~CGameSession() {
    Game = nullptr;
    if (Device) {
        Device->FileSystem = OriginalFiles;
        Files->releaseRef();
        Device->releaseRef();
    }
}

bool CGameSession::start(const std::string& data) {
    Data = data;
    // Every start is the first of its process: the long loading table.
    GIntroScene::resetMainMenuLoadedBefore();
    Game = core::refptr<GGameApplication>(new GGameApplication());
    Device = qen::getDevice();
    Files = new test::CRecordingFileSystem(Device->FileSystem);
    OriginalFiles = Device->FileSystem;
    // Swapped in before init, so the files opened during initialisation are recorded too.
    Device->FileSystem = Files;
    SGameStartOptions options;
    options.dataFolder = core::stringw(data.c_str());
    options.languageFolder = L"assets_en";
    return Game->init(options);
}

template <class Condition>
bool CGameSession::runUntil(Condition reached, const wchar_t* skipped) {
    core::refptr<CEventKeyInputUp> escape(new CEventKeyInputUp(0, 27, false, false));
    // The pass limit ends a run whose scene never arrives, instead of hanging the benchmark.
    for (u32 pass = 0; pass < 20000 && Game->runFrame(); ++pass) {
        SceneNode* scene = Game->getSceneManager()->getCurrentScene();
        if (reached(scene))
            return true;
        // Sent after each frame on which the skipped scene is still current, so an Escape that has
        // no effect is followed by another.
        if (scene && scene->getClassName() == core::stringw(skipped))
            RouteEvent(Device, ERM_TUNNEL, escape.get());
    }
    return false;
}

bool CGameSession::runToInteractiveMenu() {
    return runUntil(
        [](SceneNode* scene) {
            GMainMenuScene* menu = core::reflectCast<GMainMenuScene>(scene);
            // Being the current scene is not enough: the menu must also be ticking.
            return menu && menu->isTicking();
        },
        L"GLogosScene");
}

bool CGameSession::newGameToPlayableLevel() {
    GMainMenuScene* menu = core::reflectCast<GMainMenuScene>(Game->getSceneManager()->getCurrentScene());
    if (!menu)
        return false;
    // Drops the names from start-up and the menu, so that the load's own files remain.
    Files->forget();
    Phases = SLevelLoadPhases();
    const std::chrono::steady_clock::time_point clicked = std::chrono::steady_clock::now();
    auto secondsSinceClick = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    };
    menu->startNewGame();
    const bool reached = runUntil(
        [&](SceneNode* scene) {
            GIntroScene* loader = core::reflectCast<GIntroScene>(scene);
            // Zero means not yet noted, so later frames leave the first time alone. With firstStep
            // 0.3, levelShown 1.1 and playable 1.25, the steps took 0.8 s and the entry 0.15 s.
            if (loader && loader->getNextStep() > 0 && Phases.firstStep == 0)
                Phases.firstStep = secondsSinceClick();
            GGamePlayScene* play = core::reflectCast<GGamePlayScene>(scene);
            if (play && Phases.levelShown == 0)
                Phases.levelShown = secondsSinceClick();
            return play && play->isTicking() && play->getLevel();
        },
        L"GVideoScene");
    if (reached)
        renderFrame();
    // Taken after the extra frame is drawn, so that drawing counts as part of the entry. It is set
    // on failure as well, so the phases mean something only when this returns true.
    Phases.playable = secondsSinceClick();
    return reached;
}

void CGameSession::renderFrame() {
    core::refptr<CEvent> render(new CEventSystemFlowRender());
    RouteEvent(Game.get(), ERM_DIRECT, render.get());
}

std::set<std::string> CGameSession::openedDataFiles() const {
    const std::vector<std::string> files = test::dataFilesOf(Files->opened(), Data);
    // The set merges repeated names: a file opened twice is listed once, and the limit reads it
    // once.
    return std::set<std::string>(files.begin(), files.end());
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in kilobytes. It is a high-water mark for the whole process, so earlier
    // runs count and it does not fall when memory is freed.
    return usage.ru_maxrss;
}

} // namespace bench
} // namespace qen
