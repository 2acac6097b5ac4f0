#pragma once

// Atlas frames for tests without image files: a memory texture drawn by the
// test, wrapped in an image texture and cut into frames by texture
// coordinates, optionally cached in a content manager under the frame's name
// so that property values and nodes find it by name.

#include "content/CContentManager.h"
#include "core/refptr.h"
#include "support/MemoryVideoDriver.h"
#include "video/CSoftwareImage.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

namespace qen {
namespace test {

// A width x height A8R8G8B8 image texture; `pixel` gives the colour of each
// (x, y), white when there is none. The texture keeps its image, so pixels
// can be read back through it.
template <class Pixel>
core::refptr<ImageTextureResource> makeImageTexture(u32 width, u32 height, Pixel pixel) {
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(width, height)));
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            image->setPixel(x, y, core::color(pixel(x, y)));
    core::refptr<CMemoryTexture> texture(new CMemoryTexture(image.get(), false));
    return core::refptr<ImageTextureResource>(new ImageTextureResource(SContentKey(), L"atlas.png", texture.get()));
}

inline core::refptr<ImageTextureResource> makeImageTexture(u32 width, u32 height) {
    return makeImageTexture(width, height, [](u32, u32) { return 0xFFFFFFFFu; });
}

// A frame named `name` (its key has the manager, which may be null) over the
// image texture; cached in the manager when there is one.
inline core::refptr<AtlasTextureResource> makeFrame(CContentManager* manager,
                                                    const wchar_t* name,
                                                    ImageTextureResource* image,
                                                    const core::rectf& uv = core::rectf(0.f, 0.f, 1.f, 1.f),
                                                    const core::vector2df& before = core::vector2df(),
                                                    const core::vector2df& after = core::vector2df()) {
    core::refptr<AtlasTextureResource> frame(
        new AtlasTextureResource(SContentKey(manager, name), image, uv, before, after));
    if (manager)
        manager->addToCache(frame.get());
    return frame;
}

} // namespace test
} // namespace qen
