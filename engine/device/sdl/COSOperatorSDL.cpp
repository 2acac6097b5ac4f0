/*
 * Answers the engine's questions about the host through uname, sysconf and SDL's clipboard,
 * converting between wide strings and C strings on the way; a failed query gives an empty string
 * or false.
 */
#include "device/sdl/COSOperatorSDL.h"

#include "core/Log.h"
#include "device/sdl/SDLText.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace qen {

core::stringw COSOperatorSDL::getOperatingSystemVersion() const {
    struct utsname names;
    if (uname(&names) != 0)
        return core::stringw();
    core::stringw version;
    // Going through u8 keeps a byte above 127 from being sign-extended: 0xE9 becomes 233, not a
    // negative value.
    for (const char* c = names.version; *c; ++c)
        version.append(static_cast<wchar_t>(static_cast<u8>(*c)));
    return version;
}

void COSOperatorSDL::copyToClipboard(const core::stringw& text) const {
    if (text.empty())
        return;
    if (SDL_SetClipboardText(toUtf8(text).c_str()) != 0)
        core::log(ELL_WARNING, "Could not copy to the clipboard: %s", SDL_GetError());
}

core::stringw COSOperatorSDL::getTextFromClipboard() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return core::stringw();
    char* text = SDL_GetClipboardText();
    core::stringw result = fromUtf8(text);
    // SDL allocated this text, so it is freed by SDL once converted.
    SDL_free(text);
    return result;
}

bool COSOperatorSDL::getClockRate(u32* rate) const {
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return false;
    if (rate)
        *rate = static_cast<u32>(ticks);
    return true;
}

} // namespace qen
