// Pieces the benchmarks of the whole game share: a run of the game whose
// file system notes what it opens, and the limit for loading: the same files
// read and their images decoded with libpng and libjpeg directly.

#pragma once

#include "core/refptr.h"
#include "game/app/GGameApplication.h"
#include "support/GameDataFolder.h"
#include "support/RecordingFileSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qen {

class CQENDevice;

namespace bench {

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
    test::CRecordingFileSystem* Files = nullptr;
    IFileSystem* OriginalFiles = nullptr;
    SLevelLoadPhases Phases;
};

// The peak resident memory of the process so far.
long peakResidentKilobytes();

} // namespace bench
} // namespace qen
