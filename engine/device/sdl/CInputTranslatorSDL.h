#pragma once

#include "core/Types.h"
#include "core/containers/Map.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace qen {

class CEvent;
class CEventMouseInput;
class CQENDeviceSDL;

// Turns SDL's mouse, wheel, keyboard and text events into the engine's input
// events (engine key codes numbered like the Windows virtual keys, typed
// characters in Windows-1252) and routes each to the device, which hands it
// to its receivers. Keeps the cursor control told where the pointer is, and
// remembers what it cannot read from a single event: whether shift and
// control are down, whether the pointer is inside the window, and what each
// held key's down event carried, so its up event carries the same.
//
// A key press reaches SDL as a key event followed by a text event with the
// typed character; the two are taken together as one system event, so the
// engine sees one key-down with both. Owned by the device; main thread only.
class CInputTranslatorSDL {
public:
    // Engine key codes of keys that have no character of their own.
    static constexpr u32 KeyShift = 16;
    static constexpr u32 KeyControl = 17;
    static constexpr u32 KeyPeriod = 190;

    explicit CInputTranslatorSDL(CQENDeviceSDL& device);
    ~CInputTranslatorSDL();

    CInputTranslatorSDL(const CInputTranslatorSDL&) = delete;
    CInputTranslatorSDL& operator=(const CInputTranslatorSDL&) = delete;

    // Translates and delivers the event when it is input; false for any
    // other kind, which is left to the caller.
    bool translate(const SDL_Event& event);

    // The engine key code of a key without a character, 0 for other keys.
    u32 mapKey(s32 keycode) const;
    // The Windows-1252 byte of a code point, 0 when it has none.
    static u8 toWindows1252(u32 codePoint);

    bool isMouseInside() const { return MouseInside; }
    bool isShiftDown() const { return ShiftDown; }
    bool isControlDown() const { return ControlDown; }

private:
    // What a key-down event carried, for the matching key-up.
    struct SKeyPayload {
        u32 character = 0;
        u32 keyCode = 0;
        // Copy, cut or paste with the command key: sent as a control shortcut.
        bool shortcut = false;
    };

    void translateMouseButton(const SDL_Event& event);
    void translateMouseMotion(const SDL_Event& event);
    void translateMouseWheel(const SDL_Event& event);
    void translatePointerCrossing(bool inside);
    // Positions the event, tells the cursor control and delivers the event
    // when the pointer is over the client area. Takes over its reference.
    void deliverMouse(CEventMouseInput* event);

    void translateKey(const SDL_KeyboardEvent& key, bool down);
    void translateText(const char* text);
    // Shift and control presses and releases, sent as keys of their own.
    void translateModifiers(u16 modifiers);
    // The character and key code of a key event with the text typed with
    // it (null when none).
    SKeyPayload keyPayload(const SDL_KeyboardEvent& key, const char* text) const;
    // The text event queued right behind a key-down, taken out of the
    // queue; false when the next event is something else.
    static bool takeTypedText(SDL_Event& text);

    // Routes the event to the device and drops the reference it was made with.
    void deliver(CEvent* event);

    CQENDeviceSDL& Device;
    core::map<s32, u32> KeyMap;
    core::map<s32, SKeyPayload> HeldKeys;
    bool ShiftDown = false;
    bool ControlDown = false;
    bool MouseInside = true;
};

} // namespace qen
