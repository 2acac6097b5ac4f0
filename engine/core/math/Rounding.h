#pragma once

#include "core/Types.h"

#include <cmath>

namespace qen {
namespace core {

// The nearest whole number, halves rounded up (-2.5 gives -2): how positions
// are put on whole pixels so that edges and glyphs stay sharp.
inline f32 roundToPixel(f32 value) { return std::floor(value + 0.5f); }

// The 32-bit integer of a number truncated toward zero, saturating at the
// s32 limits instead of overflowing (a cast of a value out of range is
// undefined); NaN gives 0.
inline s32 saturatingTruncate(f64 value) {
    constexpr f64 largest = 2147483647.0;
    constexpr f64 smallest = -2147483648.0;
    if (std::isnan(value))
        return 0;
    if (value >= largest)
        return 2147483647;
    if (value <= smallest)
        return -2147483647 - 1;
    return static_cast<s32>(value);
}

} // namespace core
} // namespace qen
