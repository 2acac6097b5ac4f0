#pragma once

#include "core/Types.h"

#include <cmath>

namespace qen {
namespace core {

// The nearest whole number, halves rounded up (-2.5 gives -2): how positions
// are put on whole pixels so that edges and glyphs stay sharp.
inline f32 roundToPixel(f32 value) { return std::floor(value + 0.5f); }

} // namespace core
} // namespace qen
