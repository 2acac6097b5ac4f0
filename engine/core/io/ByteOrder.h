#pragma once

#include "core/Types.h"

namespace qen {
namespace core {

// Little-endian numbers in byte buffers: archive headers and tables, image
// file headers and packed pixels all store their numbers this way, whatever
// the machine's own order.

inline u16 readLE16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

inline u32 readLE32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

inline u64 readLE64(const u8* p) { return static_cast<u64>(readLE32(p)) | (static_cast<u64>(readLE32(p + 4)) << 32); }

inline void writeLE16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

inline void writeLE32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}

} // namespace core
} // namespace qen
