/*
 * Turns SDL's quit and window events into device calls for focus and size changes and into plain
 * flags for quitting and minimising, and tells the caller whether the event was one of these.
 */
#include "device/sdl/CAppDelegateSDL.h"

#include "device/sdl/CQENDeviceSDL.h"

#include <SDL.h>

namespace qen {

bool CAppDelegateSDL::handleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        terminate();
        return true;
    }
    if (event.type != SDL_WINDOWEVENT)
        return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        windowWillClose();
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        applicationDidBecomeActive();
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        applicationDidResignActive();
        return true;
    case SDL_WINDOWEVENT_MINIMIZED:
        WindowMinimized = true;
        return true;
    case SDL_WINDOWEVENT_RESTORED:
        WindowMinimized = false;
        return true;
    // SDL sends this for size changes made by the program as well as by the user, unlike
    // SDL_WINDOWEVENT_RESIZED.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        windowDidResize(event.window.data1, event.window.data2);
        return true;
    default:
        return false;
    }
}

void CAppDelegateSDL::applicationDidResignActive() {
    // Set before the device is told, so isApplicationActive already answers false inside the
    // callback.
    ApplicationActive = false;
    Device.onActivationChange(false);
}

void CAppDelegateSDL::applicationDidBecomeActive() {
    ApplicationActive = true;
    Device.onActivationChange(true);
}

void CAppDelegateSDL::windowDidResize(int width, int height) { Device.onWindowResize(width, height); }

} // namespace qen
