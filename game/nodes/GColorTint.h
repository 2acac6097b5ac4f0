#pragma once

#include "core/math/Color.h"

namespace qen {

// The game's tint of a drawn colour: each channel (alpha included) times the
// same channel of the tint, times 0.003921569 and truncated. The factor is
// slightly above 1/255, so that 255 under 255 stays 255; 128 under 128
// gives 64. Rectangles and the pie progress bar tint their colours so.
inline core::color tintChannels(core::color color, core::color tint) {
    constexpr f64 kChannelScale = 0.003921569;
    auto channel = [](u32 value, u32 by) { return static_cast<u32>(static_cast<f64>(value * by) * kChannelScale); };
    return core::color(channel(color.getAlpha(), tint.getAlpha()),
                       channel(color.getRed(), tint.getRed()),
                       channel(color.getGreen(), tint.getGreen()),
                       channel(color.getBlue(), tint.getBlue()));
}

} // namespace qen
