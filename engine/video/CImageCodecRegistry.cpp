/*
 * Keeps ordered lists of image loaders and writers and tries them in turn until one succeeds.
 * Loading goes by the file name's extension first and by the file's content second, so a misnamed
 * image can still be read; writing goes by extension alone. The registry holds one reference to
 * each codec from construction and gives it up in the destructor.
 */
#include "video/CImageCodecRegistry.h"

#include "core/io/Path.h"
#include "video/CJpegImageCodec.h"
#include "video/CJpgaImageLoader.h"
#include "video/CPngImageCodec.h"
#include "video/CQimgImageLoader.h"
#include "video/CSoftwareImage.h"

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
    if (!file)
        return nullptr;
    core::stringw extension = core::getFileExtension(file->getFileName());
    extension.makeLower();
    for (const IImageLoader* loader : Loaders) {
        if (!loader->isLoadableExtension(extension))
            continue;
        // An earlier loader may have moved the read position, so each attempt starts from the
        // beginning.
        file->seek(0);
        if (CSoftwareImage* image = loader->loadImage(file, key))
            return image;
    }
    // Reached when no loader matching the extension produced an image; a loader that failed above
    // may be tried again here.
    for (const IImageLoader* loader : Loaders) {
        file->seek(0);
        if (!loader->isLoadableContent(file))
            continue;
        // The content check may have read from the file, so it is rewound once more.
        file->seek(0);
        if (CSoftwareImage* image = loader->loadImage(file, key))
            return image;
    }
    return nullptr;
}

bool CImageCodecRegistry::writeImage(CSoftwareImage* image, IWriteFile* file, const s32* quality) const {
    if (!image || !file)
        return false;
    const s32 chosenQuality = quality ? *quality : DefaultQuality;
    // A writer that accepts the extension but fails does not end the search.
    for (const IImageWriter* writer : Writers)
        if (writer->isWritableExtension(file->getFileName()) && writer->writeImage(file, image, chosenQuality))
            return true;
    return false;
}

} // namespace qen
