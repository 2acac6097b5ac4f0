#pragma once

namespace qen {

class CImageCodecRegistry;

// The video library's members of the engine services (the image codecs), its
// property value type ("atlasTexture") and its links into the device (the
// video drivers it makes). The device's setup calls registerVideoServices()
// once; calling it again is harmless.
void registerVideoServices();

// Registers the creators of the image texture, atlas texture and image
// processors with the content processors manager, for every manager made
// afterwards. Called once at start-up, before the device is made; calling
// it again is harmless.
void registerVideoContentProcessors();

// The engine's image codec registry, registering its creator first
// when that has not happened. Null only after the services were destroyed at
// exit. No reference for the caller.
CImageCodecRegistry* getImageCodecRegistry();

} // namespace qen
