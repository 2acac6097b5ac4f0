#include "support/ScratchHomeEnvironment.h"

// The validation makes a headless device, which reads the user's folders:
// a scratch home keeps the tests off the real one.

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new qen::test::ScratchHomeEnvironment("qen-assetgen-home", [] {}));

} // namespace
