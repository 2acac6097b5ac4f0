#include "GameBench.h"

#include "BenchSupport.h"

#include "core/events/RouteEvent.h"
#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"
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
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qen {
namespace bench {
namespace {

std::string pathOfDataFile(const std::string& data, const std::string& file) {
    std::string path = data + "/assets_en/" + file;
    if (!std::filesystem::exists(path))
        path = data + "/assets/" + file;
    return path;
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

} // namespace

std::string dataFolder() {
    const char* chosen = std::getenv("QEN_GAME_DATA");
    return chosen && *chosen ? chosen : QEN_GAME_DATA_DIR;
}

CRecordingFileSystem::CRecordingFileSystem(IFileSystem* inner) : Inner(inner) { Inner->grab(); }
CRecordingFileSystem::~CRecordingFileSystem() { Inner->releaseRef(); }

bool CRecordingFileSystem::fileExists(const core::stringw& path, bool inArchives) const {
    return Inner->fileExists(path, inArchives);
}
EFILE_STATE CRecordingFileSystem::getFileState(const core::stringw& path) const { return Inner->getFileState(path); }
bool CRecordingFileSystem::removeFile(const core::stringw& path) const { return Inner->removeFile(path); }
bool CRecordingFileSystem::moveFile(const core::stringw& from, const core::stringw& to) const {
    return Inner->moveFile(from, to);
}
core::stringw CRecordingFileSystem::makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const {
    return Inner->makeUniqueFileName(folder, prefix);
}
IReadFile* CRecordingFileSystem::openRead(const core::stringw& path) { return note(path, Inner->openRead(path)); }
IReadFile* CRecordingFileSystem::openMemoryRead(void* data, s64 size, const core::stringw& name, bool drop) {
    return Inner->openMemoryRead(data, size, name, drop);
}
IWriteFile* CRecordingFileSystem::openMemoryWrite(void* data, s64 size, const core::stringw& name, bool drop) {
    return Inner->openMemoryWrite(data, size, name, drop);
}
IWriteFile* CRecordingFileSystem::createMemoryFile(const core::stringw& name, u32 blockSize) {
    return Inner->createMemoryFile(name, blockSize);
}
IWriteFile* CRecordingFileSystem::openWrite(const core::stringw& path, bool append) {
    return Inner->openWrite(path, append);
}
IFileArchive* CRecordingFileSystem::addArchive(const core::stringw& path, const c8* password) {
    return Inner->addArchive(path, password);
}
IFileArchive* CRecordingFileSystem::addArchive(IReadFile* file, const c8* password) {
    return Inner->addArchive(file, password);
}
void CRecordingFileSystem::removeArchive(IFileArchive* archive) { Inner->removeArchive(archive); }
u32 CRecordingFileSystem::getArchiveCount() const { return Inner->getArchiveCount(); }
IFileArchive* CRecordingFileSystem::getArchive(u32 index) const { return Inner->getArchive(index); }
void CRecordingFileSystem::addArchiveLoader(IArchiveLoader* loader) { Inner->addArchiveLoader(loader); }
IXMLReader* CRecordingFileSystem::createXMLReader(const core::stringw& path) {
    IXMLReader* reader = Inner->createXMLReader(path);
    if (reader)
        Opened.insert(core::stringc(path).c_str());
    return reader;
}
IXMLReader* CRecordingFileSystem::createXMLReader(IReadFile* file) { return Inner->createXMLReader(file); }
IXMLWriter* CRecordingFileSystem::createXMLWriter(const core::stringw& path) { return Inner->createXMLWriter(path); }
IXMLWriter* CRecordingFileSystem::createXMLWriter(IWriteFile* file) { return Inner->createXMLWriter(file); }
void CRecordingFileSystem::setUserFolder(const core::stringw& path) { Inner->setUserFolder(path); }
core::stringw CRecordingFileSystem::getUserFolder() const { return Inner->getUserFolder(); }
void CRecordingFileSystem::setCommonFolder(const core::stringw& path) { Inner->setCommonFolder(path); }
core::stringw CRecordingFileSystem::getCommonFolder() const { return Inner->getCommonFolder(); }
void CRecordingFileSystem::setTempFolder(const core::stringw& path) { Inner->setTempFolder(path); }
core::stringw CRecordingFileSystem::getTempFolder() const { return Inner->getTempFolder(); }

IReadFile* CRecordingFileSystem::note(const core::stringw& path, IReadFile* file) {
    if (file)
        Opened.insert(core::stringc(path).c_str());
    return file;
}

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

SFilesRead sizesOf(const std::string& data, const std::set<std::string>& files) {
    SFilesRead read;
    read.files = files;
    std::error_code error;
    for (const std::string& file : files) {
        const std::uintmax_t size = std::filesystem::file_size(pathOfDataFile(data, file), error);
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
            profiles->setActiveProfile(profiles->getProfileCount() - 1);
            profiles->saveUserFile();
        }
    }
    game = nullptr;
    device->releaseRef();
}

// The limit: the same files read, their images decoded, one frame shown.
SFilesRead readAndDecode(const std::string& data, const std::set<std::string>& files, SDL_Window* window) {
    SFilesRead read;
    size_t decoded = 0;
    for (const std::string& file : files) {
        const std::vector<char> bytes = readWhole(pathOfDataFile(data, file));
        read.files.insert(file);
        read.bytes += bytes.size();
        if (endsWith(file, ".png"))
            decoded += decodePng(bytes);
        else if (endsWith(file, ".jpg"))
            decoded += decodeJpeg(bytes);
    }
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
    if (Context)
        SDL_GL_MakeCurrent(Window, Context);
    return bench::readAndDecode(data, files, Context ? Window : nullptr);
}

bool prepareGameRuns(benchmark::State& state, const std::string& data, const char* required) {
    if (!std::filesystem::exists(data + "/assets/" + required)) {
        failCase(state, std::string("no ") + required + " in " + data);
        return false;
    }
    static bool registered = false;
    if (!registered)
        registerGameServices();
    registered = true;
    ensurePlayer(data);
    return true;
}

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
    Files = new CRecordingFileSystem(Device->FileSystem);
    OriginalFiles = Device->FileSystem;
    Device->FileSystem = Files;
    SGameStartOptions options;
    options.dataFolder = core::stringw(data.c_str());
    options.languageFolder = L"assets_en";
    return Game->init(options);
}

template <class Condition>
bool CGameSession::runUntil(Condition reached, const wchar_t* skipped) {
    core::refptr<CEventKeyInputUp> escape(new CEventKeyInputUp(0, 27, false, false));
    for (u32 pass = 0; pass < 20000 && Game->runFrame(); ++pass) {
        SceneNode* scene = Game->getSceneManager()->getCurrentScene();
        if (reached(scene))
            return true;
        if (scene && scene->getClassName() == core::stringw(skipped))
            RouteEvent(Device, ERM_TUNNEL, escape.get());
    }
    return false;
}

bool CGameSession::runToInteractiveMenu() {
    return runUntil(
        [](SceneNode* scene) {
            GMainMenuScene* menu = core::reflectCast<GMainMenuScene>(scene);
            return menu && menu->isTicking();
        },
        L"GLogosScene");
}

bool CGameSession::newGameToPlayableLevel() {
    GMainMenuScene* menu = core::reflectCast<GMainMenuScene>(Game->getSceneManager()->getCurrentScene());
    if (!menu)
        return false;
    Files->Opened.clear();
    Phases = SLevelLoadPhases();
    const std::chrono::steady_clock::time_point clicked = std::chrono::steady_clock::now();
    auto secondsSinceClick = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    };
    menu->startNewGame();
    const bool reached = runUntil(
        [&](SceneNode* scene) {
            GIntroScene* loader = core::reflectCast<GIntroScene>(scene);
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
    Phases.playable = secondsSinceClick();
    return reached;
}

void CGameSession::renderFrame() {
    core::refptr<CEvent> render(new CEventSystemFlowRender());
    RouteEvent(Game.get(), ERM_DIRECT, render.get());
}

std::set<std::string> CGameSession::openedDataFiles() const { return dataFilesOf(Files->Opened, Data); }

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace bench
} // namespace qen
