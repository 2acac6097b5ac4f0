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

#include "core/events/RouteEvent.h"
#include "core/io/IFileSystem.h"
#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"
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
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace qen {
namespace {

std::string dataFolder() {
    const char* chosen = std::getenv("QEN_GAME_DATA");
    return chosen && *chosen ? chosen : QEN_GAME_DATA_DIR;
}

// The device's file system, noting every file the game opens by name.
class CRecordingFileSystem : public IFileSystem {
public:
    explicit CRecordingFileSystem(IFileSystem* inner) : Inner(inner) { Inner->grab(); }
    ~CRecordingFileSystem() override { Inner->releaseRef(); }

    bool fileExists(const core::stringw& path, bool inArchives) const override {
        return Inner->fileExists(path, inArchives);
    }
    EFILE_STATE getFileState(const core::stringw& path) const override { return Inner->getFileState(path); }
    bool removeFile(const core::stringw& path) const override { return Inner->removeFile(path); }
    bool moveFile(const core::stringw& from, const core::stringw& to) const override {
        return Inner->moveFile(from, to);
    }
    core::stringw makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const override {
        return Inner->makeUniqueFileName(folder, prefix);
    }
    IReadFile* openRead(const core::stringw& path) override { return note(path, Inner->openRead(path)); }
    IReadFile* openMemoryRead(void* data, s64 size, const core::stringw& name, bool drop) override {
        return Inner->openMemoryRead(data, size, name, drop);
    }
    IWriteFile* openMemoryWrite(void* data, s64 size, const core::stringw& name, bool drop) override {
        return Inner->openMemoryWrite(data, size, name, drop);
    }
    IWriteFile* createMemoryFile(const core::stringw& name, u32 blockSize) override {
        return Inner->createMemoryFile(name, blockSize);
    }
    IWriteFile* openWrite(const core::stringw& path, bool append) override { return Inner->openWrite(path, append); }
    IFileArchive* addArchive(const core::stringw& path, const c8* password) override {
        return Inner->addArchive(path, password);
    }
    IFileArchive* addArchive(IReadFile* file, const c8* password) override { return Inner->addArchive(file, password); }
    void removeArchive(IFileArchive* archive) override { Inner->removeArchive(archive); }
    u32 getArchiveCount() const override { return Inner->getArchiveCount(); }
    IFileArchive* getArchive(u32 index) const override { return Inner->getArchive(index); }
    void addArchiveLoader(IArchiveLoader* loader) override { Inner->addArchiveLoader(loader); }
    IXMLReader* createXMLReader(const core::stringw& path) override {
        IXMLReader* reader = Inner->createXMLReader(path);
        if (reader)
            Opened.insert(core::stringc(path).c_str());
        return reader;
    }
    IXMLReader* createXMLReader(IReadFile* file) override { return Inner->createXMLReader(file); }
    IXMLWriter* createXMLWriter(const core::stringw& path) override { return Inner->createXMLWriter(path); }
    IXMLWriter* createXMLWriter(IWriteFile* file) override { return Inner->createXMLWriter(file); }
    void setUserFolder(const core::stringw& path) override { Inner->setUserFolder(path); }
    core::stringw getUserFolder() const override { return Inner->getUserFolder(); }
    void setCommonFolder(const core::stringw& path) override { Inner->setCommonFolder(path); }
    core::stringw getCommonFolder() const override { return Inner->getCommonFolder(); }
    void setTempFolder(const core::stringw& path) override { Inner->setTempFolder(path); }
    core::stringw getTempFolder() const override { return Inner->getTempFolder(); }

    std::set<std::string> Opened;

private:
    IReadFile* note(const core::stringw& path, IReadFile* file) {
        if (file)
            Opened.insert(core::stringc(path).c_str());
        return file;
    }

    IFileSystem* Inner;
};

// The data files among those opened, as paths inside the data folders.
std::set<std::string> dataFilesOf(const std::set<std::string>& opened, const std::string& data) {
    std::set<std::string> files;
    for (const std::string& path : opened) {
        for (const char* folder : {"/assets_en/", "/assets/"}) {
            const std::string prefix = data + folder;
            if (path.rfind(prefix, 0) == 0) {
                files.insert(path.substr(prefix.size()));
                break;
            }
            if (path[0] != '/' && std::filesystem::exists(prefix + path)) {
                files.insert(path);
                break;
            }
        }
    }
    return files;
}

struct SStartRun {
    std::set<std::string> files;
    u32 textureBytes = 0;
};

// The game, started and played to the first frame of its interactive menu.
SStartRun startGameToMenu(const std::string& data) {
    SStartRun run;
    // Every start is the first of its process: the long loading table.
    GIntroScene::resetMainMenuLoadedBefore();
    core::refptr<GGameApplication> game(new GGameApplication());
    CQENDevice* device = getDevice();
    CRecordingFileSystem* files = new CRecordingFileSystem(device->FileSystem);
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
    run.files = dataFilesOf(files->Opened, data);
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

std::vector<char> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decoded bytes of a PNG through libpng's simplified interface, as RGBA.
size_t decodePng(const std::vector<char>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok ? pixels.size() : 0;
}

size_t decodeJpeg(const std::vector<char>& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const size_t row = static_cast<size_t>(info.output_width) * info.output_components;
    std::vector<unsigned char> pixels(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        unsigned char* line = pixels.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels.size();
}

bool endsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The limit: the same files read, their images decoded, one frame shown.
std::set<std::string> readAndDecode(const std::string& data, const std::set<std::string>& files, SDL_Window* window) {
    size_t decoded = 0;
    for (const std::string& file : files) {
        std::string path = data + "/assets_en/" + file;
        if (!std::filesystem::exists(path))
            path = data + "/assets/" + file;
        const std::vector<char> bytes = readWhole(path);
        if (endsWith(file, ".png"))
            decoded += decodePng(bytes);
        else if (endsWith(file, ".jpg"))
            decoded += decodeJpeg(bytes);
    }
    benchmark::DoNotOptimize(decoded);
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
    std::set<std::string> files = startGameToMenu(data).files;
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
