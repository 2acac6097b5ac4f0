#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/events/CEvent.h"
#include "core/events/RouteEvent.h"
#include "game/app/GResourceAmounts.h"
#include "game/app/events/GameEventTypes.h"

namespace qen {

class BaseNode;
class GBuildingConfiguration;
class GBuildingNode;
class GObjectNode;
class GObjectiveBase;
class GOnRoadLocationNode;
class GRandomEventList;
class GWorkerNode;

// How the sender of a game event delivers it.
enum E_GAME_EVENT_DELIVERY : u32 {
    // RouteEvent at once, with the class's route mode.
    EGD_AT_ONCE = 0,
    // Placed in the scene manager's posted-event queue (to the sender's
    // parent for ERM_BUBBLE, to its children for ERM_TUNNEL) and delivered
    // at the manager's next tick.
    EGD_QUEUED = 1,
    // Handed straight to the receiver's event handling, never routed or
    // queued, because the sender reads an answer out of it afterwards.
    EGD_HANDED = 2,
};

// The events of the level world. Each carries the category EEC_GAME, answers
// isOfType for its own id, EET_GAME and 0, and owns the arrays, maps and
// strings of its payload; node, configuration and objective pointers are
// not owned and stay valid for the delivery. Receivers dispatch by the exact
// id (every game event answers EET_GAME). Delivery and RouteMode give how
// the usual sender delivers the class (deliverGameEvent).
#define QEN_GAME_EVENT(Class, typeId, delivery, mode)                                                                  \
    QEN_EVENT_REFLECTION(typeId, EET_GAME)                                                                             \
    static constexpr u32 Delivery = delivery;                                                                          \
    static constexpr u32 RouteMode = mode;

// Sent by the level objective when every stage is completed. Its id is the
// family id itself, so it answers only EET_GAME and 0.
class GEventLevelCompleted : public CEvent {
    QEN_EVENT_REFLECTION(GET_LEVEL_COMPLETED)
    static constexpr u32 Delivery = EGD_AT_ONCE;
    static constexpr u32 RouteMode = ERM_BUBBLE;

    GEventLevelCompleted() : CEvent(EEC_GAME) {}

