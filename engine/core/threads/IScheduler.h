#pragma once

#include "core/Types.h"
#include "core/events/IEventHandler.h"

namespace qen {

class TimerClient;

// The interface of schedulers: an event receiver that ticks registered
// timer clients as its clock advances. CScheduler is the implementation;
// clients only ever talk to this interface.
class IScheduler : public IEventHandler {
public:
    // Registers the client and attaches it to this scheduler; the scheduler
    // holds a reference on it. Null is ignored.
    virtual void add(TimerClient* client) = 0;
    // Detaches the client and lets go of it (at the end of the running
    // update when called from inside one).
    virtual void remove(TimerClient* client) = 0;

    // A disabled scheduler's clock stands still and ticks nobody.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;

    // Factor applied to elapsed time before it reaches the clock.
    virtual void setSpeed(f32 speed) = 0;
    virtual f32 getSpeed() const = 0;
};

} // namespace qen
