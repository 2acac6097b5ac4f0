#include "audio/AudioServices.h"
#include "video/VideoServices.h"

#include "support/ScratchHomeEnvironment.h"

// Before any test of this folder runs: a scratch home for the device that
// scene managers, sound cues and the video tests make, and the audio and
// video libraries registered, so that device comes with the null drivers,
// the real sound manager and the sound processors.

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new qen::test::ScratchHomeEnvironment("qen-game-nodes-home", [] {
        qen::registerAudioServices();
        qen::registerAudioContentProcessors();
        qen::registerVideoServices();
    }));

} // namespace
