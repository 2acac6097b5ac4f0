/*
 * Wraps a whole image file in a single atlas frame: the content manager supplies the image
 * texture, whose sizes give the texture coordinates and whose margins give the offsets.
 */
#include "video/textures/CContentProcessorAtlasTexture.h"

#include "content/ContentCast.h"
#include "content/IContentManager.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

namespace qen {

IContent* CContentProcessorAtlasTexture::load(IContentManager* manager, IReadFile* file, const SContentKey& key) {
    if (!manager || !file)
        return nullptr;
    auto* imageTexture = takeContentAs<ImageTextureResource>(manager->getContent(ECT_IMAGE_TEXTURE, file));
    const IVideoTexture* texture = imageTexture ? imageTexture->getTexture() : nullptr;
    const core::size2du size = texture ? texture->getSize() : core::size2du();
    // The sizes are divisors below, so an empty texture is refused along with a missing one.
    if (!texture || size.Width == 0 || size.Height == 0) {
        if (imageTexture)
            imageTexture->releaseRef();
        return nullptr;
    }
    const core::size2du& imageSize = texture->getOriginalSize();
    // The image may fill only part of its texture: 100 x 60 pixels in 128 x 64 give 0.78125 and
    // 0.9375.
    const core::rectf uv(0.f,
                         0.f,
                         static_cast<f32>(imageSize.Width) / static_cast<f32>(size.Width),
                         static_cast<f32>(imageSize.Height) / static_cast<f32>(size.Height));
    const core::vector2df before(static_cast<f32>(imageTexture->getMarginBeforeX()),
                                 static_cast<f32>(imageTexture->getMarginBeforeY()));
    const core::vector2df after(static_cast<f32>(imageTexture->getMarginAfterX()),
                                static_cast<f32>(imageTexture->getMarginAfterY()));
    auto* frame = new AtlasTextureResource(key, imageTexture, uv, before, after);
    // The frame grabbed its own reference in its constructor, so the local one can go.
    imageTexture->releaseRef();
    return frame;
}

} // namespace qen
