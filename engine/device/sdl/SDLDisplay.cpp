/*
 * Turns what SDL reports about display 0 into the engine's video mode records, giving an empty
 * mode or an untouched list while SDL's video subsystem is not running.
 */
#include "device/sdl/SDLDisplay.h"

#include "device/SVideoModeList.h"

#include <SDL.h>

namespace qen {

namespace {

constexpr int MainDisplay = 0;

SVideoMode toVideoMode(const SDL_DisplayMode& mode) {
    // RGB888 reports 24 bits per pixel but is stored in 32.
    return SVideoMode{mode.w, mode.h, static_cast<s32>(SDL_BYTESPERPIXEL(mode.format) * 8)};
}

} // namespace

SVideoMode getDesktopMode() {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(MainDisplay, &mode) != 0)
        return SVideoMode();
    return toVideoMode(mode);
}

void readDisplayModes(SVideoModeList& list) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // SDL returns a negative count on failure; the loop then adds nothing, yet the desktop records
    // below are still set.
    const int count = SDL_GetNumDisplayModes(MainDisplay);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(MainDisplay, i, &mode) == 0)
            list.addMode(toVideoMode(mode));
    }
    list.DesktopMode = getDesktopMode();
    list.StartupDesktopMode = list.DesktopMode;
}

} // namespace qen
