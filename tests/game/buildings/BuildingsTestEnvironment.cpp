#include "audio/AudioServices.h"
#include "video/VideoServices.h"

#include "support/ScratchHomeEnvironment.h"

// Before any test of this folder runs: a scratch home for the device that
// the scene managers make, and the audio and video libraries registered,
// so that device comes with the null drivers.

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new qen::test::ScratchHomeEnvironment("qen-game-buildings-home", [] {
        qen::registerAudioServices();
        qen::registerVideoServices();
    }));

} // namespace
