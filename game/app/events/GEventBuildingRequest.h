#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/events/CEvent.h"
#include "game/app/GConfigText.h"
#include "game/app/events/GameEventTypes.h"

namespace qen {

// The requests random events (and level actions) send to the level: act on
// a random building or place whose type is one of BuildingTypes and whose
// name is one of PlaceNames (an empty list does not restrict). The event owns
// copies of its lists; the sender routes it at once and releases it.
class GEventBuildingRequest : public CEvent {
    QEN_EVENT_REFLECTION(GET_BUILDING_REQUEST, EET_GAME)

    GEventBuildingRequest() : CEvent(EEC_GAME) {}

    core::array<SNameId> BuildingTypes;
    core::array<SNameId> PlaceNames;
    // Sent by a one-time random event.
    bool OneTime = false;
};

// Break a matching building.
class GEventBreakBuildingRequest : public GEventBuildingRequest {
    QEN_EVENT_REFLECTION(GET_BREAK_BUILDING_REQUEST, GET_BUILDING_REQUEST, EET_GAME)

    GEventBreakBuildingRequest() = default;
};

// Set a matching building on fire.
class GEventFireBuildingRequest : public GEventBuildingRequest {
    QEN_EVENT_REFLECTION(GET_FIRE_BUILDING_REQUEST, GET_BUILDING_REQUEST, EET_GAME)

    GEventFireBuildingRequest() = default;
};

// Resource name id to the range of the amount to put on a pile.
using GResourceRanges = core::map<SNameId, SIntRange>;

// Put a resource pile made from Template on a matching on-road place: an
// amount drawn from each range, waiting to be picked up for a time drawn
// from WaitTimeRange.
class GEventResourcesRequest : public GEventBuildingRequest {
    QEN_EVENT_REFLECTION(GET_RESOURCES_REQUEST, GET_BUILDING_REQUEST, EET_GAME)

    GEventResourcesRequest(SNameId pileTemplate, const GResourceRanges& resources, const SFloatRange& waitTimeRange)
        : Template(pileTemplate), Resources(resources), WaitTimeRange(waitTimeRange) {}

    SNameId Template;
    GResourceRanges Resources;
    SFloatRange WaitTimeRange;
};

} // namespace qen
