#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/refptr.h"
#include "game/app/GRandomEventRequest.h"

namespace qen {

class IEventHandler;
class IScheduler;
class IXMLReader;

// The random events of a level or of an objectives group, in document order,
// one reference each. Read from a RandomEvents element; the level starts,
// suspends and stops them all together.
class GRandomEventList : public virtual CRefCounted {
public:
    // The direct tick a start gives every request, so that the first waits
    // already run while the level's first scheduler interval passes.
    static constexpr u32 StartTickMs = 300;

    // Drops the requests read before, then reads the Event elements up to
    // the end tag "RandomEvents" (the reader stands on its start tag). An
    // Event of an unknown Type is logged and skipped.
    void readXml(IXMLReader& reader);

    // Starts every request on the scheduler with the target, gives it one
    // direct tick of StartTickMs, then clears its suspension. A request that
    // comes due within that tick fires there, once.
    void start(IEventHandler* target, IScheduler* scheduler);
    void setSuspended(bool suspended);
    // Stops every request: no target, no scheduler.
    void stop();

    core::array<core::refptr<GRandomEventRequest>> Requests;
};

} // namespace qen
