#pragma once

// Image files for tests, written by the engine's own codecs: a test draws
// the pixels it wants into a software image and gets the bytes of a PNG of
// it, ready for an in-memory file system.

#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/VideoServices.h"
#include "video/codecs/CImageCodecRegistry.h"

#include <string>

namespace qen {
namespace test {

// The PNG file of the image, as bytes; empty when it could not be written.
inline std::string pngBytesOf(CSoftwareImage* image) {
    core::refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"image.png", 0));
    if (!getImageCodecRegistry()->writeImage(image, file.get()))
        return std::string();
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->seek(0);
    file->read(&bytes[0], static_cast<u32>(bytes.size()));
    return bytes;
}

// A PNG of width x height A8R8G8B8 pixels, each the colour `pixel` gives
// for its (x, y).
template <class PixelColour>
std::string makePngFile(u32 width, u32 height, PixelColour pixel) {
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(width, height)));
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            image->setPixel(x, y, core::color(pixel(x, y)));
    return pngBytesOf(image.get());
}

} // namespace test
} // namespace qen
