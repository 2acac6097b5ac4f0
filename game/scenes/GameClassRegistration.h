#pragma once

namespace qen {

class CNodeFactory;

// Registers every game node class with the node factory under its class
// name, in the game's order: the scenes, then the game's node library.
// Names registered already keep their first creators, so calling it again
// (the logos scene does, after the start-up) changes nothing. The menus'
// tutorial maker is set here too when none is set yet.
void registerGameClasses(CNodeFactory& factory);

// The few classes the start-up needs before the first scene loads: the
// logos and loading scenes and the rectangle node. Registered with the
// engine's node factory; the application calls it during its start-up
// (GGameApplication::setStartupClassRegistration).
void registerStartupGameClasses();

} // namespace qen
