#pragma once

namespace qen {

class CQENDevice;

// What the device needs of the audio library, which lies above it: the audio
// library fills these once (registerAudioServices) and the device calls
// them when it makes or replaces its audio driver and builds its sound
// manager. Until then the device has no audio driver and no sound manager,
// and runs silent. Main thread only.
struct SAudioLinks {
    // Makes the driver that the device's audio parameters ask for, stores it
    // in the device, announces it (EET_SYSTEM_DRIVER_AUDIO_CREATED) and adds it as a receiver.
    // False, logged, when none can be made.
    bool (*createAudioDriver)(CQENDevice& device) = nullptr;
    // Removes the device's audio driver from its receivers and releases it.
    void (*releaseAudioDriver)(CQENDevice& device) = nullptr;
    // Makes the device's sound manager over its audio driver and registers it.
    void (*createSoundManager)(CQENDevice& device) = nullptr;
};

void setAudioLinks(const SAudioLinks& links);
const SAudioLinks& getAudioLinks();

} // namespace qen
