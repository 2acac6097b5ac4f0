#pragma once

#include "core/Types.h"
#include "core/io/ByteOrder.h"

namespace qen {

// The pixel layouts of software images and of the memory images are copied
// into. 16- and 32-bit pixels are little-endian words; A8R8G8B8 is the layout
// of core::color.
enum class ColorFormat : u32 {
    A1R5G5B5 = 0, // bit 15 alpha, 10-14 red, 5-9 green, 0-4 blue
    A4R4G4B4 = 1, // 12-15 alpha, 8-11 red, 4-7 green, 0-3 blue
    R5G6B5 = 2,   // 11-15 red, 5-10 green, 0-4 blue
    R8G8B8 = 3,   // three bytes: red, green, blue
    A8R8G8B8 = 4, // 24-31 alpha, 16-23 red, 8-15 green, 0-7 blue
};

constexpr u32 ColorFormatCount = 5;

constexpr bool isValidColorFormat(ColorFormat format) { return static_cast<u32>(format) < ColorFormatCount; }

// 16, 24 or 32; 0 for a value that names no format.
constexpr u32 getBitsPerPixel(ColorFormat format) {
    switch (format) {
    case ColorFormat::A1R5G5B5:
    case ColorFormat::A4R4G4B4:
    case ColorFormat::R5G6B5:
        return 16;
    case ColorFormat::R8G8B8:
        return 24;
    case ColorFormat::A8R8G8B8:
        return 32;
    }
    return 0;
}

constexpr u32 getBytesPerPixel(ColorFormat format) { return getBitsPerPixel(format) / 8; }

// Conversions of one pixel value to and from A8R8G8B8. Widening replicates a
// 5-bit channel's high bits into the low ones for A1R5G5B5 (so 31 becomes 255);
// A4R4G4B4 and R5G6B5 widen by shifting alone. Narrowing keeps the top bits.
namespace pixel {

constexpr u32 expand5(u32 c) { return (c << 3) | (c >> 2); }

constexpr u32 A1R5G5B5toA8R8G8B8(u16 s) {
    const u32 alpha = (s & 0x8000u) ? 0xFF000000u : 0u;
    return alpha | (expand5((s >> 10) & 0x1Fu) << 16) | (expand5((s >> 5) & 0x1Fu) << 8) | expand5(s & 0x1Fu);
}

constexpr u32 A4R4G4B4toA8R8G8B8(u16 s) {
    return ((s & 0xF000u) << 16) | ((s & 0x0F00u) << 12) | ((s & 0x00F0u) << 8) | ((s & 0x000Fu) << 4);
}

constexpr u32 R5G6B5toA8R8G8B8(u16 s) {
    return 0xFF000000u | ((s & 0xF800u) << 8) | ((s & 0x07E0u) << 5) | ((s & 0x001Fu) << 3);
}

constexpr u16 A8R8G8B8toA1R5G5B5(u32 k) {
    return static_cast<u16>(((k >> 16) & 0x8000u) | ((k >> 9) & 0x7C00u) | ((k >> 6) & 0x03E0u) | ((k >> 3) & 0x001Fu));
}

constexpr u16 A8R8G8B8toA4R4G4B4(u32 k) {
    return static_cast<u16>(((k >> 16) & 0xF000u) | ((k >> 12) & 0x0F00u) | ((k >> 8) & 0x00F0u) |
                            ((k >> 4) & 0x000Fu));
}

constexpr u16 A8R8G8B8toR5G6B5(u32 k) {
    return static_cast<u16>(((k >> 8) & 0xF800u) | ((k >> 5) & 0x07E0u) | ((k >> 3) & 0x001Fu));
}

// The stored pixel at p as A8R8G8B8; 0 for a value that names no format.
inline u32 read(const u8* p, ColorFormat format) {
    switch (format) {
    case ColorFormat::A1R5G5B5:
        return A1R5G5B5toA8R8G8B8(core::readLE16(p));
    case ColorFormat::A4R4G4B4:
        return A4R4G4B4toA8R8G8B8(core::readLE16(p));
    case ColorFormat::R5G6B5:
        return R5G6B5toA8R8G8B8(core::readLE16(p));
    case ColorFormat::R8G8B8:
        return 0xFF000000u | (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
    case ColorFormat::A8R8G8B8:
        return core::readLE32(p);
    }
    return 0;
}

// Stores the A8R8G8B8 colour k at p in the format; nothing for a value that
// names no format.
inline void write(u8* p, ColorFormat format, u32 k) {
    switch (format) {
    case ColorFormat::A1R5G5B5:
        core::writeLE16(p, A8R8G8B8toA1R5G5B5(k));
        break;
    case ColorFormat::A4R4G4B4:
        core::writeLE16(p, A8R8G8B8toA4R4G4B4(k));
        break;
    case ColorFormat::R5G6B5:
        core::writeLE16(p, A8R8G8B8toR5G6B5(k));
        break;
    case ColorFormat::R8G8B8:
        p[0] = static_cast<u8>(k >> 16);
        p[1] = static_cast<u8>(k >> 8);
        p[2] = static_cast<u8>(k);
        break;
    case ColorFormat::A8R8G8B8:
        core::writeLE32(p, k);
        break;
    }
}

} // namespace pixel

} // namespace qen
