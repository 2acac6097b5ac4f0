#include "device/CTimer.h"

#include <time.h>

namespace qen {

namespace {

constexpr u32 MillisecondsPerSecond = 1000;
constexpr long NanosecondsPerMillisecond = 1000000;

CTimer::RealTimeSource RealTimeOverride = nullptr;

u32 readMonotonicClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Cut to 32 bits on purpose: callers only ever use differences.
    return static_cast<u32>(now.tv_sec) * MillisecondsPerSecond +
           static_cast<u32>(now.tv_nsec / NanosecondsPerMillisecond);
}

} // namespace

u32 CTimer::getRealTime() { return RealTimeOverride ? RealTimeOverride() : readMonotonicClock(); }

void CTimer::setRealTimeSource(RealTimeSource source) { RealTimeOverride = source; }

CTimer::CTimer() : StopCount(0), StartRealTime(getRealTime()), AccumulatedTime(0) { LastRealTime = StartRealTime; }

void CTimer::tick() { LastRealTime = getRealTime(); }

u32 CTimer::getTime() const {
    if (isStopped())
        return AccumulatedTime;
    return AccumulatedTime + runningSpan();
}

void CTimer::setSpeed(u32 factor) {
    if (!isStopped()) {
        AccumulatedTime += runningSpan();
        StartRealTime = LastRealTime;
    }
    Speed = factor ? factor : 1;
}

void CTimer::stop() {
    if (!isStopped())
        AccumulatedTime += runningSpan();
    ++StopCount;
}

void CTimer::start() {
    // Without this guard the count would go negative and a later stop would
    // add the running span to the accumulated time a second time.
    if (!isStopped())
        return;
    if (--StopCount == 0) {
        StartRealTime = getRealTime();
        LastRealTime = StartRealTime;
    }
}

} // namespace qen
