#include "game/main/GameStart.h"

#include "support/ScratchHomeEnvironment.h"

// Before any test of this folder runs: a scratch home for the profiles and
// screenshots, and every library the game registers at its start.

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new qen::test::ScratchHomeEnvironment("qen-game-scenes-home", [] { qen::registerGameServices(); }));

} // namespace
