/*
 * Takes the program from its arguments to the end of its main loop. The parsed arguments become
 * start options, with folders the user left out filled in from what SDL reports about the system,
 * and the application is then started with those options and run frame by frame.
 */
#include "game/main/GameStart.h"

#include "audio/AudioServices.h"
#include "core/Log.h"
#include "core/io/Path.h"
#include "game/scenes/GameClassRegistration.h"
#include "scene/SceneServices.h"
#include "setup/EngineNodeServices.h"
#include "video/VideoServices.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>

namespace qen {

SCommandLine parseCommandLine(int argc, char** argv) {
    SCommandLine result;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--developer") == 0) {
            result.developer = true;
        } else if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            // The increment consumes the folder so the loop does not parse it as an argument. A
            // trailing "--data" with nothing after it fails the i + 1 test and ends up in the
            // error branch.
            result.dataFolder = core::getRealPath(core::fromSystemPath(argv[++i]));
        } else {
            // Parsing goes on after an error, so one run logs each argument that was not
            // understood.
            core::log(ELL_ERROR, "Unknown argument %s (use --data DIR and --developer)", argv[i]);
            result.valid = false;
        }
    }
    return result;
}

void registerGameServices() {
    registerAudioServices();
    registerVideoServices();
    registerSceneServices();
    registerEngineNodeServices();
    registerEngineContentProcessors();
    GGameApplication::setStartupClassRegistration(&registerStartupGameClasses);
}

core::stringc firstPreferredLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    core::stringc language;
    // SDL ends the list with an entry whose language is null, so this also catches an empty list.
    // The country may be null on its own, which leaves just the language.
    if (locales && locales[0].language) {
        language = locales[0].language;
        if (locales[0].country) {
            language += "-";
            language += locales[0].country;
        }
    }
    SDL_free(locales);
    return language;
}

namespace {

bool holdsAssetsFolder(const core::stringw& folder) {
    // With the error code overload a missing or unreadable folder gives false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(core::toSystemPath(folder + L"/assets").c_str()), error);
}

} // namespace

SGameStartOptions makeStartOptions(const SCommandLine& commandLine) {
    SGameStartOptions options;
    options.developer = commandLine.developer;
    options.dataFolder = commandLine.dataFolder;
    if (options.dataFolder.empty()) {
        // SDL returns null when it cannot tell the path; the data folder then stays empty. The
        // string belongs to the caller, hence the SDL_free.
        if (char* base = SDL_GetBasePath()) {
            options.dataFolder = chooseDataFolder(core::fromSystemPath(base), &holdsAssetsFolder);
            SDL_free(base);
        }
    }
    // The folder is joined with "/" and the data folder names.
    while (!options.dataFolder.empty() && core::isPathSeparator(options.dataFolder[options.dataFolder.size() - 1]))
        options.dataFolder = options.dataFolder.subString(0, options.dataFolder.size() - 1);
    options.languageFolder = chooseLanguageFolder(firstPreferredLanguage());
    return options;
}

int runGame(const SGameStartOptions& options) {
    GGameApplication* game = new GGameApplication();
    int status = 0;
    if (game->init(options)) {
        while (game->runFrame()) {
        }
    } else {
        core::log(ELL_ERROR, "Failed to initialize game");
        status = 1;
    }
    // Drops the reference held since new, after a failed init as well.
    game->releaseRef();
    return status;
}

} // namespace qen
