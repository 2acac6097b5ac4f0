/*
 * Sums frames and primitives over an interval and, on the first frame that finds it at least 1500
 * ms old, turns the sums into rates and starts the next one. Between closings the getters return
 * the previous rates.
 */
#include "video/CFPSCounter.h"

#include <cmath>

namespace qen {

namespace {

constexpr u32 MsPerSecond = 1000;

// count per `inverseMs` of a millisecond, per second, rounded up.
u32 perSecond(u32 count, f32 inverseMs) {
    const u32 scaled = count * MsPerSecond;
    // 90 frames in 1600 ms are 56.25 per second, reported as 57.
    return static_cast<u32>(std::ceil(static_cast<f32>(scaled) * inverseMs));
}

} // namespace

void CFPSCounter::registerFrame(u32 nowMs, u32 primitives) {
    ++IntervalFrames;
    TotalPrimitives += primitives;
    IntervalPrimitives += primitives;
    LastFramePrimitives = primitives;

    // Unsigned subtraction stays right when the millisecond clock wraps past zero.
    const u32 elapsed = nowMs - IntervalStart;
    if (elapsed < MeasureIntervalMs)
        return;
    const f32 inverse = 1.0f / static_cast<f32>(elapsed);
    Fps = perSecond(IntervalFrames, inverse);
    PrimitivesPerSecond = perSecond(IntervalPrimitives, inverse);
    IntervalFrames = 0;
    IntervalPrimitives = 0;
    IntervalStart = nowMs;
}

} // namespace qen
