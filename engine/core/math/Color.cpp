#include "core/math/Color.h"

namespace qen {
namespace core {

namespace {

constexpr f32 kChannelMax = 255.0f;
// Above this one more hexadecimal digit passes 32 bits.
constexpr u32 kHexDigitLimit = 0x0FFFFFFFu;
constexpr u32 kHexSaturated = 0xFFFFFFFFu;

// The value of a hexadecimal digit, -1 for another character.
s32 hexDigitOf(c8 c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One 8-bit channel blended and truncated. The comparisons are written so that
// a NaN lands on 0 rather than on an undefined conversion.
u32 blendChannel(u32 from, u32 to, f32 t) {
    const f32 mixed = static_cast<f32>(from) * (1.0f - t) + static_cast<f32>(to) * t;
    if (!(mixed > 0.0f))
        return 0;
    if (mixed >= kChannelMax)
        return 0xFFu;
    return static_cast<u32>(mixed);
}

} // namespace

color parseHexColor(const c8* text) {
    if (!text)
        return color();
    u32 v = 0;
    for (s32 digit = hexDigitOf(*text); digit >= 0; digit = hexDigitOf(*++text)) {
        if (v > kHexDigitLimit)
            return color(kHexSaturated);
        v = v * 16 + static_cast<u32>(digit);
    }
    return color(v);
}

color color::getInterpolated(const color& to, f32 t) const {
    return color(blendChannel(getAlpha(), to.getAlpha(), t),
                 blendChannel(getRed(), to.getRed(), t),
                 blendChannel(getGreen(), to.getGreen(), t),
                 blendChannel(getBlue(), to.getBlue(), t));
}

const color& whiteColor() {
    static const color c(0xFFFFFFFFu);
    return c;
}

const color& blueColor() {
    static const color c(0xFF0000FFu);
    return c;
}

const color& cyanColor() {
    static const color c(0xFF00FFFFu);
    return c;
}

const color& darkRedColor() {
    static const color c(0xFF8B0000u);
    return c;
}

const color& greenColor() {
    static const color c(0xFF00FF00u);
    return c;
}

const color& redColor() {
    static const color c(0xFFFF0000u);
    return c;
}

} // namespace core
} // namespace qen
