#pragma once

namespace qen {

class CNodeFactory;

// Registers the game's node library classes with the node factory under
// their class names, in the library's order, after the engine's classes
// (registerEngineNodeClasses) so that an engine name is never taken. Names
// registered already keep their creators. Main thread only.
void registerGameNodeClasses(CNodeFactory& factory);

} // namespace qen
