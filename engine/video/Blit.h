#pragma once

#include "core/Types.h"
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector2d.h"

namespace qen {

class CSoftwareImage;

// What Blit does with each pixel of the destination rectangle.
enum class BlitOperation : s32 {
    Fill = 1,           // the colour, converted to the destination's format; no source
    ColorBlend = 2,     // the colour blended over the destination by its alpha; no source
    Copy = 3,           // the source, converted to the destination's format
    AlphaCopy = 4,      // the source blended over the destination by the source's alpha
    ColorAlphaCopy = 5, // as AlphaCopy, the source first multiplied by the colour
};

// One blit as handed to a blitter: rectangles already clipped, pointers at the
// first pixel of each, pitches in bytes.
struct SBlitJob {
    core::recti destinationRect;
    core::recti sourceRect;
    core::color color;
    const u8* source = nullptr;
    u8* destination = nullptr;
    u32 width = 0;
    u32 height = 0;
    u32 sourcePitch = 0;
    u32 destinationPitch = 0;
    u32 sourceBytesPerPixel = 0;
    u32 destinationBytesPerPixel = 0;
};

// Applies the operation from the source (its sourceRect, default the whole
// image; for Fill and ColorBlend the source may be null and sourceRect then
// gives the size) into the destination at destinationPosition (default 0, 0),
// clipped to destinationClip (default the whole destination) and always to
// the destination image. A source rectangle reaching outside the source image
// is cut to it, keeping the pixels where they would have landed. Null pointers
// take the defaults.
//
// Copy converts between every pair of formats; AlphaCopy and ColorAlphaCopy
// need source and destination both A1R5G5B5 or both A8R8G8B8; Fill and
// ColorBlend need an A1R5G5B5 or A8R8G8B8 destination. Returns false, changing
// nothing, when no blitter fits or nothing is left after clipping.
bool Blit(BlitOperation operation,
          CSoftwareImage* destination,
          const core::recti* destinationClip,
          const core::vector2di* destinationPosition,
          const CSoftwareImage* source,
          const core::recti* sourceRect,
          core::color color);

} // namespace qen
