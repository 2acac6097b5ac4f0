#pragma once

#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"

namespace qen {

// The device's sound manager; null before the device is made or when it has
// none (a headless test, a failed audio start).
inline CSoundManager* deviceSoundManager() {
    CQENDevice* device = getDevice();
    return device ? device->SoundManager.get() : nullptr;
}

} // namespace qen
