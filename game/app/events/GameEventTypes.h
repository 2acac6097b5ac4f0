#pragma once

#include "core/events/EventTypes.h"

namespace qen {

// Type ids of the game's events. Every game event carries the category
// EEC_GAME and answers isOfType for EET_GAME (4096), its own id and 0; a few
// also answer one intermediate family id. Ids are listed as the libraries
// that define their classes arrive.
enum E_GAME_EVENT_TYPE : u32 {
    // Family of the building requests: the level should act on one building
    // or place among the listed types and names.
    GET_BUILDING_REQUEST = 4129,
    GET_BREAK_BUILDING_REQUEST = 4130,
    GET_RESOURCES_REQUEST = 4132,
    GET_FIRE_BUILDING_REQUEST = 4140,
};

} // namespace qen
