#pragma once

#include "content/IContent.h"
#include "core/containers/String.h"

namespace qen {

class IVideoTexture;

// A driver texture made from one image file ("itex" content): what sprites
// and other image nodes hold instead of the texture itself, so that the
// texture can be dropped when the video driver goes and rebuilt from the
// file when a new one comes. Shared content: the cache hands the instance
// itself to everyone. Holds one reference of its texture.
class ImageTextureResource : public IContent {
public:
    // Grabs the texture when there is one; the resource keeps the texture's
    // software image across rebuilds exactly when this first texture kept it.
    ImageTextureResource(const SContentKey& key, const core::stringw& fileName, IVideoTexture* texture);
    ~ImageTextureResource() override;

    ImageTextureResource(const ImageTextureResource&) = delete;
    ImageTextureResource& operator=(const ImageTextureResource&) = delete;

    u32 getContentType() const override { return ECT_IMAGE_TEXTURE; }

    // Releases the current texture and holds the new one (grabbed); a new
    // texture drops its software image unless the first texture kept one.
    void setTexture(IVideoTexture* texture);
    // Null while there is no driver or rebuilding failed.
    IVideoTexture* getTexture() const { return Texture; }
    // The image file's name, as the file reported it.
    const core::stringw& getFileName() const { return FileName; }
    bool keepsImage() const { return KeepsImage; }

    // The space the stored pixels lack to the left, top, right and bottom of
    // the full frame, from the image's margins.
    void setMargins(s32 beforeX, s32 beforeY, s32 afterX, s32 afterY);
    s32 getMarginBeforeX() const { return MarginBeforeX; }
    s32 getMarginBeforeY() const { return MarginBeforeY; }
    s32 getMarginAfterX() const { return MarginAfterX; }
    s32 getMarginAfterY() const { return MarginAfterY; }

private:
    IVideoTexture* Texture = nullptr;
    core::stringw FileName;
    bool KeepsImage = false;
    s32 MarginBeforeX = 0;
    s32 MarginBeforeY = 0;
    s32 MarginAfterX = 0;
    s32 MarginAfterY = 0;
};

} // namespace qen
