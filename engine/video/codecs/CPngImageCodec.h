#pragma once

#include "video/codecs/IImageLoader.h"
#include "video/codecs/IImageWriter.h"

namespace qen {

// Decodes a PNG file read from the file's current position into a new image
// with the key, one reference for the caller: A8R8G8B8 when the file has alpha
// (an alpha channel or a transparency chunk), R8G8B8 otherwise, whatever its
// bit depth, palette or greyscale. Null with a log line when the file is not
// a PNG, is damaged or is larger than a software image may be.
CSoftwareImage* decodePngImage(IReadFile* file, const SContentKey& key);

// PNG files named "*.png", or any file with the PNG signature.
class CPngImageLoader : public IImageLoader {
public:
    bool isLoadableExtension(const core::stringw& extension) const override;
    bool isLoadableContent(IReadFile* file) const override;
    CSoftwareImage* loadImage(IReadFile* file, const SContentKey& key) const override;
};

// Writes 8-bit PNG files ("png"): RGB with alpha for the formats with alpha,
// RGB for the others. The quality is ignored.
class CPngImageWriter : public IImageWriter {
public:
    bool isWritableExtension(const core::stringw& fileName) const override;
    bool writeImage(IWriteFile* file, CSoftwareImage* image, s32 quality) const override;
};

} // namespace qen
