#pragma once

#include "core/events/EventTypes.h"

namespace qen {

// Type ids of the game's events. Every game event carries the category
// EEC_GAME and answers isOfType for EET_GAME (4096), its own id and 0; a few
// also answer one intermediate family id. Ids are listed as the libraries
// that define their classes arrive.
enum E_GAME_EVENT_TYPE : u32 {
    // The level world's events: objectives, stages, stock, workers and
    // tasks. The first shares its id with the family of all game events.
    GET_LEVEL_COMPLETED = 4096,
    GET_OBJECTIVES_CHANGED = 4097,
    GET_STAGE_PREPARED = 4098,
    GET_STAGE_STARTED = 4099,
    GET_STAGE_COMPLETED = 4100,
    GET_OBJECTIVE_GROUP_STARTED = 4101,
    GET_OBJECTIVE_GROUP_COMPLETED = 4102,
    GET_OBJECTIVE_ACTIVATED = 4103,
    GET_OBJECTIVE_COMPLETED = 4104,
    GET_OBJECTIVE_SHOWN = 4105,
    GET_PRESS_CLICK_DISMISSED = 4106,
    GET_NEXT_STAGE_REQUESTED = 4107,
    GET_RESOURCES_CHANGED = 4109,
    GET_INVENTORY_CHANGED = 4110,
    GET_WORKERS_SENT = 4112,
    GET_WORKER_ARRIVED = 4115,
    GET_DILIZHANS_LEAVE = 4116,
    GET_WORKER_LEFT = 4118,
    GET_BUILDING_COMPLETED = 4119,
    GET_ON_ROAD_MATERIALS_TAKEN = 4120,
    GET_CRAFT_NO_RECIPES = 4121,
    GET_RANDOM_RESOURCE_APPEARED = 4124,
    GET_BUILDING_REPAIRED = 4125,
    GET_FIRE_PUT_OUT = 4126,
    GET_STAGE_READY = 4127,
    GET_MAJOR_OFFICE_COMPRESSED = 4128,
    GET_PAUSE_REQUEST = 4133,
    GET_TIME_STOP_REQUEST = 4134,
    GET_OBJECTIVE_TUTORIAL_REQUEST = 4135,
    GET_LEVEL_MODIFIER_REQUEST = 4136,
    GET_BUILDING_EXISTS_QUERY = 4137,
    GET_TUTORIAL_FINISHED = 4141,
    GET_TUTORIAL_SHOW_BUTTONS = 4147,

    // The inventory strip's pointer events.
    GET_INVENTORY_ITEM_HOVER = 4142,
    GET_INVENTORY_ITEM_UNHOVER = 4143,
    GET_INVENTORY_CLICK = 4144,
    // The pointer entered or left the part of the tutorial spotlight that
    // blocks input.
    GET_HOLE_OVERLAY_ENTER = 4145,
    GET_HOLE_OVERLAY_LEAVE = 4146,

    // Family of the building requests: the level should act on one building
    // or place among the listed types and names.
    GET_BUILDING_REQUEST = 4129,
    GET_BREAK_BUILDING_REQUEST = 4130,
    GET_RESOURCES_REQUEST = 4132,
    GET_FIRE_BUILDING_REQUEST = 4140,
};

} // namespace qen
