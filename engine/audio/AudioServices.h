#pragma once

namespace qen {

class CQENDevice;
class CSoundDecoderRegistry;

// The audio library's members of the engine services (the sound decoder
// registry), its property value type ("sound") and its links into the device
// (audio driver, sound manager). Whoever builds the device calls this once
// before creating it; calling it again is harmless.
void registerAudioServices();

// Registers the creators of the sound and sound pack processors, which every
// content processors manager made afterwards holds in its sound slots (also
// part of registerEngineContentProcessors). Calling it again is harmless.
void registerAudioContentProcessors();

// The engine's sound decoder registry, registering the audio services first
// when that has not happened. Null only after the services were destroyed at
// exit. No reference for the caller.
CSoundDecoderRegistry* getSoundDecoderRegistry();

// The device's links, callable directly (see device/AudioLinks.h).
bool createDeviceAudioDriver(CQENDevice& device);
void releaseDeviceAudioDriver(CQENDevice& device);
void createDeviceSoundManager(CQENDevice& device);

} // namespace qen
