#pragma once

namespace qen {

class CImageCodecRegistry;

// The video library's members of the engine services. The device's setup
// calls registerVideoServices() once; calling it again is harmless.
void registerVideoServices();

// The engine's image codec registry, registering the video services first
// when that has not happened. Null only after the services were destroyed at
// exit. No reference for the caller.
CImageCodecRegistry* getImageCodecRegistry();

} // namespace qen
