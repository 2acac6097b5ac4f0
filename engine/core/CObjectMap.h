#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "core/refptr.h"

namespace qen {

// A table of shared objects by name, owned by the engine services. Each entry
// holds one reference of its object; the table drops them all when it goes.
// An event handler like the other services, though it handles no event.
// Lookup and insertion are those of core::map (O(log n)).
class CObjectMap : public IEventHandler {
public:
    typedef core::map<core::stringc, core::refptr<CRefCounted>> ObjectTable;

    ObjectTable& getObjects() { return Objects; }
    const ObjectTable& getObjects() const { return Objects; }

private:
    ObjectTable Objects;
};

} // namespace qen
