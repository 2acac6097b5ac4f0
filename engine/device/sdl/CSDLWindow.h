#pragma once

#include "core/Types.h"
#include "core/containers/String.h"
#include "core/math/Rect.h"
#include "core/math/Size2d.h"
#include "device/SOpenGLPixelFormat.h"

struct SDL_Window;

namespace qen {

// The game window and its OpenGL context, made through SDL: titled,
// closable and minimisable, never resizable by the user. A window holds one
// pixel format for its life (an X11 visual is fixed when the window is
// made), so trying another format means making another window. A window
// adopted from the caller has no context of its own and is never destroyed
// here. Owned by the device; main thread only.
class CSDLWindow {
public:
    // A shown window of that client size with a context of that format, made
    // current: centred on the main display, or at the display's origin.
    // Null when the platform refuses the format; the reason is logged at the
    // debug level, since refusals are part of the format search.
    static CSDLWindow* create(const core::stringw& title,
                              const core::size2di& size,
                              bool atDisplayOrigin,
                              const SOpenGLPixelFormat& format);
    // Draws into a window the caller made and keeps; its context too.
    static CSDLWindow* adopt(SDL_Window* window);

    ~CSDLWindow();

    CSDLWindow(const CSDLWindow&) = delete;
    CSDLWindow& operator=(const CSDLWindow&) = delete;

    SDL_Window* getHandle() const { return Window; }
    u32 getId() const;
    bool isAdopted() const { return Adopted; }
    // What the platform granted of the format asked for.
    const SOpenGLPixelFormat& getGrantedFormat() const { return Granted; }

    // Each wide character cut to its low byte, as titles are narrowed.
    void setTitle(const core::stringw& title);
    // The client area in screen pixels.
    core::recti getContentRect() const;
    core::size2di getContentSize() const;
    void setContentSize(const core::size2di& size);
    void centre();
    // Shows the window, raises it and gives it the input focus.
    void bringToFront();
    void hide();
    void minimize();
    bool isMinimized() const;
    bool isHidden() const;

    // Covers the display the window is on at its resolution, or goes back to
    // the window. False when the platform refuses.
    bool setFullscreen(bool fullscreen);
    bool isFullscreen() const;

    // --- The OpenGL context. ---

    bool hasContext() const { return Context != nullptr; }
    bool makeCurrent();
    // False when the platform cannot set it (a virtual display often cannot).
    bool setSwapInterval(s32 interval);
    void swapBuffers();
    void* getProcAddress(const c8* name) const;
    // Drops the context; the window stays.
    void deleteContext();

private:
    CSDLWindow(SDL_Window* window, void* context, bool adopted);

    SDL_Window* Window;
    void* Context;
    bool Adopted;
    SOpenGLPixelFormat Granted;
};

} // namespace qen
