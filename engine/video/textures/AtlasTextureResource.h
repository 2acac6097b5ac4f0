#pragma once

#include "content/IContent.h"
#include "core/containers/String.h"
#include "core/math/Rect.h"
#include "core/math/Size2d.h"
#include "core/math/Vector2d.h"

namespace qen {

class ImageTextureResource;
class IVideoTexture;

// One frame of an atlas ("atex" content): a rectangle of an image texture in
// texture coordinates, with the space that restores the frame's full size,
// and the frame number and name parts that let animations step from frame to
// frame by name ("walk0012.png": prefix "walk", frame 12, extension ".png").
// Shared content; never changes after construction. Keeps its image texture
// alive (one reference).
class AtlasTextureResource : public IContent {
public:
    // Grabs the image texture when there is one; parses the key's name.
    AtlasTextureResource(const SContentKey& key,
                         ImageTextureResource* imageTexture,
                         const core::rectf& uvRect,
                         const core::vector2df& offsetBefore,
                         const core::vector2df& offsetAfter);
    ~AtlasTextureResource() override;

    AtlasTextureResource(const AtlasTextureResource&) = delete;
    AtlasTextureResource& operator=(const AtlasTextureResource&) = delete;

    u32 getContentType() const override { return ECT_ATLAS_TEXTURE; }

    ImageTextureResource* getImageTexture() const { return ImageTexture; }
    // The image texture's driver texture; null without an image texture or
    // while it has none (between two video drivers).
    IVideoTexture* getDriverTexture() const;
    // Left, top, right and bottom texture coordinates, each 0 to 1.
    const core::rectf& getUVRect() const { return UVRect; }
    // The space to the left and above the frame's pixels, and to the right
    // and below them.
    const core::vector2df& getOffsetBefore() const { return OffsetBefore; }
    const core::vector2df& getOffsetAfter() const { return OffsetAfter; }
    // The name without its extension and the digits that end it.
    const core::stringw& getPrefix() const { return Prefix; }
    // From the name's last '.', the '.' included; empty without one.
    const core::stringw& getExtension() const { return Extension; }
    // The digits that end the name before its extension; -1 without any.
    s32 getFrameNumber() const { return FrameNumber; }

    // The frame's pixels plus both offsets; 0 x 0 without an image texture
    // or while it has no driver texture.
    core::size2df getFullSize() const;

private:
    void parseName(const core::stringw& name);

    ImageTextureResource* ImageTexture = nullptr;
    core::rectf UVRect;
    core::vector2df OffsetBefore;
    core::vector2df OffsetAfter;
    core::stringw Prefix;
    core::stringw Extension;
    s32 FrameNumber = -1;
};

} // namespace qen
