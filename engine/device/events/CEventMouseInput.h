#pragma once

#include "device/events/CEventInput.h"

namespace qen {

// Family of mouse events (category EEC_MOUSE) and their shared payload.
// Positions are window pixels, y growing downwards from the top of the
// client area.
class CEventMouseInput : public CEventInput {
public:
    static constexpr u32 StaticTypeId = EET_MOUSE_INPUT;

    // Public so that the member classes can inherit it; the family itself
    // stays abstract.
    CEventMouseInput(s32 mouseX, s32 mouseY, f32 wheelDelta = 0.f)
        : CEventInput(EEC_MOUSE), x(mouseX), y(mouseY), wheel(wheelDelta) {}

    s32 x;
    s32 y;
    // Kept for the payload's layout; the device always leaves it 0.
    u32 reserved = 0;
    // The scaled scroll delta of a wheel event, 0 for every other class.
    f32 wheel;
};

// The pointer moved, or was dragged with any button.
class CEventMouseInputMove : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_MOVE, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

class CEventMouseInputLeftDown : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_LEFT_DOWN, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

class CEventMouseInputRightDown : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_RIGHT_DOWN, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

// Any button other than left and right was pressed.
class CEventMouseInputMiddleDown : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_MIDDLE_DOWN, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

class CEventMouseInputLeftUp : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_LEFT_UP, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

class CEventMouseInputRightUp : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_RIGHT_UP, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

// Any button other than left and right was released.
class CEventMouseInputMiddleUp : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_MIDDLE_UP, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

// The scroll wheel turned; `wheel` holds the scaled delta.
class CEventMouseInputWheel : public CEventMouseInput {
    QEN_EVENT_REFLECTION(EET_MOUSE_INPUT_WHEEL, EET_INPUT, EET_MOUSE_INPUT)
    using CEventMouseInput::CEventMouseInput;
};

} // namespace qen
