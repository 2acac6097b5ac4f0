#pragma once

// getDictionary() comes with the content library's services.
#include "content/ContentServices.h"

namespace qen {

// The device library's members of the engine services: those of the content
// library it makes its content manager from (registerContentServices: the
// dictionary and the "filePath" value type). The device calls
// registerDeviceServices() once at start-up, before it reaches any of them;
// calling it again is harmless. Returns false when a slot already holds
// another creator.
bool registerDeviceServices();

} // namespace qen
