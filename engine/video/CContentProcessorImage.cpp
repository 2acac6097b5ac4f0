/*
 * Connects the content system's load and save calls to the shared image codec registry. A missing
 * registry, file or image is answered with null or false.
 */
#include "video/CContentProcessorImage.h"

#include "core/Log.h"
#include "video/CSoftwareImage.h"
#include "video/VideoServices.h"
#include "video/codecs/CImageCodecRegistry.h"

namespace qen {

IContent* CContentProcessorImage::load(IContentManager*, IReadFile* file, const SContentKey& key) {
    CImageCodecRegistry* codecs = getImageCodecRegistry();
    CSoftwareImage* image = codecs && file ? codecs->loadImage(file, key) : nullptr;
    // A null file fails without a warning, as there is no name to report.
    if (!image && file)
        core::log(ELL_WARNING, "Can't load image: %s", core::stringc(file->getFileName()).c_str());
    return image;
}

bool CContentProcessorImage::save(IContentManager*, IContent* content, IWriteFile* file, void* userData) {
    CImageCodecRegistry* codecs = getImageCodecRegistry();
    // Content that is not a software image becomes null here and is refused below.
    auto* image = dynamic_cast<CSoftwareImage*>(content);
    if (!codecs || !image || !file)
        return false;
    return codecs->writeImage(image, file, static_cast<const s32*>(userData));
}

} // namespace qen
