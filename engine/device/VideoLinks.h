#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/math/Size2d.h"

namespace qen {

class CQENDevice;
class CSoftwareImage;
class IOpenGLContextOwner;

// A copy of an image's pixels as A8R8G8B8 words (core::color's layout),
// rows top first and `pitch` bytes apart: what a cursor is made from.
struct SImagePixels {
    u32 width = 0;
    u32 height = 0;
    u32 pitch = 0;
    core::array<u8> data;
};

// What the device needs of the video library, which lies above it: the video
// library fills these once (registerVideoServices) and the device calls them
// when it makes or resizes its video driver, and when its cursor takes a
// software image. Without them the device can make no video driver at all.
// Main thread only.
struct SVideoLinks {
    // Makes the null driver over the device's video parameters and stores it
    // in the device. False when none can be made.
    bool (*createNullDriver)(CQENDevice& device) = nullptr;
    // Makes the OpenGL driver on the context that is current, which `owner`
    // made and shows, and stores it in the device. False when none can be
    // made; null when the video library has no OpenGL driver.
    bool (*createOpenGLDriver)(CQENDevice& device, IOpenGLContextOwner* owner) = nullptr;
    // Tells the device's video driver that the window's client area changed.
    void (*resizeDriver)(CQENDevice& device, const core::size2du& size) = nullptr;
    // Copies the image's pixels, converted when it has another colour
    // format. False for an image without pixels.
    bool (*copyImagePixels)(const CSoftwareImage* image, SImagePixels& pixels) = nullptr;
};

void setVideoLinks(const SVideoLinks& links);
const SVideoLinks& getVideoLinks();

} // namespace qen
