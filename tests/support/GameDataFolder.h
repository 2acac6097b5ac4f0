#pragma once

// The folder holding the game's generated data folders: the one the
// environment variable QEN_GAME_DATA names, else the build's own, which the
// target that includes this defines as QEN_GAME_DATA_DIR.

#include <cstdlib>
#include <string>

namespace qen {
namespace test {

inline std::string gameDataFolder() {
    const char* chosen = std::getenv("QEN_GAME_DATA");
    return chosen && *chosen ? chosen : QEN_GAME_DATA_DIR;
}

} // namespace test
} // namespace qen
