/*
 * Turns SDL's mouse, keyboard and text events into engine events and routes them to the device.
 * Mouse events pass through deliverMouse, which updates the cursor and drops those outside the
 * window. A key press is joined with the text event queued right behind it, so that one engine
 * event carries both key code and character; what it sent is remembered per physical key for the
 * release. Text that no key press claimed is sent as key presses of its own. Every engine event is
 * created here with one reference, which is released once it is routed or dropped.
 */
#include "device/sdl/CInputTranslatorSDL.h"

#include "core/events/RouteEvent.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "device/sdl/CCursorControlSDL.h"
#include "device/sdl/CQENDeviceSDL.h"
#include "device/sdl/SDLText.h"

#include <SDL.h>

namespace qen {

namespace {

// The scroll delta the engine's lists expect: whole notches count five,
// anything finer ten per notch, so a slow trackpad still moves them.
constexpr f32 WheelNotchScale = 5.f;
constexpr f32 WheelFineScale = 10.f;

// SDL's key codes of keys without a character and the engine's codes.
struct SKeyMapEntry {
    SDL_Keycode key;
    u32 engineCode;
};

// Looked up before any typed text is considered. Return and keypad Enter share 13, so the engine
// sees them as the same key.
constexpr SKeyMapEntry KeyTable[] = {
    {SDLK_UP, 38},       {SDLK_DOWN, 40},    {SDLK_LEFT, 37},        {SDLK_RIGHT, 39},    {SDLK_F1, 112},
    {SDLK_F2, 113},      {SDLK_F3, 114},     {SDLK_F4, 115},         {SDLK_F5, 116},      {SDLK_F6, 117},
    {SDLK_F7, 118},      {SDLK_F8, 119},     {SDLK_F9, 120},         {SDLK_F10, 121},     {SDLK_F11, 122},
    {SDLK_F12, 123},     {SDLK_F13, 124},    {SDLK_F14, 125},        {SDLK_F15, 126},     {SDLK_F16, 127},
    {SDLK_HOME, 36},     {SDLK_END, 35},     {SDLK_INSERT, 45},      {SDLK_DELETE, 46},   {SDLK_HELP, 47},
    {SDLK_SELECT, 41},   {SDLK_EXECUTE, 43}, {SDLK_PRINTSCREEN, 44}, {SDLK_PAUSE, 19},    {SDLK_SCROLLLOCK, 145},
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},      {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},
};

// Windows-1252 bytes 0x80 to 0x9F and the code points they stand for
// (0 where the byte is unassigned).
constexpr u16 Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
constexpr u32 Windows1252HighFirst = 0x80;
constexpr u32 Latin1UpperFirst = 0xA0;
constexpr u32 Latin1Last = 0xFF;

// The C library's toupper in the "C" locale: only a to z change.
u32 asciiUpper(u32 c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Keys that are reported through the modifier state instead of as ordinary keys. Only Shift and
// Control lead to engine events; the others, such as Alt or Caps Lock, send none of their own.
bool isModifierKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_MODE:
        return true;
    default:
        return false;
    }
}

// Expects the upper-case code that keyPayload stores, so a lower-case 'c' would not match.
bool isShortcutKey(u32 keyCode) { return keyCode == 'C' || keyCode == 'V' || keyCode == 'X'; }

} // namespace

CInputTranslatorSDL::CInputTranslatorSDL(CQENDeviceSDL& device) : Device(device) {
    for (const SKeyMapEntry& entry : KeyTable)
        KeyMap.insert(entry.key, entry.engineCode);
}

CInputTranslatorSDL::~CInputTranslatorSDL() { KeyMap.clear(); }

u32 CInputTranslatorSDL::mapKey(s32 keycode) const {
    const auto* node = KeyMap.find(keycode);
    // 0 means the key is not in the table, so no entry may use 0 as its engine code.
    return node ? node->getValue() : 0;
}

u8 CInputTranslatorSDL::toWindows1252(u32 codePoint) {
    // Below 0x80 and from 0xA0 to 0xFF both encodings agree, so the value passes unchanged. Other
    // code points are searched for in the table: 0x2122 is found at index 25 and gives 0x80 + 25 =
    // 0x99. A result of 0 means there is no such character, and callers skip it.
    if (codePoint < Windows1252HighFirst || (codePoint >= Latin1UpperFirst && codePoint <= Latin1Last))
        return static_cast<u8>(codePoint);
    for (u32 i = 0; i < 32; ++i) {
        if (Windows1252High[i] != 0 && Windows1252High[i] == codePoint)
            return static_cast<u8>(Windows1252HighFirst + i);
    }
    return 0;
}

