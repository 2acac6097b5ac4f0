#pragma once

#include "core/Types.h"

namespace qen {

// The driver's frame statistics: frames and primitives counted over
// measuring intervals of at least MeasureIntervalMs, from which frames and
// primitives per second are worked out when an interval closes. Fed once per
// frame by the driver's endFrame with the real time in milliseconds.
class CFPSCounter {
public:
    static constexpr u32 InitialFps = 60;
    static constexpr u32 MeasureIntervalMs = 1500;

    void registerFrame(u32 nowMs, u32 primitives);

    u32 getFPS() const { return Fps; }
    u32 getPrimitivesLastFrame() const { return LastFramePrimitives; }
    u32 getPrimitivesPerSecond() const { return PrimitivesPerSecond; }
    u32 getPrimitivesTotal() const { return TotalPrimitives; }

private:
    u32 Fps = InitialFps;
    u32 LastFramePrimitives = 0;
    u32 IntervalStart = 0;
    u32 IntervalFrames = 0;
    u32 IntervalPrimitives = 0;
    u32 PrimitivesPerSecond = 0;
    u32 TotalPrimitives = 0;
};

} // namespace qen
