#pragma once

#include "core/containers/String.h"
#include "game/app/GGameApplication.h"

namespace qen {

// What the command line asks for: "--data DIR" names the folder holding
// the game's data folders, "--developer" switches the developer keys on.
// Without --data the data lies beside the executable.
struct SCommandLine {
    core::stringw dataFolder;
    bool developer = false;
    // False when an argument was not understood (logged).
    bool valid = true;
};

SCommandLine parseCommandLine(int argc, char** argv);

// Registers the engine's libraries and the game's start-up classes; once
// per process, before the device is made.
void registerGameServices();

// The start options for the parsed command line: the data folder (the
// executable's folder when none was given) and the language folder of the
// user's first preferred language.
SGameStartOptions makeStartOptions(const SCommandLine& commandLine);

// The user's first preferred language as "en" or "en-US"; empty when the
// system names none.
core::stringc firstPreferredLanguage();

// Starts the game and runs it to its end: 0, or 1 when it could not start.
int runGame(const SGameStartOptions& options);

} // namespace qen
