/*
 * Holds one atlas frame over a shared image texture and derives the rest from it: name parts once
 * at construction, driver texture and full size at each call. Nothing from the driver is stored
 * here, so a frame stays valid while its image texture swaps driver textures.
 */
#include "video/textures/AtlasTextureResource.h"

#include "video/IVideoTexture.h"
#include "video/textures/ImageTextureResource.h"

#include <limits>

namespace qen {

namespace {

// Accepts ASCII digits only, so that subtracting L'0' gives 0 to 9.
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

} // namespace

AtlasTextureResource::AtlasTextureResource(const SContentKey& key,
                                           ImageTextureResource* imageTexture,
                                           const core::rectf& uvRect,
                                           const core::vector2df& offsetBefore,
                                           const core::vector2df& offsetAfter)
    : IContent(key), ImageTexture(imageTexture), UVRect(uvRect), OffsetBefore(offsetBefore), OffsetAfter(offsetAfter) {
    setContentFlags(ECF_SHARED);
    // Paired with the release in the destructor.
    if (ImageTexture)
        ImageTexture->grab();
    parseName(key.getName());
}

AtlasTextureResource::~AtlasTextureResource() {
    if (ImageTexture)
        ImageTexture->releaseRef();
}

void AtlasTextureResource::parseName(const core::stringw& name) {
    const s32 dot = name.findLast(L'.');
    // The digit walk starts before the extension's '.'; a '.' that opens the
    // name is no extension, and the walk stops on it at once.
    s32 position = dot;
    if (dot > 0) {
        // For "walk0012.png" the dot is at 8 and the size is 12, which gives the four characters
        // ".png" and starts the digit walk at 7.
        Extension = name.subString(static_cast<u32>(dot), static_cast<s32>(name.size()) - dot);
        position = dot - 1;
    }

    // Frame numbers saturate rather than overflow on absurdly long digit runs.
    constexpr s64 maximum = std::numeric_limits<s32>::max();
    s64 value = 0;
    // The place value of the current digit. It stops growing at 10^10, so value stays below that
    // and both fit s64.
    s64 unit = 1;
    bool anyDigit = false;
    // Reads from the last digit leftwards: "0012" adds 2, then 10, then two zeros, and ends on the
    // 'k' at 3.
    for (; position >= 0 && isDigit(name[static_cast<u32>(position)]); --position) {
        if (unit <= maximum)
            value += unit * (name[static_cast<u32>(position)] - L'0');
        unit = unit <= maximum ? unit * 10 : unit;
        anyDigit = true;
    }
    // The flag tells frame 0 of "walk0.png" from "walk.png", which has no number.
    FrameNumber = anyDigit ? static_cast<s32>(value < maximum ? value : maximum) : -1;
    // The walk stopped on the prefix's last character, so its length is one more: 4 for "walk". A
    // name such as "0012.png" ends at -1 and keeps an empty prefix.
    if (position >= 0)
        Prefix = name.subString(0, position + 1);
}

IVideoTexture* AtlasTextureResource::getDriverTexture() const {
    return ImageTexture ? ImageTexture->getTexture() : nullptr;
}

core::size2df AtlasTextureResource::getFullSize() const {
    const IVideoTexture* texture = getDriverTexture();
    if (!texture)
        return core::size2df();
    const core::size2du& size = texture->getSize();
    // A 256 pixel wide texture with u from 0 to 0.5 and offsets 3 and 5 gives 128 + 8 = 136.
    const f32 width = static_cast<f32>(size.Width) * (UVRect.x2 - UVRect.x1) + OffsetBefore.x + OffsetAfter.x;
    const f32 height = static_cast<f32>(size.Height) * (UVRect.y2 - UVRect.y1) + OffsetBefore.y + OffsetAfter.y;
    return core::size2df(width, height);
}

} // namespace qen
