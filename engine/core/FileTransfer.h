#pragma once

#include "core/Types.h"

namespace qen {
namespace core {

// Largest byte count one read or write call moves, so that the count it
// returns always fits its signed 32-bit result. Bigger requests are cut.
inline constexpr u32 MaxFileTransfer = 0x7FFFFFFF;

inline u32 clampFileTransfer(u32 count) {
    return count < MaxFileTransfer ? count : MaxFileTransfer;
}

} // namespace core
} // namespace qen
