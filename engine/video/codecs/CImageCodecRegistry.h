#pragma once

#include "content/SContentKey.h"
#include "core/containers/Array.h"
#include "core/events/IEventHandler.h"
#include "core/io/IReadFile.h"
#include "core/io/IWriteFile.h"

namespace qen {

class CSoftwareImage;
class IImageLoader;
class IImageWriter;

// The engine's image loaders (JPEG, .jpga, PNG, .qimg) and writers (JPEG,
// PNG). One registry lives in the engine services (see VideoServices.h); the
// image content processor loads and saves through it. Holds one reference to
// each codec; handles no events.
class CImageCodecRegistry : public IEventHandler {
public:
    CImageCodecRegistry();
    ~CImageCodecRegistry() override;

    CImageCodecRegistry(const CImageCodecRegistry&) = delete;
    CImageCodecRegistry& operator=(const CImageCodecRegistry&) = delete;

    // The image in the file with the key, one reference for the caller, or
    // null. Loaders that take the lower-cased extension are tried first, then
    // every loader that recognises the content; the file is rewound before
    // each attempt, so a misnamed file is still found.
    CSoftwareImage* loadImage(IReadFile* file, const SContentKey& key) const;

    // Writes the image with the first writer that takes the file name's
    // extension and succeeds. Quality: the pointed value, else 100. False
    // when no writer takes the name or all that do fail.
    bool writeImage(CSoftwareImage* image, IWriteFile* file, const s32* quality = nullptr) const;

    // Quality used when none is given.
    static constexpr s32 DefaultQuality = 100;

private:
    core::array<IImageLoader*> Loaders;
    core::array<IImageWriter*> Writers;
};

} // namespace qen
