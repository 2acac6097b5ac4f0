#pragma once

#include "core/Types.h"
#include "core/io/IReadFile.h"

namespace qen {
namespace core {

// Largest byte count one read or write call moves, so that the count it
// returns always fits its signed 32-bit result. Bigger requests are cut.
inline constexpr u32 MaxFileTransfer = 0x7FFFFFFF;

inline u32 clampFileTransfer(u32 count) { return count < MaxFileTransfer ? count : MaxFileTransfer; }

// `count` cut to the bytes left between `position` and `end` and to one
// call's limit; 0 at or past the end.
inline u32 clampToRemaining(u32 count, s64 position, s64 end) {
    const s64 left = end - position;
    if (left <= 0)
        return 0;
    const u32 wanted = clampFileTransfer(count);
    return left < static_cast<s64>(wanted) ? static_cast<u32>(left) : wanted;
}

// Where a seek to `position` (counted from `current` when `relative`) lands
// in a file whose positions run from 0 to `size`. False, leaving `target`
// unusable, when the sum overflows or the target falls outside that range.
inline bool resolveSeek(s64 current, s64 position, bool relative, s64 size, s64& target) {
    target = position;
    if (relative && __builtin_add_overflow(current, position, &target))
        return false;
    return target >= 0 && target <= size;
}

// Reads exactly `count` bytes from the file's position, in as many calls as it
// takes; false when the file ends or fails first.
inline bool readFully(IReadFile* file, void* buffer, u64 count) {
    u8* out = static_cast<u8*>(buffer);
    while (count > 0) {
        const u32 wanted = static_cast<u32>(count < MaxFileTransfer ? count : MaxFileTransfer);
        const s32 got = file->read(out, wanted);
        if (got <= 0)
            return false;
        out += got;
        count -= static_cast<u64>(got);
    }
    return true;
}

} // namespace core
} // namespace qen
