#pragma once

namespace qen {

class CEmitterFactory;

// The engine services members that belong to the content-node library: the
// particle emitter factory. Called once at start-up, before any of them is
// reached; calling it again is harmless. False when a slot already holds
// another creator.
bool registerEngineNodeServices();

// The services' emitter factory, or null before registerEngineNodeServices()
// or once the services are gone at exit. No reference for the caller.
CEmitterFactory* getEmitterFactory();

} // namespace qen
