#pragma once

#include "core/Types.h"

namespace qen {
namespace core {

// A packed 32-bit ARGB colour: alpha in bits 24-31, then red, green and blue.
// This is the word handed between the engine's parts (materials, images,
// vertices, property values); it matches the A8R8G8B8 image layout. A plain
// value, copied freely.
class color {
public:
    constexpr color() : value(0) {}
    constexpr explicit color(u32 argb) : value(argb) {}
    constexpr color(u32 alpha, u32 red, u32 green, u32 blue)
        : value(((alpha & 0xFFu) << 24) | ((red & 0xFFu) << 16) | ((green & 0xFFu) << 8) | (blue & 0xFFu)) {}

    constexpr u32 getAlpha() const { return value >> 24; }
    constexpr u32 getRed() const { return (value >> 16) & 0xFFu; }
    constexpr u32 getGreen() const { return (value >> 8) & 0xFFu; }
    constexpr u32 getBlue() const { return value & 0xFFu; }

    // Setters keep only the low eight bits of their argument.
    void setAlpha(u32 a) { value = (value & 0x00FFFFFFu) | ((a & 0xFFu) << 24); }
    void setRed(u32 r) { value = (value & 0xFF00FFFFu) | ((r & 0xFFu) << 16); }
    void setGreen(u32 g) { value = (value & 0xFFFF00FFu) | ((g & 0xFFu) << 8); }
    void setBlue(u32 b) { value = (value & 0xFFFFFF00u) | (b & 0xFFu); }
    void set(u32 a, u32 r, u32 g, u32 b) { *this = color(a, r, g, b); }

    // Each channel becomes this × (1 − t) + to × t, truncated toward zero. t is
    // not clamped, so key frames may overshoot; a channel that leaves 0..255
    // that way (or is not a number) is clamped to the range instead of wrapping.
    color getInterpolated(const color& to, f32 t) const;

    constexpr bool operator==(const color& o) const { return value == o.value; }
    constexpr bool operator!=(const color& o) const { return value != o.value; }

    u32 value;
};

// A colour of four floats r, g, b, a, nominally from 0 to 1 (ambient light,
// colour property values). A default colour is all zero, like the other plain
// property values.
class colorf {
public:
    constexpr colorf() : r(0), g(0), b(0), a(0) {}
    constexpr colorf(f32 nr, f32 ng, f32 nb, f32 na) : r(nr), g(ng), b(nb), a(na) {}

    // Each component: this × (1 − t) + to × t; t is not clamped.
    colorf getInterpolated(const colorf& to, f32 t) const {
        const f32 s = 1.0f - t;
        return colorf(r * s + to.r * t, g * s + to.g * t, b * s + to.b * t, a * s + to.a * t);
    }

    // Exact comparison of all four components.
    bool operator==(const colorf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const colorf& o) const { return !(*this == o); }

    f32 r;
    f32 g;
    f32 b;
    f32 a;
};

// The colour of the text's leading hexadecimal digits (either case), read up
// to the first other character: 0 without any, 0xFFFFFFFF once the digits
// pass 32 bits. Null reads as 0.
color parseHexColor(const c8* text);

// Shared opaque colours, each built on first use.
const color& whiteColor();   // 0xFFFFFFFF, the default of colour properties
const color& blueColor();    // 0xFF0000FF
const color& cyanColor();    // 0xFF00FFFF
const color& darkRedColor(); // 0xFF8B0000
const color& greenColor();   // 0xFF00FF00
const color& redColor();     // 0xFFFF0000

} // namespace core
} // namespace qen
