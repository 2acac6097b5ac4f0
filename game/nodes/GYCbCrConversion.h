#pragma once

#include "core/Types.h"

namespace qen {

class CSoftwareImage;

// The three sample planes of a decoded video frame: luma at full size, the
// two chroma planes subsampled by 2^chromaShiftX across and 2^chromaShiftY
// down (1, 1 for 4:2:0; 1, 0 for 4:2:2; 0, 0 for 4:4:4). Strides are in
// bytes and may be negative (a decoder that stores frames bottom-up hands out
// the top row with a negative stride). The planes belong to the decoder.
struct SYCbCrPlanes {
    const u8* y = nullptr;
    const u8* cb = nullptr;
    const u8* cr = nullptr;
    s32 width = 0;
    s32 height = 0;
    s32 yStride = 0;
    s32 chromaWidth = 0;
    s32 chromaHeight = 0;
    s32 chromaStride = 0;
    u32 chromaShiftX = 1;
    u32 chromaShiftY = 1;

    // True when every plane is there and the chroma planes cover the luma
    // plane at their subsampling.
    bool isConsistent() const;
};

// Video-range BT.601 to RGB in integers: with C = 298 x Y - 4640 (that is
// 298 x (Y - 16) + 128), U = Cb - 128 and V = Cr - 128,
// R = (C + 409 V) >> 8, G = (C - 100 U - 208 V) >> 8, B = (C + 516 U) >> 8,
// each clamped to 0..255.
struct SRgb {
    u8 r;
    u8 g;
    u8 b;
};
SRgb convertYCbCrPixel(u8 y, u8 cb, u8 cr);

// Fill the top-left width x height pixels of an image of that format in
// one integer pass over the frame. False, with the image untouched, for an
// image of another format, one narrower or lower than the frame, an empty
// frame or inconsistent planes.
bool convertYCbCrToA8R8G8B8(const SYCbCrPlanes& planes, CSoftwareImage& image);
bool convertYCbCrToR8G8B8(const SYCbCrPlanes& planes, CSoftwareImage& image);

} // namespace qen
