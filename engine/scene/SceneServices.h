#pragma once

namespace qen {

// Lets the device make scene managers (CQENDevice::createSceneManager).
// Called once at start-up; calling it again is harmless.
void registerSceneServices();

// Registers the creators of the atlas collection and scene processors with
// the content processors manager, for every manager made afterwards. The
// scene processor uses the manager's node factory, else the engine
// services' one. Called once at start-up, before the device is made;
// calling it again is harmless.
void registerSceneContentProcessors();

} // namespace qen
