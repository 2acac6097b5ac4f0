/*
 * Holds a driver texture that can be swapped while the file name and margins stay, so it can be
 * rebuilt.
 */
#include "video/textures/ImageTextureResource.h"

#include "video/IVideoTexture.h"

namespace qen {

ImageTextureResource::ImageTextureResource(const SContentKey& key,
                                           const core::stringw& fileName,
                                           IVideoTexture* texture)
    : IContent(key), Texture(texture), FileName(fileName) {
    setContentFlags(ECF_SHARED);
    if (Texture) {
        Texture->grab();
        // Decided by the first texture and applied to each later one in setTexture.
        KeepsImage = Texture->getImage() != nullptr;
    }
}

ImageTextureResource::~ImageTextureResource() {
    if (Texture)
        Texture->releaseRef();
}

void ImageTextureResource::setTexture(IVideoTexture* texture) {
    // Grabbing before releasing keeps the texture alive when the same one is set again.
    if (texture)
        texture->grab();
    if (Texture)
        Texture->releaseRef();
    Texture = texture;
    if (Texture && !KeepsImage)
        Texture->dropImage();
}

void ImageTextureResource::setMargins(s32 beforeX, s32 beforeY, s32 afterX, s32 afterY) {
    MarginBeforeX = beforeX;
    MarginBeforeY = beforeY;
    MarginAfterX = afterX;
    MarginAfterY = afterY;
}

} // namespace qen
