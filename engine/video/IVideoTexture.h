#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/math/Size2d.h"
#include "video/ColorFormat.h"

namespace qen {

class CSoftwareImage;

// A texture made by a video driver from a software image (or a render target
// to draw into). Materials point at textures without holding them; whoever
// made one (an image texture resource, mostly) keeps its reference. A texture
// costs its pixels in video memory, plus the source image while it keeps one.
//
// Lock and unlock give the pixels to the CPU: lock hands out the texture's
// rows in its colour format, top row first whatever the texture is (a render
// target that the hardware stores bottom row first is turned over by the
// texture itself), getPitch bytes apart; unlock takes them back in the same
// order, so a lock that changes nothing leaves the texture as it was.
class IVideoTexture : public CRefCounted {
public:
    // The pixels, or null when they cannot be had; read-only locks need not
    // be written back.
    virtual void* lock(bool readOnly = false) = 0;
    virtual void unlock() = 0;
    // The size of the image the texture was made from.
    virtual const core::size2du& getOriginalSize() const = 0;
    // The size of the texture itself (for example the image's size rounded
    // up to powers of two).
    virtual const core::size2du& getSize() const = 0;
    // The type of the driver that made the texture (VideoDriverType).
    virtual u32 getDriverType() const = 0;
    virtual ColorFormat getColorFormat() const = 0;
    // Bytes from one locked row to the next; 0 while there is nothing locked.
    virtual u32 getPitch() const = 0;
    virtual bool hasMipMaps() const = 0;
    virtual void regenerateMipMaps() = 0;
    virtual bool isRenderTarget() const = 0;
    // The source image the texture keeps, or null; no reference for the
    // caller.
    virtual CSoftwareImage* getImage() const = 0;
    // Releases the kept source image.
    virtual void dropImage() = 0;
    virtual bool isFrameBufferObject() const = 0;
    virtual void bindRenderTarget() = 0;
    virtual void unbindRenderTarget() = 0;
};

} // namespace qen
