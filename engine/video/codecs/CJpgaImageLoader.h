#pragma once

#include "video/codecs/IImageLoader.h"

namespace qen {

// The engine's JPEG-with-alpha container: a 12-byte header (magic, version,
// offset of the alpha JPEG), then a colour JPEG, then a JPEG whose red
// channel holds the alpha values. Loads into A8R8G8B8; decodes two JPEGs.
class CJpgaImageLoader : public IImageLoader {
public:
    // The first u32: "AGPJ" in the file, the code 'JPGA'.
    static constexpr u32 Magic = 0x4A504741u;
    static constexpr u32 Version = 256;
    static constexpr u32 HeaderSize = 12;

    bool isLoadableExtension(const core::stringw& extension) const override;
    bool isLoadableContent(IReadFile* file) const override;
    // Null (logged) for another version, a damaged header or a JPEG part that
    // cannot be decoded. An alpha JPEG of another size than the colour JPEG is
    // ignored with a log line: the image is then opaque.
    CSoftwareImage* loadImage(IReadFile* file, const SContentKey& key) const override;
};

} // namespace qen
