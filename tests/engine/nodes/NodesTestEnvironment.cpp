#include "audio/AudioServices.h"

#include "support/ScratchHomeEnvironment.h"

// Before any test of this folder runs: a scratch home for the device that
// the scene manager and the sound nodes make on first use, and the audio
// library registered, so that device comes with the null audio driver and
// the real sound manager.

namespace {

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new qen::test::ScratchHomeEnvironment("qen-nodes-home", [] { qen::registerAudioServices(); }));

} // namespace
