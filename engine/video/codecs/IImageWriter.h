#pragma once

#include "core/CRefCounted.h"
#include "core/containers/String.h"
#include "core/io/IWriteFile.h"

namespace qen {

class CSoftwareImage;

// Encodes software images into one file format. Kept by the codec registry.
class IImageWriter : public CRefCounted {
public:
    // True when the extension of the file name is one of this writer's,
    // letters A to Z compared without case.
    virtual bool isWritableExtension(const core::stringw& fileName) const = 0;

    // Encodes the whole image into the file at its position. Quality is the
    // format's own scale (1 to 100 for JPEG) and may be ignored. False (logged)
    // when the image cannot be written.
    virtual bool writeImage(IWriteFile* file, CSoftwareImage* image, s32 quality) const = 0;
};

} // namespace qen
