#pragma once

#include "core/Types.h"
#include "core/math/Size2d.h"

namespace qen {

// How the device builds its window and video driver. The defaults are the
// ones getDevice uses: a headless null driver with a 800 x 600 client area.
// The device keeps its own copy and rewrites the fields the platform could
// not grant as asked (anti-aliasing, stencil buffer, window size). The whole
// record is also handed to the video driver when it is made.
struct SQENVideoParameters {
    // Video driver types. The two Direct3D values are kept so that stored
    // settings keep their meaning; no driver of either type exists.
    enum EDriverType : s32 {
        EDT_NULL = 0,
        EDT_DIRECT3D8 = 1,
        EDT_DIRECT3D9 = 2,
        EDT_OPENGL = 3,
    };

    s32 DriverType = EDT_NULL;
    // Client area in pixels.
    core::size2d<int> WindowSize{800, 600};
    // Colour bits per pixel.
    u32 Bits = 16;
    u8 ZBufferBits = 16;
    bool Fullscreen = false;
    bool Resizable = false;
    // Asked for; rewritten with what the pixel format granted.
    bool Stencilbuffer = false;
    // Swap interval 1 instead of 0.
    bool Vsync = false;
    // Multisample count; below 2 means none. Rewritten with what was granted.
    u8 AntiAlias = 0;
    // Going full screen takes the desktop size as WindowSize.
    bool FullscreenWithDesktopResolution = false;
    // Ask for destination alpha bits.
    bool WithAlphaChannel = false;
    // Carried for stored settings; double buffering is always asked for.
    bool Doublebuffer = true;
    // The next four are carried for stored settings and read by nobody.
    bool Stereobuffer = false;
    bool IgnoreInput = false;
    bool MultiTouchEnabled = false;
    bool HighPrecisionFPU = false;
    // An existing native window to draw into instead of making one.
    void* WindowId = nullptr;
};

// Which audio driver the device makes.
struct SQENAudioParameters {
    // Any other value is refused.
    enum EDriverType : s32 {
        EDT_NULL = 0,
        EDT_OPENAL = 1,
    };

    s32 DriverType = EDT_NULL;
    // Refill streamed sounds on a thread of their own.
    bool Threaded = false;
};

// Everything a device is created with.
struct SQENDeviceParameters {
    SQENVideoParameters Video;
    SQENAudioParameters Audio;
    // Ignored on input: the device always stores its own version text.
    const c8* SDK_version_do_not_use = nullptr;
};

} // namespace qen
