#pragma once

namespace qen {

class CNodeFactory;

// Registers the level world's node classes (the level scene, the walk
// grid, the characters and the craft window) with the node factory under
// their class names, after the game's node library
// (registerGameNodeClasses). Names registered already keep their creators.
// Main thread only.
void registerLevelNodeClasses(CNodeFactory& factory);

} // namespace qen
