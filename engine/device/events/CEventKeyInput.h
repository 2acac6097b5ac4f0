#pragma once

#include "device/events/CEventInput.h"

namespace qen {

// Family of keyboard events (category EEC_KEYBOARD) and their shared payload.
// Shift and control send events of their own as well as setting the flags.
class CEventKeyInput : public CEventInput {
public:
    static constexpr u32 StaticTypeId = EET_KEY_INPUT;

    // Public so that the member classes can inherit it; the family itself
    // stays abstract.
    CEventKeyInput(u32 typedCharacter, u32 engineKeyCode, bool shiftDown, bool controlDown, bool commandDown = false)
        : CEventInput(EEC_KEYBOARD), character(typedCharacter), keyCode(engineKeyCode), shift(shiftDown),
          control(controlDown), command(commandDown) {}

    // The typed character in Windows-1252; 0 for function and special keys.
    u32 character;
    // The engine key code, numbered like the Windows virtual keys
    // (16 shift, 17 control, 190 '.', upper-case characters for letters).
    u32 keyCode;
    bool shift;
    bool control;
    bool command;
    // Kept for the payload's layout; the device always leaves it false.
    bool reserved = false;
};

class CEventKeyInputDown : public CEventKeyInput {
    QEN_EVENT_REFLECTION(EET_KEY_INPUT_DOWN, EET_INPUT, EET_KEY_INPUT)
    using CEventKeyInput::CEventKeyInput;
};

class CEventKeyInputUp : public CEventKeyInput {
    QEN_EVENT_REFLECTION(EET_KEY_INPUT_UP, EET_INPUT, EET_KEY_INPUT)
    using CEventKeyInput::CEventKeyInput;
};

} // namespace qen
