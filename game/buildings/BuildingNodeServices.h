#pragma once

namespace qen {

class CNodeFactory;

// Registers the buildings' node classes with the node factory under their
// class names, after the level world's (registerLevelNodeClasses). Names
// registered already keep their creators. Main thread only.
void registerBuildingNodeClasses(CNodeFactory& factory);

} // namespace qen