    s32 Result = 1;
};

// An objectives group finished one update pass while active.
class GEventObjectivesChanged : public CEvent {
    QEN_GAME_EVENT(GEventObjectivesChanged, GET_OBJECTIVES_CHANGED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectivesChanged() : CEvent(EEC_GAME) {}
};

// A stage was activated: the level chooses its places and office.
class GEventStagePrepared : public CEvent {
    QEN_GAME_EVENT(GEventStagePrepared, GET_STAGE_PREPARED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventStagePrepared() : CEvent(EEC_GAME) {}

    SNameId StageName;
    SNameId BuildingsGroup;
    bool FirstStage = false;
    bool ExpandingMajorOffice = false;
    bool CompressMajorOffice = false;
    // The on-road locations that play PreStartState before the stage starts.
    core::array<SNameId> PreStartLocations;
    SNameId PreStartState;
};

// The state named by the stage ended on the level's "Scene" node.
class GEventStageStarted : public CEvent {
    QEN_GAME_EVENT(GEventStageStarted, GET_STAGE_STARTED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventStageStarted() : CEvent(EEC_GAME) {}

    SNameId StageName;
    // The stage's starting amounts; owned by the stage.
    const GResourceAmounts* InitResources = nullptr;
    s32 StageIndex = -1;
    s32 TimeLimitMs = 0;
    bool WithoutTime = false;
    SNameId CraftGnome;
    core::array<SNameId> NotUpgradePlaces;
};

class GEventStageCompleted : public CEvent {
    QEN_GAME_EVENT(GEventStageCompleted, GET_STAGE_COMPLETED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventStageCompleted() : CEvent(EEC_GAME) {}

    SNameId StageName;
    s32 StageIndex = -1;
    s32 TimeLimitMs = 0;
};

// An objectives group was activated, before its objectives are.
class GEventObjectiveGroupStarted : public CEvent {
    QEN_GAME_EVENT(GEventObjectiveGroupStarted, GET_OBJECTIVE_GROUP_STARTED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectiveGroupStarted() : CEvent(EEC_GAME) {}

    SNameId GroupName;
    s32 GroupIndex = -1;
    core::stringw ObjectsToHide;
    core::stringw AppearGroup;
    core::stringw TutorialFile;
    // Owned by the group.
    GRandomEventList* RandomEvents = nullptr;
    core::stringw CollectedItems;
    bool LockHideCraftOnTimer = false;
    bool StageCompleteTutorialGroup = false;
};

class GEventObjectiveGroupCompleted : public CEvent {
    QEN_GAME_EVENT(GEventObjectiveGroupCompleted, GET_OBJECTIVE_GROUP_COMPLETED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectiveGroupCompleted() : CEvent(EEC_GAME) {}

    SNameId GroupName;
    bool StageCompleteTutorialGroup = false;
};

class GEventObjectiveActivated : public CEvent {
    QEN_GAME_EVENT(GEventObjectiveActivated, GET_OBJECTIVE_ACTIVATED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectiveActivated() : CEvent(EEC_GAME) {}

    GObjectiveBase* Objective = nullptr;
    SNameId ObjectiveName;
};

class GEventObjectiveCompleted : public CEvent {
    QEN_GAME_EVENT(GEventObjectiveCompleted, GET_OBJECTIVE_COMPLETED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectiveCompleted() : CEvent(EEC_GAME) {}

    GObjectiveBase* Objective = nullptr;
    SNameId ObjectiveName;
    core::stringw ObjectsToHide;
    core::stringw AppearGroup;
    core::stringw CompleteTutorial;
    core::stringw CollectedItems;
    bool LockHideCraftOnTimer = false;
    // A ';' list of on-road location names.
    core::stringc OnRoadsForBuiltState;
    bool BuiltToHistory = false;
};

class GEventObjectiveShown : public CEvent {
    QEN_GAME_EVENT(GEventObjectiveShown, GET_OBJECTIVE_SHOWN, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectiveShown() : CEvent(EEC_GAME) {}

    GObjectiveBase* Objective = nullptr;
    SNameId ObjectiveName;
};

// Routed into the gameplay scene so that it reaches the level below it.
class GEventPressClickDismissed : public CEvent {
    QEN_GAME_EVENT(GEventPressClickDismissed, GET_PRESS_CLICK_DISMISSED, EGD_AT_ONCE, ERM_TUNNEL)
    GEventPressClickDismissed() : CEvent(EEC_GAME) {}
};

// The level, then its children: resting workers set out home.
class GEventNextStageRequested : public CEvent {
    QEN_GAME_EVENT(GEventNextStageRequested, GET_NEXT_STAGE_REQUESTED, EGD_AT_ONCE, ERM_TUNNEL)
    GEventNextStageRequested() : CEvent(EEC_GAME) {}
};

// The level's refresh queues it both to its parent (ERM_BUBBLE) and to its
// children (ERM_TUNNEL); other senders route it at once to the level.
class GEventResourcesChanged : public CEvent {
    QEN_GAME_EVENT(GEventResourcesChanged, GET_RESOURCES_CHANGED, EGD_QUEUED, ERM_BUBBLE)
    GEventResourcesChanged() : CEvent(EEC_GAME) {}
};

// The amounts of one stock change: added amounts, spent amounts as positive
// numbers, or one signed delta.
class GEventInventoryChanged : public CEvent {
    QEN_GAME_EVENT(GEventInventoryChanged, GET_INVENTORY_CHANGED, EGD_QUEUED, ERM_BUBBLE)
    GEventInventoryChanged() : CEvent(EEC_GAME) {}

    GResourceAmounts Amounts;
};

// The pointer came over an inventory slot that shows an item.
class GEventInventoryItemHover : public CEvent {
    QEN_GAME_EVENT(GEventInventoryItemHover, GET_INVENTORY_ITEM_HOVER, EGD_QUEUED, ERM_BUBBLE)
    explicit GEventInventoryItemHover(BaseNode* slot = nullptr, SNameId item = SNameId())
        : CEvent(EEC_GAME), Slot(slot), Item(item) {}

