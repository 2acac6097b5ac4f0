// Pieces the benchmarks of the whole game share: the data folder, a file
// system that notes what the game opens, and the limit for loading: the same
// files read and their images decoded with libpng and libjpeg directly.

#pragma once

#include "core/io/IFileSystem.h"
#include "core/refptr.h"
#include "game/app/GGameApplication.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qen {

class CQENDevice;

namespace bench {

// The folder holding the game's data folders: QEN_GAME_DATA or the build's.
std::string dataFolder();

// The device's file system, noting every file the game opens by name.
class CRecordingFileSystem : public IFileSystem {
public:
    explicit CRecordingFileSystem(IFileSystem* inner);
    ~CRecordingFileSystem() override;

    bool fileExists(const core::stringw& path, bool inArchives) const override;
    EFILE_STATE getFileState(const core::stringw& path) const override;
    bool removeFile(const core::stringw& path) const override;
    bool moveFile(const core::stringw& from, const core::stringw& to) const override;
    core::stringw makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const override;
    IReadFile* openRead(const core::stringw& path) override;
    IReadFile* openMemoryRead(void* data, s64 size, const core::stringw& name, bool drop) override;
    IWriteFile* openMemoryWrite(void* data, s64 size, const core::stringw& name, bool drop) override;
    IWriteFile* createMemoryFile(const core::stringw& name, u32 blockSize) override;
    IWriteFile* openWrite(const core::stringw& path, bool append) override;
    IFileArchive* addArchive(const core::stringw& path, const c8* password) override;
    IFileArchive* addArchive(IReadFile* file, const c8* password) override;
    void removeArchive(IFileArchive* archive) override;
    u32 getArchiveCount() const override;
    IFileArchive* getArchive(u32 index) const override;
    void addArchiveLoader(IArchiveLoader* loader) override;
    IXMLReader* createXMLReader(const core::stringw& path) override;
    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLWriter* createXMLWriter(const core::stringw& path) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;
    void setUserFolder(const core::stringw& path) override;
    core::stringw getUserFolder() const override;
    void setCommonFolder(const core::stringw& path) override;
    core::stringw getCommonFolder() const override;
    void setTempFolder(const core::stringw& path) override;
    core::stringw getTempFolder() const override;

    std::set<std::string> Opened;

private:
    IReadFile* note(const core::stringw& path, IReadFile* file);

    IFileSystem* Inner;
};

// The data files among those opened, as paths inside the data folders.
std::set<std::string> dataFilesOf(const std::set<std::string>& opened, const std::string& data);

// A set of data files and their bytes: what one side of a loading pair read.
struct SFilesRead {
    std::set<std::string> files;
    std::uint64_t bytes = 0;

    bool operator==(const SFilesRead& other) const { return files == other.files && bytes == other.bytes; }
};

// The files with their sizes on disk, for the side that read them through
// the game.
SFilesRead sizesOf(const std::string& data, const std::set<std::string>& files);

// A player chosen in an earlier run, so that the menu is interactive at once.
void ensurePlayer(const std::string& data);

// The limit: the same files read whole, their images decoded, one frame
// shown on `window` (when there is one); what was read.
SFilesRead readAndDecode(const std::string& data, const std::set<std::string>& files, SDL_Window* window);

// The limit's own window, where its one frame is shown.
class CLimitWindow {
public:
    CLimitWindow();
    ~CLimitWindow();
    CLimitWindow(const CLimitWindow&) = delete;
    CLimitWindow& operator=(const CLimitWindow&) = delete;

    // readAndDecode with its frame shown on this window.
    SFilesRead readAndDecode(const std::string& data, const std::set<std::string>& files);

private:
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
};

// Registers the game's classes (once per process) and makes sure a player
// is chosen, so that every run's menu is interactive at once. Without the
// data file `required` (a path inside the data folders) it fails the case
// and returns false.
bool prepareGameRuns(benchmark::State& state, const std::string& data, const char* required);

// Seconds from the New Game click to the loading scene's first step (the
// menu's exit), to the level's screen becoming the current scene (the
// loading steps, one a frame) and to its first playable frame (its entry).
struct SLevelLoadPhases {
    double firstStep = 0;
    double levelShown = 0;
    double playable = 0;
};

// One run of the game on the device, with the device's file system wrapped
// so that it notes what the game opens; ends the game and restores the file
// system when it goes.
class CGameSession {
public:
    CGameSession() = default;
    ~CGameSession();
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // Makes and starts the game on the data folder; false when it failed.
    bool start(const std::string& data);
    // Runs frames to the first frame of the interactive main menu, the logos
    // skipped as soon as each shows.
    bool runToInteractiveMenu();
    // From the menu's New Game to the first frame of the playable level: the
    // files opened before are forgotten, so openedDataFiles() then lists
    // what the load opened.
    bool newGameToPlayableLevel();
    // Where the last newGameToPlayableLevel spent its time.
    const SLevelLoadPhases& getLevelLoadPhases() const { return Phases; }
    // Draws one frame of the current scenes.
    void renderFrame();
    std::set<std::string> openedDataFiles() const;

    GGameApplication* getGame() const { return Game.get(); }
    CQENDevice* getDevice() const { return Device; }

private:
    // Runs frames until `reached` holds, sending Escape to any scene named
    // `skipped`; false when the game ended or the frames ran out.
    template <class Condition>
    bool runUntil(Condition reached, const wchar_t* skipped);

    std::string Data;
    core::refptr<GGameApplication> Game;
    CQENDevice* Device = nullptr;
    CRecordingFileSystem* Files = nullptr;
    IFileSystem* OriginalFiles = nullptr;
    SLevelLoadPhases Phases;
};

// The peak resident memory of the process so far.
long peakResidentKilobytes();

} // namespace bench
} // namespace qen
