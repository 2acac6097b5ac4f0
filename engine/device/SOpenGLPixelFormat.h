#pragma once

#include "core/Types.h"

#include <functional>

namespace qen {

struct SQENVideoParameters;

// The buffers a window's OpenGL context is asked for. Sizes are bits;
// colour is the total of the red, green and blue channels.
struct SOpenGLPixelFormat {
    u32 depthBits = 0;
    u32 colorBits = 0;
    u32 alphaBits = 0;
    u32 sampleBuffers = 0;
    u32 samples = 0;
    u32 stencilBits = 0;
    bool doubleBuffer = true;

    bool operator==(const SOpenGLPixelFormat& o) const {
        return depthBits == o.depthBits && colorBits == o.colorBits && alphaBits == o.alphaBits &&
               sampleBuffers == o.sampleBuffers && samples == o.samples && stencilBits == o.stencilBits &&
               doubleBuffer == o.doubleBuffer;
    }
};

// The first format asked for: depth and colour as the parameters say, 8
// alpha bits for 32-bit colour with an alpha channel (4 for other depths), 1
// stencil bit when a stencil buffer is wanted, multisampling with the
// anti-aliasing count from 2 samples up, double buffering always.
SOpenGLPixelFormat makePixelFormatRequest(const SQENVideoParameters& video);

// Tries to make a window with one format; true when it worked.
using PixelFormatAttempt = std::function<bool(const SOpenGLPixelFormat&)>;

// Looks for a format the platform grants, from the request down: first the
// request, then (when it asked for one) without a stencil buffer, then
// without double buffering. Within each of these, a refused multisample
// count is lowered one by one down to 2, and then multisampling is dropped
// altogether. `format` ends as the format last tried; true when `attempt`
// accepted it. Logs what had to be given up.
bool choosePixelFormat(SOpenGLPixelFormat& format, const PixelFormatAttempt& attempt);

} // namespace qen