    BaseNode* Slot = nullptr;
    SNameId Item;
};

// The pointer left a control of the inventory, slot or not.
class GEventInventoryItemUnhover : public CEvent {
    QEN_GAME_EVENT(GEventInventoryItemUnhover, GET_INVENTORY_ITEM_UNHOVER, EGD_QUEUED, ERM_BUBBLE)
    GEventInventoryItemUnhover() : CEvent(EEC_GAME) {}
};

// A control of the inventory was clicked.
class GEventInventoryClick : public CEvent {
    QEN_GAME_EVENT(GEventInventoryClick, GET_INVENTORY_CLICK, EGD_QUEUED, ERM_BUBBLE)
    GEventInventoryClick() : CEvent(EEC_GAME) {}
};

class GEventWorkersSent : public CEvent {
    QEN_GAME_EVENT(GEventWorkersSent, GET_WORKERS_SENT, EGD_QUEUED, ERM_BUBBLE)
    GEventWorkersSent() : CEvent(EEC_GAME) {}

    SNameId WorkerTemplate;
};

class GEventWorkerArrived : public CEvent {
    QEN_GAME_EVENT(GEventWorkerArrived, GET_WORKER_ARRIVED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventWorkerArrived() : CEvent(EEC_GAME) {}

    GBuildingNode* Building = nullptr;
    GWorkerNode* Worker = nullptr;
};

// The stagecoach ends its visit.
class GEventDilizhansLeave : public CEvent {
    QEN_GAME_EVENT(GEventDilizhansLeave, GET_DILIZHANS_LEAVE, EGD_AT_ONCE, ERM_TUNNEL)
    GEventDilizhansLeave() : CEvent(EEC_GAME) {}
};

class GEventWorkerLeft : public CEvent {
    QEN_GAME_EVENT(GEventWorkerLeft, GET_WORKER_LEFT, EGD_AT_ONCE, ERM_BUBBLE)
    GEventWorkerLeft() : CEvent(EEC_GAME) {}

    GBuildingNode* Building = nullptr;
    GWorkerNode* Worker = nullptr;
};

class GEventBuildingCompleted : public CEvent {
    QEN_GAME_EVENT(GEventBuildingCompleted, GET_BUILDING_COMPLETED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventBuildingCompleted() : CEvent(EEC_GAME) {}

    GBuildingNode* Building = nullptr;
    // The same building as the level world knows it.
    GObjectNode* Place = nullptr;
    // The building's new configuration.
    const GBuildingConfiguration* Configuration = nullptr;
};

class GEventOnRoadMaterialsTaken : public CEvent {
    QEN_GAME_EVENT(GEventOnRoadMaterialsTaken, GET_ON_ROAD_MATERIALS_TAKEN, EGD_AT_ONCE, ERM_BUBBLE)
    GEventOnRoadMaterialsTaken() : CEvent(EEC_GAME) {}

    GOnRoadLocationNode* Location = nullptr;
    // The same location as the level world knows it.
    GObjectNode* Place = nullptr;
    const GBuildingConfiguration* Configuration = nullptr;
    // A copy of the location's reported resources.
    GResourceAmounts Resources;
};

class GEventRandomResourceAppeared : public CEvent {
    QEN_GAME_EVENT(GEventRandomResourceAppeared, GET_RANDOM_RESOURCE_APPEARED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventRandomResourceAppeared() : CEvent(EEC_GAME) {}

    GBuildingNode* Building = nullptr;
    // The Name of the spawned pickup's configuration.
    SNameId PickupName;
};

class GEventBuildingRepaired : public CEvent {
    QEN_GAME_EVENT(GEventBuildingRepaired, GET_BUILDING_REPAIRED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventBuildingRepaired() : CEvent(EEC_GAME) {}

    GBuildingNode* Building = nullptr;
    GObjectNode* Place = nullptr;
};

// The fire is out; the building is now broken.
class GEventFirePutOut : public CEvent {
    QEN_GAME_EVENT(GEventFirePutOut, GET_FIRE_PUT_OUT, EGD_AT_ONCE, ERM_BUBBLE)
    GEventFirePutOut() : CEvent(EEC_GAME) {}

