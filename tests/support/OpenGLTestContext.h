#pragma once

// An OpenGL context for tests of the OpenGL driver: a hidden SDL window with
// a compatibility context, made current. SDL's video driver is "offscreen"
// unless SDL_VIDEODRIVER names another, so no X server is needed. It is the driver's context owner:
// it resolves entry points through SDL, can pretend some are missing, and
// counts the frames the driver ends.

#include "core/Types.h"
#include "core/math/Color.h"
#include "device/IOpenGLContextOwner.h"
#include "video/opengl/OpenGLHeaders.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace qen {
namespace test {

// A 0xRRGGBB colour as six hex digits ("ff8000").
inline std::string hexRgb(u32 rgb) {
    char text[8];
    std::snprintf(text, sizeof(text), "%06x", rgb & 0xFFFFFFu);
    return text;
}

class OpenGLTestContext : public IOpenGLContextOwner {
public:
    OpenGLTestContext(u32 width, u32 height, bool stencil = false) : Width(width), Height(height) {
        if (!initVideo()) {
            Error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil ? 8 : 0);
        Window = SDL_CreateWindow("qen-test",
                                  SDL_WINDOWPOS_UNDEFINED,
                                  SDL_WINDOWPOS_UNDEFINED,
                                  static_cast<int>(width),
                                  static_cast<int>(height),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (Window)
            Context = SDL_GL_CreateContext(Window);
        if (!Context)
            Error = SDL_GetError();
    }

    ~OpenGLTestContext() {
        if (Context)
            SDL_GL_DeleteContext(Context);
        if (Window)
            SDL_DestroyWindow(Window);
    }

    OpenGLTestContext(const OpenGLTestContext&) = delete;
    OpenGLTestContext& operator=(const OpenGLTestContext&) = delete;

    bool isReady() const { return Context != nullptr; }
    const std::string& getError() const { return Error; }

    void* getProcAddress(const c8* name) override {
        if (Missing.count(name))
            return nullptr;
        return SDL_GL_GetProcAddress(name);
    }
    void flushBuffer() override {
        SDL_GL_SwapWindow(Window);
        ++Flushes;
    }

    // The pixel at (x, y) as 0xRRGGBB, of whatever is bound for reading (the
    // back buffer, or the render target being drawn into), counted from the
    // top row of a target `height` pixels high (the window's by default).
    u32 pixelAt(u32 x, u32 y, u32 height = 0) const {
        const u32 rows = height ? height : Height;
        u8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(rows - 1 - y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 16) | (u32(rgba[1]) << 8) | rgba[2];
    }
    // The same as six hex digits ("ff8000"), for readable expectations.
    std::string rgbAt(u32 x, u32 y, u32 height = 0) const { return hexRgb(pixelAt(x, y, height)); }

    // Entry points getProcAddress answers null for.
    std::set<std::string> Missing;
    u32 Flushes = 0;

private:
    // SDL's video and its OpenGL library stay up until the process ends:
    // unloading the library would leave its few lasting allocations without
    // an owner, which a leak checker cannot tell from leaks of our own.
    static bool initVideo() {
        static const bool ready = [] {
            // Offscreen unless the caller chose a video driver: no display
            // is needed.
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            // Loading the OpenGL library once more than the windows do keeps
            // it loaded when the last window goes.
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        }();
        return ready;
    }

    u32 Width;
    u32 Height;
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    std::string Error;
};

// Success when each channel of the 0xRRGGBB pixels lies within `tolerance`.
inline ::testing::AssertionResult isNear(u32 actual, u32 expected, u32 tolerance) {
    for (u32 shift = 0; shift <= 16; shift += 8) {
        const u32 a = (actual >> shift) & 0xFFu;
        const u32 e = (expected >> shift) & 0xFFu;
        if ((a > e ? a - e : e - a) > tolerance)
            return ::testing::AssertionFailure()
                   << hexRgb(actual) << " is not within " << tolerance << " of " << hexRgb(expected);
    }
    return ::testing::AssertionSuccess();
}

} // namespace test
} // namespace qen
