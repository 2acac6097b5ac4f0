#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"

namespace qen {

class IScheduler;

// Base of everything that advances with time (animators, node states, scene
// managers, the game's timers): ticked by the scheduler it is attached to
// once at least `interval` milliseconds of scheduler time have passed.
// The scheduler holds a reference while the client is registered; the
// client keeps only a plain pointer back, cleared when it is detached.
class TimerClient : public virtual CRefCounted {
public:
    TimerClient() = default;
    TimerClient(const TimerClient&) = delete;
    TimerClient& operator=(const TimerClient&) = delete;
    // Unregisters from the scheduler it is still attached to.
    ~TimerClient() override;

    // Called when the interval has passed; `elapsed` is the scheduler time
    // since the previous tick (or since the client was added). Returning
    // false detaches the client.
    virtual bool tick(u32 elapsed) = 0;

    // Moves the client to another scheduler (null: to none). Removes it from
    // the current one first, so the old scheduler never ticks it again.
    // Nothing happens when it is already attached to `newScheduler`.
    void setScheduler(IScheduler* newScheduler);
    IScheduler* getScheduler() const { return scheduler; }

    // Milliseconds of scheduler time between ticks; 0 ticks every update.
    u32 getInterval() const { return interval; }
    void setInterval(u32 milliseconds) { interval = milliseconds; }

    // The back pointer alone, for schedulers: they call it while adding and
    // removing, so it must not register or unregister anything itself.
    void assignScheduler(IScheduler* owner) { scheduler = owner; }

protected:
    u32 interval = 0;

private:
    IScheduler* scheduler = nullptr;
};

} // namespace qen