// True means the event's kind belongs here, even if nothing reaches the engine, as for a mouse
// move outside the window. Window events other than enter and leave are refused, which leaves them
// to CAppDelegateSDL.
bool CInputTranslatorSDL::translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateMouseButton(event);
        return true;
    case SDL_MOUSEMOTION:
        translateMouseMotion(event);
        return true;
    case SDL_MOUSEWHEEL:
        translateMouseWheel(event);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key, event.type == SDL_KEYDOWN);
        return true;
    case SDL_TEXTINPUT:
        translateText(event.text.text);
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_ENTER || event.window.event == SDL_WINDOWEVENT_LEAVE) {
            translatePointerCrossing(event.window.event == SDL_WINDOWEVENT_ENTER);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// --- Mouse. ---

void CInputTranslatorSDL::translateMouseButton(const SDL_Event& event) {
    const SDL_MouseButtonEvent& button = event.button;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    CEventMouseInput* mouse = nullptr;
    // Any button besides left and right, including a mouse's extra ones, counts as the middle
    // button. The casts give both branches of each conditional a common type.
    if (button.button == SDL_BUTTON_LEFT)
        mouse = down ? static_cast<CEventMouseInput*>(new CEventMouseInputLeftDown(button.x, button.y))
                     : new CEventMouseInputLeftUp(button.x, button.y);
    else if (button.button == SDL_BUTTON_RIGHT)
        mouse = down ? static_cast<CEventMouseInput*>(new CEventMouseInputRightDown(button.x, button.y))
                     : new CEventMouseInputRightUp(button.x, button.y);
    else
        mouse = down ? static_cast<CEventMouseInput*>(new CEventMouseInputMiddleDown(button.x, button.y))
                     : new CEventMouseInputMiddleUp(button.x, button.y);
    deliverMouse(mouse);
}

void CInputTranslatorSDL::translateMouseMotion(const SDL_Event& event) {
    deliverMouse(new CEventMouseInputMove(event.motion.x, event.motion.y));
}

void CInputTranslatorSDL::translateMouseWheel(const SDL_Event& event) {
    const SDL_MouseWheelEvent& wheel = event.wheel;
    // A precise value of zero falls back to the whole-step count.
    f32 delta = wheel.preciseY != 0.f ? wheel.preciseY : static_cast<f32>(wheel.y);
    // A flipped device reports its scrolling with the sign reversed; negating restores the usual
    // direction.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        delta = -delta;
    const f32 value = delta >= 1.f ? delta * WheelNotchScale : delta * WheelFineScale;
    deliverMouse(new CEventMouseInputWheel(wheel.mouseX, wheel.mouseY, value));
}

void CInputTranslatorSDL::translatePointerCrossing(bool inside) {
    MouseInside = inside;
    // Enter and leave events carry no coordinates, so the last known position is used again.
    if (CCursorControlSDL* cursor = Device.getCursorControlSDL())
        cursor->updateForPointer(cursor->getPosition(), !inside);
}

void CInputTranslatorSDL::deliverMouse(CEventMouseInput* event) {
    bool overClientArea = true;
    // Full screen or without a window there is no outside, and a leave event seen earlier must not
    // go on blocking the mouse.
    if (Device.isFullscreen() || !Device.getWindow())
        MouseInside = true;
    else
        overClientArea = event->y >= 0 && MouseInside;
    // Done before routing and also for events about to be dropped: handlers find the new position
    // in the cursor, and the system arrow returns once the pointer has left.
    if (CCursorControlSDL* cursor = Device.getCursorControlSDL())
        cursor->updateForPointer(core::vector2di(event->x, event->y), !MouseInside);
    if (overClientArea)
        deliver(event);
    else
        event->releaseRef();
}

// --- Keyboard. ---

bool CInputTranslatorSDL::takeTypedText(SDL_Event& text) {
    // Looks at the front of the queue without removing anything, since the text belongs to this
    // key only if it comes next. On false, `text` may hold an unrelated event that is still
    // queued, so the caller must not use it.
    if (SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || text.type != SDL_TEXTINPUT)
        return false;
    return SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
}

CInputTranslatorSDL::SKeyPayload CInputTranslatorSDL::keyPayload(const SDL_KeyboardEvent& key, const char* text) const {
    SKeyPayload payload;
    if (const u32 mapped = mapKey(key.keysym.sym)) {
        payload.keyCode = mapped;
        return payload;
    }
    // Without a text event nothing was typed (a key held with control, or
    // an up event): the key still has its code, from the key itself.
    const bool typed = text != nullptr;
    const SDL_Keycode symbol = key.keysym.sym;
    // Without text, only printable ASCII symbols give a code; anything else becomes 0 and leaves
    // the payload at its defaults.
    const u32 c = typed ? firstCodePoint(text) : (symbol >= ' ' && symbol < 0x7F ? static_cast<u32>(symbol) : 0);
    // The period's own value, 46, is the table's code for Delete, so it needs a separate key code.
    if (c == '.') {
        payload.character = '.';
        payload.keyCode = KeyPeriod;
        return payload;
    }
    const u8 byte = toWindows1252(c);
    if (byte == 0)
        return payload;
    payload.character = typed ? byte : 0;
    // Typing "a" gives character 97 and key code 65. Releasing it without a remembered press gives
    // code 65 and character 0.
    payload.keyCode = asciiUpper(byte);
    // Copy, cut and paste with the command key reach the engine as control
    // shortcuts, like the control key's own.
    if ((key.keysym.mod & KMOD_GUI) && isShortcutKey(payload.keyCode)) {
        payload.character = 0;
        payload.shortcut = true;
    }
    return payload;
}

void CInputTranslatorSDL::translateKey(const SDL_KeyboardEvent& key, bool down) {
    if (isModifierKey(key.keysym.sym)) {
        // The key itself is not used: the modifier state after the event tells what changed.
        translateModifiers(key.keysym.mod);
        return;
    }
    SKeyPayload payload;
    if (down) {
        SDL_Event text;
        payload = keyPayload(key, takeTypedText(text) ? text.text.text : nullptr);
        // Stored by scancode, the physical key, because the symbol may differ by the time of the
        // release. An auto-repeat or a later press overwrites the entry.
        HeldKeys[key.keysym.scancode] = payload;
    } else if (auto* held = HeldKeys.find(key.keysym.scancode)) {
        // The release repeats what the press reported. If Shift+A is pressed and Shift let go
        // first, the up event still carries "A"; likewise a command shortcut keeps its control
        // flag after the command key is up.
        payload = held->getValue();
    } else {
        payload = keyPayload(key, nullptr);
    }
    const u16 mod = key.keysym.mod;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool control = payload.shortcut || (mod & KMOD_CTRL) != 0;
    const bool command = payload.shortcut || (mod & KMOD_GUI) != 0;
    if (down)
        deliver(new CEventKeyInputDown(payload.character, payload.keyCode, shift, control, command));
    else
        deliver(new CEventKeyInputUp(payload.character, payload.keyCode, shift, control, command));
}

void CInputTranslatorSDL::translateText(const char* text) {
    // Text without a key (an input method's composition): each character
    // arrives as a key press of its own.
    const core::stringw characters = fromUtf8(text);
    // A text event has no modifiers of its own, so the current state is asked for.
    const SDL_Keymod mod = SDL_GetModState();
    for (u32 i = 0; i < characters.size(); ++i) {
        const u8 byte = toWindows1252(static_cast<u32>(characters[i]));
        if (byte == 0)
            continue;
        // Only a press is sent, with no matching release. Characters without a Windows-1252 byte
        // were skipped above.
        deliver(new CEventKeyInputDown(byte,
                                       byte == '.' ? KeyPeriod : asciiUpper(byte),
                                       (mod & KMOD_SHIFT) != 0,
                                       (mod & KMOD_CTRL) != 0,
                                       (mod & KMOD_GUI) != 0));
    }
}

void CInputTranslatorSDL::translateModifiers(u16 modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0;
    const bool command = (modifiers & KMOD_GUI) != 0;
    // Compares the new state with the last one reported. With both Shift keys held, letting one go
    // leaves the Shift bit set, so no up event is sent until the second is released. `known`
    // refers to the member, so assigning to it updates the remembered state.
    const struct {
        bool now;
        bool& known;
        u32 key;
    } changes[] = {{shift, ShiftDown, KeyShift}, {control, ControlDown, KeyControl}};
    for (const auto& change : changes) {
        if (change.now == change.known)
            continue;
        // Updated before the event goes out, so the remembered state is already current while
        // handlers run.
        change.known = change.now;
        if (change.now)
            deliver(new CEventKeyInputDown(change.key, change.key, shift, control, command));
        else
            deliver(new CEventKeyInputUp(change.key, change.key, shift, control, command));
    }
}

void CInputTranslatorSDL::deliver(CEvent* event) {
    RouteEvent(&Device, ERM_TUNNEL, event);
    // Gives up the reference the event was created with, so callers must not touch the event after
    // this call.
    event->releaseRef();
}

} // namespace qen
