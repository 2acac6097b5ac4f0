#pragma once

#include "core/Types.h"
#include "video/ColorFormat.h"

namespace qen {

// Converts runs of pixels between the colour formats, for copying images into
// memory the engine does not own (scaled copies, presenting an image on the
// screen). Unlike the image blitters, it widens 5- and 6-bit channels by
// shifting alone (31 becomes 248). Stateless; costs one table lookup per run.
class CPixelFormatConverter {
public:
    // Converts count pixels from source to destination; the two runs must not
    // overlap unless both formats are the same. Every pair of the five formats
    // is supported; false (and nothing written) for a value that names no
    // format, null pointers or a count below 1.
    static bool convertPixels(
        const void* source, ColorFormat sourceFormat, s32 count, void* destination, ColorFormat destinationFormat);
};

} // namespace qen
