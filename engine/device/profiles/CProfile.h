#pragma once

#include "core/containers/String.h"
#include "core/properties/CProperties.h"

namespace qen {

class CProfileService;

// One named set of settings that outlives a run: a player's progress and
// options, or one of the profile service's own sets (the common set, the
// global set and the two sets of defaults, which have no name). A setting is
// a named typed value of the property container. Owned by its service,
// which it does not hold a reference on.
class CProfile : public CProperties {
public:
    CProfile(CProfileService* service, const core::stringw& name);

    // The player's name; empty for the service's own sets.
    const core::stringw& getProfileName() const { return Name; }
    CProfileService* getService() const { return Service; }

    // Saves the file this set is kept in, when it has a service.
    void save();

private:
    core::stringw Name;
    CProfileService* Service;
};

} // namespace qen
