#pragma once

#include "core/containers/SNameId.h"
#include "core/containers/String.h"

namespace qen {

// Where a work led by a tutorial shows a location's common tutorial: the
// gameplay scene, which opens the file at the object's hint.
class IObjectTutorialHost {
public:
    virtual ~IObjectTutorialHost() = default;
    // The tutorial file shown at the hint of the object whose configuration
    // has that name.
    virtual void showTutorialAtHint(const core::stringw& fileName, SNameId objectName) = 0;
};

} // namespace qen
