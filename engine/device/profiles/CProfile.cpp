/*
 * Ties a named property set to its service, which decides where saving writes it.
 */
#include "device/profiles/CProfile.h"

#include "device/profiles/CProfileService.h"

namespace qen {

CProfile::CProfile(CProfileService* service, const core::stringw& name) : Name(name), Service(service) {}

void CProfile::save() {
    if (Service)
        Service->saveSet(this);
}

} // namespace qen
