#pragma once

namespace qen {

class CEmitterFactory;

// The engine services members that belong to the content nodes: the
// particle emitter factory and the font property value type ("font").
// Called once at start-up (registerEngineNodeServices calls it), before
// either is reached; calling it again is harmless. False when the emitter
// factory's slot already holds another creator.
bool registerContentNodeServices();

// Registers the creators of the font and particle processors, for every
// content processors manager made afterwards (registerEngineContentProcessors
// calls it in the engine's order). Calling it again is harmless.
void registerContentNodeProcessors();

// The services' emitter factory, or null before registerContentNodeServices()
// or once the services are gone at exit. No reference for the caller.
CEmitterFactory* getEmitterFactory();

} // namespace qen
