#include "device/sdl/CSDLSession.h"

#include "core/Log.h"

#include <SDL.h>

namespace qen {

CSDLSession::CSDLSession() {
    // The run loop takes one event per pass and draws a frame only when the
    // queue is empty; SDL's sentinel would report an empty queue early.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        Video = true;
        return;
    }
    core::log(ELL_WARNING, "No display for SDL video (%s); running without a window", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
        Events = true;
    else
        core::log(ELL_ERROR, "Could not start SDL events: %s", SDL_GetError());
}

CSDLSession::~CSDLSession() {
    if (Video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (Events)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void CSDLSession::discardPendingEvents() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

} // namespace qen
