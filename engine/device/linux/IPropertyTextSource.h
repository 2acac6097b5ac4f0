#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

// Read access to named settings as narrow text, so that platform code can
// use the device's properties without depending on the device. A missing
// value reads as the empty text.
class IPropertyTextSource {
public:
    virtual core::stringc getPropertyText(const c8* name) const = 0;

protected:
    ~IPropertyTextSource() = default;
};

} // namespace qen
