#include "device/SOpenGLPixelFormat.h"

#include "core/Log.h"
#include "device/SQENDeviceParameters.h"

namespace qen {

namespace {

// Fewer samples than this is no multisampling at all.
constexpr u32 MinSampleCount = 2;
constexpr u32 TrueColorBits = 32;
constexpr u32 FullAlphaBits = 8;
constexpr u32 ReducedAlphaBits = 4;

// One of the three formats of the search, with the multisample count
// lowered and then dropped when the platform refuses it.
bool tryWithFewerSamples(SOpenGLPixelFormat& format, const PixelFormatAttempt& attempt) {
    if (attempt(format))
        return true;
    if (format.samples < MinSampleCount)
        return false;
    const SOpenGLPixelFormat asked = format;
    while (format.samples > MinSampleCount) {
        --format.samples;
        if (attempt(format))
            return true;
    }
    format.sampleBuffers = 0;
    format.samples = 0;
    if (attempt(format)) {
        core::log(ELL_WARNING, "No FSAA available.");
        return true;
    }
    // The next format of the search asks for multisampling again.
    format.sampleBuffers = asked.sampleBuffers;
    format.samples = asked.samples;
    return false;
}

} // namespace

SOpenGLPixelFormat makePixelFormatRequest(const SQENVideoParameters& video) {
    SOpenGLPixelFormat format;
    format.depthBits = video.ZBufferBits;
    format.colorBits = video.Bits;
    if (video.WithAlphaChannel)
        format.alphaBits = video.Bits == TrueColorBits ? FullAlphaBits : ReducedAlphaBits;
    if (video.AntiAlias >= MinSampleCount) {
        format.sampleBuffers = 1;
        format.samples = video.AntiAlias;
    }
    format.stencilBits = video.Stencilbuffer ? 1 : 0;
    format.doubleBuffer = true;
    return format;
}

bool choosePixelFormat(SOpenGLPixelFormat& format, const PixelFormatAttempt& attempt) {
    if (tryWithFewerSamples(format, attempt))
        return true;
    if (format.stencilBits) {
        format.stencilBits = 0;
        if (tryWithFewerSamples(format, attempt))
            return true;
    }
    core::log(ELL_WARNING, "No doublebuffering available.");
    format.doubleBuffer = false;
    return tryWithFewerSamples(format, attempt);
}

} // namespace qen
