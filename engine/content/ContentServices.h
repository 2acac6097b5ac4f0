#pragma once

namespace qen {

class CDictionary;

// The content library's members of the engine services (the dictionary) and
// its property value type ("filePath"). Called once at start-up (the device
// does so through registerDeviceServices()), before any of them is reached;
// calling it again is harmless. Returns false when a slot already holds
// another creator.
bool registerContentServices();

// The services' dictionary, or null before registerContentServices() or
// after the services are gone at exit. No reference for the caller.
CDictionary* getDictionary();

} // namespace qen
