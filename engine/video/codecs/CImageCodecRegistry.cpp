/*
 * Holds the image loaders and writers in two ordered lists and tries them until one succeeds.
 * Loading leaves the order of attempts to core::chooseCodec, while writing walks its list
 * directly.
 */
#include "video/codecs/CImageCodecRegistry.h"

#include "core/io/CodecChoice.h"
#include "video/CSoftwareImage.h"
#include "video/codecs/CJpegImageCodec.h"
#include "video/codecs/CJpgaImageLoader.h"
#include "video/codecs/CPngImageCodec.h"
#include "video/codecs/CQimgImageLoader.h"

namespace qen {

CImageCodecRegistry::CImageCodecRegistry() {
    // The order decides which loader sees an ambiguous file first.
    Loaders.push_back(new CJpegImageLoader());
    Loaders.push_back(new CJpgaImageLoader());
    Loaders.push_back(new CPngImageLoader());
    Loaders.push_back(new CQimgImageLoader());
    Writers.push_back(new CJpegImageWriter());
    Writers.push_back(new CPngImageWriter());
}

CImageCodecRegistry::~CImageCodecRegistry() {
    for (IImageLoader* loader : Loaders)
        loader->releaseRef();
    for (IImageWriter* writer : Writers)
        writer->releaseRef();
}

CSoftwareImage* CImageCodecRegistry::loadImage(IReadFile* file, const SContentKey& key) const {
    return core::chooseCodec(Loaders, file, [&](IImageLoader* loader) { return loader->loadImage(file, key); });
}

bool CImageCodecRegistry::writeImage(CSoftwareImage* image, IWriteFile* file, const s32* quality) const {
    if (!image || !file)
        return false;
    // A pointer to 0 is not the same as null: the 0 is passed on, and the writer decides what it
    // means.
    const s32 chosenQuality = quality ? *quality : DefaultQuality;
    // A writer that fails does not end the search. For "a.png" the JPEG writer declines the
    // extension and the PNG writer is asked next.
    for (const IImageWriter* writer : Writers)
        if (writer->isWritableExtension(file->getFileName()) && writer->writeImage(file, image, chosenQuality))
            return true;
    return false;
}

} // namespace qen
