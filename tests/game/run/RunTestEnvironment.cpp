#include "game/main/GameStart.h"

#include "support/ScratchHomeEnvironment.h"

// Before the run: a scratch home for the profiles the run creates, and
// every library the game registers at its start.

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new qen::test::ScratchHomeEnvironment("qen-game-run-home", [] { qen::registerGameServices(); }));

} // namespace
