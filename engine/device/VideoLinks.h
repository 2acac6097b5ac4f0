#pragma once

#include "core/Types.h"
#include "core/math/Size2d.h"

namespace qen {

class CQENDevice;
class IOpenGLContextOwner;

// What the device needs of the video library, which lies above it: the video
// library fills these once (registerVideoServices) and the device calls them
// when it makes or resizes its video driver. Without them the device can
// make no video driver at all. Main thread only.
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
};

void setVideoLinks(const SVideoLinks& links);
const SVideoLinks& getVideoLinks();

} // namespace qen
