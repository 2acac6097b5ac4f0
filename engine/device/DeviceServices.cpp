/*
 * Delegates device service registration to the content library, returning its result unchanged.
 */
#include "device/DeviceServices.h"

namespace qen {

bool registerDeviceServices() { return registerContentServices(); }

} // namespace qen
