#pragma once

#include "core/Types.h"

namespace qen {

// Category bits: every event carries one, every receiver a mask of the ones it
// wants. An event is offered to a receiver only when the two share a bit.
enum E_EVENT_CATEGORY : u32 {
    EEC_DRIVER = 1,      // video and audio driver changes
    EEC_SYSTEM_FLOW = 2, // update, render, activation
    EEC_KEYBOARD = 4,
    EEC_MOUSE = 8,
    EEC_NODE = 32,      // node, control, list, tab and scene events
    EEC_SOUND = 64,     // sound cue events
    EEC_RESERVED = 128, // wanted by every node, carried by no engine event
    EEC_GAME = 4096
};

// The one table of engine event type ids. Ids below EET_GAME belong to the
// engine, EET_GAME and up to the game. Family ids name a group of events;
// several families have no class of their own and are only accepted by
// isOfType of their members. Ids 15, 24, 25 and 74 have no engine class.
enum E_EVENT_TYPE : u32 {
    EET_ANY = 0,

    // Families.
    EET_SYSTEM_DRIVER = 1,
    EET_SYSTEM_FLOW = 2,
    EET_INPUT = 3,
    EET_KEY_INPUT = 4,
    EET_MOUSE_INPUT = 5,
    EET_NODE = 8,
    EET_SOUND = 9,

    // Driver changes, category EEC_DRIVER.
    EET_SYSTEM_DRIVER_VIDEO_REMOVING = 11,
    EET_SYSTEM_DRIVER_VIDEO_CREATED = 12,
    EET_SYSTEM_DRIVER_AUDIO_REMOVING = 13,
    EET_SYSTEM_DRIVER_AUDIO_CREATED = 14,
    EET_SYSTEM_COLOR_DEPTH = 15,

    // Frame rhythm and activation, category EEC_SYSTEM_FLOW.
    EET_SYSTEM_FLOW_UPDATE = 19,
    EET_SYSTEM_FLOW_RENDER = 20,
    EET_SYSTEM_FLOW_WINDOW_FOCUS = 22,
    EET_SYSTEM_FLOW_APPLICATION_ACTIVE = 23,
    EET_SYSTEM_FLOW_CLOSE_REQUEST = 24,
    EET_SYSTEM_FLOW_APPLICATION_CLOSE = 25,

    // Mouse, category EEC_MOUSE.
    EET_MOUSE_INPUT_MOVE = 26,
    EET_MOUSE_INPUT_LEFT_DOWN = 27,
    EET_MOUSE_INPUT_RIGHT_DOWN = 28,
    EET_MOUSE_INPUT_MIDDLE_DOWN = 29,
    EET_MOUSE_INPUT_LEFT_UP = 30,
    EET_MOUSE_INPUT_RIGHT_UP = 31,
    EET_MOUSE_INPUT_MIDDLE_UP = 32,
    EET_MOUSE_INPUT_WHEEL = 36,

    // Keyboard, category EEC_KEYBOARD.
    EET_KEY_INPUT_DOWN = 37,
    EET_KEY_INPUT_UP = 38,

    // Nodes, controls, lists, tabs and scenes, category EEC_NODE.
    EET_NODE_ATTACHED_TO_SCENE = 42,
    EET_NODE_TEMPLATES_CHANGED = 43,
    EET_NODE_LOCALE_CHANGED = 44,
    EET_SCENE_NAVIGATION = 45,
    EET_SCENE_NAVIGATION_END = 46,
    EET_SCENE_NAVIGATION_START = 47,
    EET_SCENE_MESSAGE_BOX_RESULT = 48,
    EET_TAB_SWITCH = 49,
    EET_TAB_SWITCH_END = 50,
    EET_TAB_SWITCH_START = 51,
    EET_CONTROL_PRESS_GAINED = 52,
    EET_CONTROL_PRESSED = 53,
    EET_CONTROL_PRESS_LOST = 54,
    EET_CONTROL_RELEASED = 55,
    EET_CONTROL_HOVER_GAINED = 56,
    EET_CONTROL_HOVER_IN = 57,
    EET_CONTROL_HOVER_MOVED = 58,
    EET_CONTROL_HOVER_OUT = 59,
    EET_CONTROL_FOCUS_GAINED = 60,
    EET_CONTROL_FOCUS_IN = 61,
    EET_CONTROL_FOCUS_MOVED = 62,
    EET_CONTROL_FOCUS_OUT = 63,
    EET_CONTROL_CLICK_START = 64,
    EET_CONTROL_CLICK_STARTED = 65,
    EET_CONTROL_CLICK_DONE = 66,
    EET_CONTROL_CLICKED = 67,
    EET_CONTROL_VALUE_CHANGED = 68,
    EET_LIST_SELECTION_CHANGED = 69,
    EET_LIST_ITEM_CLICKED = 70,
    EET_LIST_ITEM_CHECKED = 71,
    EET_LIST_ITEM_HOVER_IN = 72,
    EET_LIST_ITEM_HOVER_OUT = 73,
    EET_NODE_FORWARDED_STATE = 74,
    EET_ANIMATOR_FINISHED = 75,
    EET_NODE_STATE_STARTED = 76,
    EET_NODE_STATE_ENDED = 77,
    EET_NODE_CHILD_STATE_SET = 78,
    EET_NODE_CHILD_STATE_FINISHED = 80,
    EET_NODE_STATE_SET = 82,
    EET_NODE_STATE_FINISHED = 84,

    // Sound, category EEC_SOUND.
    EET_SOUND_CUE_FINISHED = 88,

    // The game's event base class; every game event id is at least this.
    EET_GAME = 4096
};

} // namespace qen
