#pragma once

#include "video/codecs/IImageLoader.h"
#include "video/codecs/IImageWriter.h"

namespace qen {

// Decodes a JPEG file read from the file's current position into a new
// R8G8B8 image with the key (greyscale comes out as RGB), one reference for
// the caller. Null with a log line when the library reports an error or the
// image is larger than a software image may be. A file that ends early is
// finished with what arrived (the library logs a warning).
CSoftwareImage* decodeJpegImage(IReadFile* file, const SContentKey& key);

// JPEG files named "*.jpg", or any file with a JFIF header.
class CJpegImageLoader : public IImageLoader {
public:
    bool isLoadableExtension(const core::stringw& extension) const override;
    // The four bytes at offset 6 spell "JFIF" (or the same letters reversed).
    bool isLoadableContent(IReadFile* file) const override;
    CSoftwareImage* loadImage(IReadFile* file, const SContentKey& key) const override;
};

// Writes baseline JPEG files ("jpg", "jpeg") of every format but A4R4G4B4.
// The compressed file is built in memory, growing as needed, and written in
// one call.
class CJpegImageWriter : public IImageWriter {
public:
    // Quality used when 0 is asked for.
    static constexpr s32 DefaultQuality = 75;

    bool isWritableExtension(const core::stringw& fileName) const override;
    bool writeImage(IWriteFile* file, CSoftwareImage* image, s32 quality) const override;
};

} // namespace qen
