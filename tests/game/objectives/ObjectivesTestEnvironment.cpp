#include "audio/AudioServices.h"
#include "video/VideoServices.h"

#include "support/ScratchHomeEnvironment.h"

// Before any test of this folder runs: a scratch home for the device that
// the objectives reach (sound cues, the profile's heroic mode), with the
// null drivers.

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new qen::test::ScratchHomeEnvironment("qen-game-objectives-home", [] {
        qen::registerAudioServices();
        qen::registerVideoServices();
    }));

} // namespace
