#pragma once

#include "nodes/ContentNodeServices.h"

namespace qen {

class CNodeFactory;

// The engine services members that belong to the node libraries: the node
// factory with every engine node class registered, the content nodes'
// members (registerContentNodeServices) and the message boxes that the
// scene manager opens. Called once at start-up, before any
// of them is reached; calling it again is harmless. False when a slot
// already holds another creator.
bool registerEngineNodeServices();

// Registers the creators of every engine content processor that the video,
// scene, content-node and audio libraries provide, so that each content
// processors manager made afterwards holds all ten in the engine's order.
// Called once at start-up, before the device is made; calling it again is
// harmless.
void registerEngineContentProcessors();

// Registers the engine's node classes and animator kinds under their type
// names, in the engine's order. Names taken already keep their creators.
void registerEngineNodeClasses(CNodeFactory& factory);

// The services' node factory, or null before registerEngineNodeServices() or
// once the services are gone at exit. No reference for the caller.
CNodeFactory* getNodeFactory();

} // namespace qen
