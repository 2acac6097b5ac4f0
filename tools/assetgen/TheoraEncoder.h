#pragma once

// Ogg Theora clips from RGBA frames: each frame is converted to 4:2:0
// Y'CbCr (BT.601, limited range) and encoded through libtheora's th_encode
// interface, then framed by libogg into a file holding the Theora stream
// alone. The stream's serial number comes from the output's name, and the
// encoder is given nothing that varies from run to run, so the same frames
// give the same bytes.

#include "tools/assetgen/ImageFiles.h"

#include <functional>
#include <string>

namespace qen {
namespace assetgen {

struct STheoraSettings {
    // Multiples of 16, so that the picture needs no padding.
    int Width = 320;
    int Height = 240;
    int FramesPerSecond = 25;
    // libtheora's 0 to 63.
    int Quality = 40;
    // At most this many frames from one keyframe to the next.
    int KeyframeInterval = 64;
};

// Draws frame `index` (0 up to the count) into `image`, sized as the settings
// say. False stops the encoding.
using FrameSource = std::function<bool(int index, SImage& image)>;

// False (with `error`) when the settings are refused or a frame cannot be
// drawn or encoded.
bool encodeTheora(const STheoraSettings& settings,
                  int frameCount,
                  const FrameSource& source,
                  const std::string& seedName,
                  std::string& bytes,
                  std::string& error);

// RGBA to the three planes of a 4:2:0 frame (each chroma sample the mean of
// its 2 x 2 pixels), BT.601 limited range: Y' 16 to 235, Cb and Cr 16 to 240.
void rgbaToYCbCr420(const SImage& image, std::string& luma, std::string& blue, std::string& red);

} // namespace assetgen
} // namespace qen
