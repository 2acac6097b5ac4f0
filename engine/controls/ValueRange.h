#pragma once

#include "core/Types.h"

namespace qen {

class CProperties;

// A float value and the range its setters keep it in, shared by sliders
// and progress bars. A range can only be narrowed from one end at a time
// and never emptied or reversed through the setters; a scene file can
// still store one, which then reads as fraction 0.
struct SValueRange {
    f32 min = 0.f;
    f32 max = 100.f;
    f32 value = 50.f;

    // Raised to the minimum first, then lowered to the maximum.
    f32 clamp(f32 v) const {
        if (v < min)
            v = min;
        if (v > max)
            v = max;
        return v;
    }
    // False, changing nothing, unless the new minimum is below the
    // maximum; the value is raised to it when lower.
    bool setMin(f32 v) {
        if (!(v < max))
            return false;
        min = v;
        if (value < min)
            value = min;
        return true;
    }
    // False, changing nothing, unless the new maximum is above the
    // minimum; the value is lowered to it when higher.
    bool setMax(f32 v) {
        if (!(v > min))
            return false;
        max = v;
        if (value > max)
            value = max;
        return true;
    }
    // The value's place in the range, 0 to 1; 0 for an empty or reversed
    // range.
    f32 fraction() const { return min >= max ? 0.f : (value - min) / (max - min); }
    // Another length's share of the range, at most 1; 0 for an empty or
    // reversed range.
    f32 share(f32 length) const {
        if (min >= max)
            return 0.f;
        const f32 ratio = length / (max - min);
        return ratio > 1.f ? 1.f : ratio;
    }

    // Scene files: "MinValue", "MaxValue" and "Value", each written when
    // it differs from the default and read as it stands (neither clamped
    // nor shown; a value that is no float reads as 0).
    void write(CProperties& out) const;
    void read(const CProperties& in);
};

} // namespace qen
