#include "support/ScratchHomeEnvironment.h"

// Before any test of this folder runs: a scratch home for the device that
// the scene manager makes on first use.

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new qen::test::ScratchHomeEnvironment("qen-setup-home", [] {}));

} // namespace
