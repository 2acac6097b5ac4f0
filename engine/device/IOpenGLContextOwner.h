#pragma once

#include "core/Types.h"

namespace qen {

// Whoever made the OpenGL context a video driver draws with: the device's
// window, or a test's own context. The driver never makes or switches
// contexts itself; it asks the owner for entry points and for the end of
// each frame. Not reference counted: the owner outlives its driver.
class IOpenGLContextOwner {
public:
    // The address of an OpenGL entry point of the current context, or null
    // when it has none.
    virtual void* getProcAddress(const c8* name) = 0;
    // Ends the frame: the drawn back buffer is shown (or kept, offscreen).
    virtual void flushBuffer() = 0;

protected:
    ~IOpenGLContextOwner() = default;
};

} // namespace qen