    GBuildingNode* Building = nullptr;
    GObjectNode* Place = nullptr;
};

class GEventStageReady : public CEvent {
    QEN_GAME_EVENT(GEventStageReady, GET_STAGE_READY, EGD_AT_ONCE, ERM_BUBBLE)
    GEventStageReady() : CEvent(EEC_GAME) {}
};

class GEventMajorOfficeCompressed : public CEvent {
    QEN_GAME_EVENT(GEventMajorOfficeCompressed, GET_MAJOR_OFFICE_COMPRESSED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventMajorOfficeCompressed() : CEvent(EEC_GAME) {}
};

// A window over the level opens (true) or closes (false): the level should
// pause while it is open.
class GEventPauseRequest : public CEvent {
    QEN_GAME_EVENT(GEventPauseRequest, GET_PAUSE_REQUEST, EGD_AT_ONCE, ERM_BUBBLE)
    GEventPauseRequest() : CEvent(EEC_GAME) {}

    bool Pause = false;
};

// The craft window was asked to open while every recipe of the stage is
// crafted already; it stays closed.
class GEventCraftNoRecipes : public CEvent {
    QEN_GAME_EVENT(GEventCraftNoRecipes, GET_CRAFT_NO_RECIPES, EGD_AT_ONCE, ERM_BUBBLE)
    GEventCraftNoRecipes() : CEvent(EEC_GAME) {}
};

class GEventTimeStopRequest : public CEvent {
    QEN_GAME_EVENT(GEventTimeStopRequest, GET_TIME_STOP_REQUEST, EGD_AT_ONCE, ERM_BUBBLE)
    GEventTimeStopRequest() : CEvent(EEC_GAME) {}

    bool Stop = false;
};

class GEventObjectiveTutorialRequest : public CEvent {
    QEN_GAME_EVENT(GEventObjectiveTutorialRequest, GET_OBJECTIVE_TUTORIAL_REQUEST, EGD_AT_ONCE, ERM_BUBBLE)
    GEventObjectiveTutorialRequest() : CEvent(EEC_GAME) {}

    core::stringw TutorialFile;
};

class GEventLevelModifierRequest : public CEvent {
    QEN_GAME_EVENT(GEventLevelModifierRequest, GET_LEVEL_MODIFIER_REQUEST, EGD_AT_ONCE, ERM_BUBBLE)
    GEventLevelModifierRequest() : CEvent(EEC_GAME) {}

    f32 Value = 0.f;
    SNameId Modifier;
};

// Asks whether a building of one of the types or names exists; the receiver
// sets Answer and the sender reads it right after the handling.
class GEventBuildingExistsQuery : public CEvent {
    QEN_GAME_EVENT(GEventBuildingExistsQuery, GET_BUILDING_EXISTS_QUERY, EGD_HANDED, ERM_DIRECT)
    GEventBuildingExistsQuery() : CEvent(EEC_GAME) {}

    core::array<SNameId> BuildingTypes;
    core::array<SNameId> PlaceNames;
    bool Answer = false;
};

// Routed to the level twice: ERM_BUBBLE, then ERM_CHILDREN_FIRST.
class GEventTutorialFinished : public CEvent {
    QEN_GAME_EVENT(GEventTutorialFinished, GET_TUTORIAL_FINISHED, EGD_AT_ONCE, ERM_BUBBLE)
    GEventTutorialFinished() : CEvent(EEC_GAME) {}
};

class GEventTutorialShowButtons : public CEvent {
    QEN_GAME_EVENT(GEventTutorialShowButtons, GET_TUTORIAL_SHOW_BUTTONS, EGD_AT_ONCE, ERM_DIRECT)
    GEventTutorialShowButtons() : CEvent(EEC_GAME) {}

    bool Show = false;
};

#undef QEN_GAME_EVENT

// Delivers a game event the way its class is delivered and drops the
// sender's reference: at once to `node` (RouteEvent with the class's mode),
// queued from `node` to its parent (ERM_BUBBLE) or its children (ERM_TUNNEL),
// or handed to node's handling. Answers whether a receiver handled it (false
// for a queued event). Null arguments deliver nothing; the event is still
// released.
bool deliverGameEvent(BaseNode* node, CEvent* event, u32 delivery, u32 mode);

template <class E>
bool deliverGameEvent(BaseNode* node, E* event) {
    return deliverGameEvent(node, event, E::Delivery, E::RouteMode);
}

} // namespace qen
