#pragma once

#include "content/SContentKey.h"
#include "core/CRefCounted.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"

namespace qen {

class CSoftwareImage;

// Reads one image file format into software images. Kept by the codec
// registry, which rewinds the file before every call.
class IImageLoader : public CRefCounted {
public:
    // True when the lower-case extension (without the dot) is this format's.
    virtual bool isLoadableExtension(const core::stringw& extension) const = 0;

    // True when the bytes from the file's current position look like this
    // format; leaves the position moved.
    virtual bool isLoadableContent(IReadFile* file) const = 0;

    // The decoded image with the key and one reference for the caller, or
    // null (logged) when the file cannot be decoded.
    virtual CSoftwareImage* loadImage(IReadFile* file, const SContentKey& key) const = 0;
};

} // namespace qen
