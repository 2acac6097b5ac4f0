/*
 * Keeps SDL's global cursor in step with two independent choices: whether the game wants a pointer
 * at all, and whether its own image or the system arrow is shown. Setting an image builds the
 * custom cursor and shows it at once. After that, each pointer report passes through
 * updateForPointer, which stores the position and decides both choices again from where the
 * pointer is.
 */
#include "device/sdl/CCursorControlSDL.h"

#include "core/Log.h"
#include "device/VideoLinks.h"

#include <SDL.h>

namespace qen {

namespace {

constexpr int CursorBitsPerPixel = 32;

} // namespace

CCursorControlSDL::CCursorControlSDL(SDL_Window* window) : Window(window) {}

CCursorControlSDL::~CCursorControlSDL() { freeCustomCursor(); }

void CCursorControlSDL::freeCustomCursor() {
    if (!Custom)
        return;
    SDL_Cursor* previous = Custom;
    Custom = nullptr;
    CustomActive = false;
    // SDL is never left showing a cursor that is freed.
    if (SDL_GetCursor() == previous)
        SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(previous);
}

void CCursorControlSDL::showSystemCursor(bool show) {
    const int wanted = show ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != wanted)
        SDL_ShowCursor(wanted);
}

void CCursorControlSDL::setVisible(bool visible) {
    if (visible == Visible)
        return;
    Visible = visible;
    showSystemCursor(visible);
}

void CCursorControlSDL::setPosition(const core::vector2di& position) {
    Position = position;
    if (Window)
        SDL_WarpMouseInWindow(Window, position.x, position.y);
    else
        SDL_WarpMouseGlobal(position.x, position.y);
}

void CCursorControlSDL::setCursorImage(CSoftwareImage* image, s32 hotX, s32 hotY) {
    freeCustomCursor();
    if (!image) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        return;
    }
    // The pixels come through the video library, which knows images.
    SImagePixels pixels;
    // The link may be unset. Then, as when the image gives no pixels, the old custom cursor is
    // already gone and no new one replaces it.
    const SVideoLinks& links = getVideoLinks();
    if (!links.copyImagePixels || !links.copyImagePixels(image, pixels))
        return;
    // The engine's A8R8G8B8 words are SDL's ARGB8888 on a little-endian
    // machine: no bytes to swap. SDL copies the pixels into the cursor.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data.pointer(),
                                                              static_cast<int>(pixels.width),
                                                              static_cast<int>(pixels.height),
                                                              CursorBitsPerPixel,
                                                              static_cast<int>(pixels.pitch),
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        core::log(ELL_ERROR, "Could not take the cursor image: %s", SDL_GetError());
        return;
    }
    Custom = SDL_CreateColorCursor(surface, hotX, hotY);
    // The cursor has its own copy by now, so the surface can go before the result is checked,
    // which frees it on the failure path too.
    SDL_FreeSurface(surface);
    if (!Custom) {
        core::log(ELL_WARNING, "No cursor image on this display: %s", SDL_GetError());
        return;
    }
    SDL_SetCursor(Custom);
    // Holds even if the pointer is outside just now; the next updateForPointer call corrects it.
    CustomActive = true;
}

void CCursorControlSDL::setCustomCursorActive(bool active) {
    if (!Custom || active == CustomActive)
        return;
    CustomActive = active;
    SDL_SetCursor(active ? Custom : SDL_GetDefaultCursor());
}

bool CCursorControlSDL::isOutsideWindow(const core::vector2di& position) const {
    int width = 0, height = 0;
    if (Window)
        SDL_GetWindowSize(Window, &width, &height);
    // Without a window the size stays 0 by 0, so a position such as (5, 5) counts as outside and a
    // hidden system cursor is shown.
    return position.x < 0 || position.y < 0 || position.x > width || position.y > height;
}

void CCursorControlSDL::updateForPointer(const core::vector2di& position, bool outside) {
    Position = position;
    // Only a hidden pointer needs this: setVisible(true) has already shown the cursor, and it
    // stays shown on both sides of the window's edge.
    if (!Visible)
        showSystemCursor(outside || isOutsideWindow(position));
    if (outside) {
        setCustomCursorActive(false);
        return;
    }
    setCustomCursorActive(true);
    // setCustomCursorActive does nothing when its flag is already set, so a cursor that was
    // changed in SDL behind its back is put right here.
    if (Custom && SDL_GetCursor() != Custom)
        SDL_SetCursor(Custom);
}

} // namespace qen
