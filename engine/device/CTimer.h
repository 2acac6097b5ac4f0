#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"

namespace qen {

// The engine's two millisecond clocks: the real time, and a virtual time that
// stands still while the timer is stopped. The device owns one timer and
// derives every update from its virtual time, so the game does not move while
// the application is inactive or the device sleeps with the timer paused.
// The virtual time changes only at tick(). Cheap: one clock read per tick.
//
// A speed above 1 makes the virtual time run that many milliseconds per real
// millisecond: the scripted run of the game plays its timed scenes faster
// than real time. The shipped game always runs at 1.
//
// All times are unsigned 32-bit milliseconds that wrap after about 49.7 days;
// differences are taken modulo 2^32 and stay correct across the wrap.
class CTimer : public CRefCounted {
public:
    // A replacement for the real clock (tests, tools). Returns milliseconds.
    using RealTimeSource = u32 (*)();

    CTimer();

    // Milliseconds of a clock that only moves forward: setting the wall clock
    // neither freezes nor jumps the game.
    static u32 getRealTime();

    // Makes getRealTime read `source`; null restores the system clock.
    static void setRealTimeSource(RealTimeSource source);

    // Samples the real time; the virtual time follows only at ticks.
    void tick();

    u32 getTime() const;
    bool isStopped() const { return StopCount > 0; }

    // Virtual milliseconds per real millisecond; 0 counts as 1. The virtual
    // time reached so far stays: only what follows runs at the new speed.
    void setSpeed(u32 factor);
    u32 getSpeed() const { return Speed; }

    // Stops nest: every stop needs its own start before the timer runs again.
    void stop();
    // Ends one stop; on the last one the virtual time continues from where it
    // stood. A start on a running timer is ignored.
    void start();

private:
    s32 StopCount;
    u32 StartRealTime;
    u32 AccumulatedTime;
    u32 LastRealTime;
    u32 Speed = 1;

    // Virtual milliseconds of the running span up to the last tick.
    u32 runningSpan() const { return (LastRealTime - StartRealTime) * Speed; }
};

} // namespace qen
