#include "core/math/Color.h"

namespace qen {
namespace core {

namespace {

constexpr f32 kChannelMax = 255.0f;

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
