/*
 * Overwrites the alpha bytes of one image with the first byte of each pixel of another, with every
 * check done before the first write so that a refused pair changes nothing.
 */
#include "video/ImageAlpha.h"

#include "core/Log.h"
#include "video/CSoftwareImage.h"

namespace qen {

namespace {

// Byte of the alpha channel in a stored A8R8G8B8 pixel (little-endian word).
constexpr u32 AlphaByte = 3;

} // namespace

bool mergeSeparateAlpha(CSoftwareImage* target, const CSoftwareImage* alpha, const core::stringw& fileName) {
    // These cases fail without a log line; only the format and size mismatches below are reported.
    if (!target || !alpha || !target->isValid() || !alpha->isValid())
        return false;
    const ColorFormat alphaFormat = alpha->getColorFormat();
    if (target->getColorFormat() != ColorFormat::A8R8G8B8 ||
        (alphaFormat != ColorFormat::R8G8B8 && alphaFormat != ColorFormat::A8R8G8B8)) {
        core::log(ELL_WARNING,
                  L"Alpha image of colour format %u ignored: %ls",
                  static_cast<u32>(alphaFormat),
                  fileName.c_str());
        return false;
    }
    if (alpha->getSize() != target->getSize()) {
        core::log(ELL_WARNING,
                  L"Alpha image of %u x %u pixels ignored for a %u x %u image: %ls",
                  alpha->getSize().Width,
                  alpha->getSize().Height,
                  target->getSize().Width,
                  target->getSize().Height,
                  fileName.c_str());
        return false;
    }
    // Widened before multiplying, since 65536 x 65536 pixels would wrap to 0 in 32 bits.
    const u64 pixels = static_cast<u64>(target->getSize().Width) * target->getSize().Height;
    // The source advances 3 or 4 bytes per pixel, the target 4. Pitch plays no part, so both
    // images need rows without padding. A source byte of 0x80 turns 0xFF102030 into 0x80102030.
    const u32 step = alpha->getBytesPerPixel();
    const u8* source = alpha->getData();
    u8* destination = target->getData() + AlphaByte;
    for (u64 i = 0; i < pixels; ++i, source += step, destination += 4)
        *destination = *source;
    return true;
}

} // namespace qen
