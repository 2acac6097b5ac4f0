#pragma once

namespace qen {

class CDictionary;

// The device library's members of the engine services (the dictionary) and
// its property value type ("filePath"). The device calls
// registerDeviceServices() once at start-up, before it reaches any of them;
// calling it again is harmless. Returns false when a slot already holds
// another creator.
bool registerDeviceServices();

// The services' dictionary, or null before registerDeviceServices() or after
// the services are gone at exit. No reference for the caller.
CDictionary* getDictionary();

} // namespace qen
