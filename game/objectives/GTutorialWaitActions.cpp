/*
 * Implements the conditions a tutorial hint waits for, such as clicks, hovers, building events,
 * finished objective groups or elapsed time. readXml() loads the filters, and onEvent() sends an
 * event through the class's static map to a typed handler, which compares it with those filters
 * and records the result for isDone(). A handler's return value decides what happens to the event:
 * true marks it handled and keeps a click from the game, false lets it pass on. The timed wait and
 * the wait for an existing building also make progress in update(), without any event.
 */
#include "game/objectives/GTutorialWaitActions.h"

#include "controls/ListNode.h"
#include "controls/events/CEventList.h"
#include "core/events/EventMap.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"
#include "game/buildings/GBuildingNode.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GTutorialScript.h"
#include "scene/events/CEventControl.h"

namespace qen {

namespace {

// An empty list contains nothing here, whereas admits() lets it match everything. The control
// waits call this directly, so a wait without Controls is not completed by clicking or hovering
// arbitrary controls.
bool contains(const core::array<SNameId>& names, SNameId name) {
    for (SNameId each : names)
        if (each == name)
            return true;
    return false;
}

// An empty list admits every name.
bool admits(const core::array<SNameId>& names, SNameId name) { return names.empty() || contains(names, name); }

// A building node starts with an unnamed configuration until the level
// gives it one of the buildings configuration.
bool isConfigured(const GBuildingConfiguration* configuration) {
    return configuration && !configuration->Name.isEmpty();
}

// A missing node yields the default name, which a filled Places list rejects unless it holds that
// same name.
SNameId nameOf(const BaseNode* node) { return node ? node->getName() : SNameId(); }

// The integer of a text, or `fallback` for an empty one.
s32 intAttributeOr(const IXMLReader& reader, const wchar_t* name, s32 fallback) {
    // The fallback covers empty text only; any other text goes to the integer conversion, so a
    // written 0 stays 0 and does not become the fallback.
    const core::stringw& text = attributeText(reader, name);
    return text.empty() ? fallback : core::toInt(text);
}

// A list index from a number of the text, cut toward zero and kept in range.
s32 indexOf(f32 number) {
    // Converting a float outside the integer range is undefined in C++, so such values are clamped
    // first. 2147483520 is the largest f32 below 2 to the 31st. NaN fails both comparisons and
    // ends as the smallest integer. Inside the range 2.9 gives 2 and -1.7 gives -1.
    if (!(number > -2147483520.f && number < 2147483520.f))
        return number > 0.f ? 2147483647 : -2147483647 - 1;
    return static_cast<s32>(number);
}

} // namespace

// --- GTimedAction, GMouseClickAction ------------------------------------

void GTimedAction::update(s32 elapsedMs) {
    // Stops counting once the time is up, so the value cannot keep falling toward overflow. The
    // last step may go below zero: 1000 ms with steps of 300 runs 700, 400, 100, -200, and
    // isDone() accepts any value of zero or less.
    if (RemainingMs > 0)
        RemainingMs -= elapsedMs;
}

void GTimedAction::readXml(IXMLReader& reader) { RemainingMs = attributeInt(reader, L"Time"); }

bool GMouseClickAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GMouseClickAction::getEventMap() {
    // Built on the first call and shared by all instances. The event types are spelled out in
    // these rows because onClicked takes a plain CEvent and so names no type of its own.
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GMouseClickAction::onClicked>(EET_CONTROL_CLICKED),
                                  EventMap::row<&GMouseClickAction::onClicked>(EET_LIST_ITEM_CLICKED),
                              });
    return map;
}

bool GMouseClickAction::onClicked(CEvent* event) {
    (void)event;
    Done = true;
    return true;
}

// --- Building waits -----------------------------------------------------

void GBuildingWaitAction::readXml(IXMLReader& reader) {
    Buildings = tutorialNameList(reader, L"Buildings");
    Places = tutorialNameList(reader, L"Places");
}

bool GBuildingWaitAction::matches(const GBuildingNode* building) const {
    // The building node serves twice: its configuration is checked against Buildings and its own
    // node name against Places.
    return building && matches(building->getConfiguration(), building);
}

bool GBuildingWaitAction::matches(const GBuildingConfiguration* configuration, const BaseNode* place) const {
    // The configuration test must come first, since it guards the access to Name against null.
    // Both filters have to agree: with Buildings holding one name and Places empty, that building
    // matches at any place.
    return isConfigured(configuration) && admits(Buildings, configuration->Name) && admits(Places, nameOf(place));
}

bool GBuildingPressAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GBuildingPressAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GBuildingPressAction::onControlClicked>(),
                                  EventMap::row<&GBuildingPressAction::onListItemClicked>(),
                              });
    return map;
}

bool GBuildingPressAction::onControlClicked(CEventControlClicked* event) {
    // A control that is not a building arrives here as a null building, which matches() rejects,
    // so clicks on ordinary buttons are blocked too.
    if (!matches(nodeCast<GBuildingNode>(event->control)))
        return true;
    Done = true;
    return false;
}

bool GBuildingPressAction::onListItemClicked(CEventListItemClicked* event) {
    (void)event;
    // A list item is never a building, so this click cannot complete the wait and is held back.
    return true;
}

bool GWorkerArrivedAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GWorkerArrivedAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&GWorkerArrivedAction::onWorkerArrived>()});
    return map;
}

bool GWorkerArrivedAction::onWorkerArrived(GEventWorkerArrived* event) {
    // Done latches: once it is true, a later event for some other building cannot clear it, and
    // the match is not even evaluated. The other handlers written in this form rely on the same
    // rule.
    Done = Done || matches(event->Building);
    return false;
}

bool GWorkerLeavedAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GWorkerLeavedAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&GWorkerLeavedAction::onWorkerLeft>()});
    return map;
}

bool GWorkerLeavedAction::onWorkerLeft(GEventWorkerLeft* event) {
    Done = Done || matches(event->Building);
    return false;
}

bool GBuildingCompletedAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

void GBuildingCompletedAction::readXml(IXMLReader& reader) {
    // The base call fills Buildings and Places. Without it both lists would stay empty and admit
    // every configured building.
    GBuildingWaitAction::readXml(reader);
    WaitBuilt = attributeIs(reader, L"WaitBuilt", L"true");
}

const EventMap& GBuildingCompletedAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GBuildingCompletedAction::onBuildingCompleted>(),
                                  EventMap::row<&GBuildingCompletedAction::onOnRoadMaterialsTaken>(),
                                  EventMap::row<&GBuildingCompletedAction::onBuildingRepaired>(),
                                  EventMap::row<&GBuildingCompletedAction::onFirePutOut>(),
                                  EventMap::row<&GBuildingCompletedAction::onControlClicked>(),
                              });
    return map;
}

bool GBuildingCompletedAction::onBuildingCompleted(GEventBuildingCompleted* event) {
    return complete(matches(event->Building));
}

bool GBuildingCompletedAction::onOnRoadMaterialsTaken(GEventOnRoadMaterialsTaken* event) {
    // The event names the location's configuration; its node is not a
    // class this library knows, so a Places list admits no on-road object.
    return complete(event->Location && Places.empty() && matches(event->Configuration, nullptr));
}

bool GBuildingCompletedAction::onBuildingRepaired(GEventBuildingRepaired* event) {
    return complete(matches(event->Building));
}

bool GBuildingCompletedAction::onFirePutOut(GEventFirePutOut* event) { return complete(matches(event->Building)); }

bool GBuildingCompletedAction::onControlClicked(CEventControlClicked* event) {
    (void)event;
    // Blocks clicks only while WaitBuilt is set; complete() clears the flag, so clicks pass again
    // after the awaited building event.
    return WaitBuilt;
}

// Shared ending of the building handlers. An unmatched event changes nothing, and the answer is
// false in both cases, so other receivers still get the event.
bool GBuildingCompletedAction::complete(bool matched) {
    if (matched) {
        Done = true;
        WaitBuilt = false;
    }
    return false;
}

bool GBuildingCompletedOrExistAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GBuildingCompletedOrExistAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {EventMap::row<&GBuildingCompletedOrExistAction::onBuildingCompleted>()});
    return map;
}

bool GBuildingCompletedOrExistAction::onBuildingCompleted(GEventBuildingCompleted* event) {
    Done = Done || matches(event->Building);
    return false;
}

void GBuildingCompletedOrExistAction::update(s32 elapsedMs) {
    (void)elapsedMs;
    // Without a target there is nobody to ask, and only a completion event can end the wait. The
    // pointer is plain and holds no reference, so the target must stay alive for as long as
    // updates run.
    if (!Target)
        return;
    // Asks on each update whether a fitting building already stands, which covers one finished
    // before this wait began and whose completion event was therefore missed. The filters travel
    // with the query, so the receiver does the matching.
    auto* query = new GEventBuildingExistsQuery();
    query->BuildingTypes = Buildings;
    query->PlaceNames = Places;
    Target->onEvent(query);
    // The answer is read as soon as onEvent() returns, so the receiver has to fill it in during
    // the call. The reference from new is given up only after this read, because the release may
    // destroy the query.
    Done = Done || query->Answer;
    query->releaseRef();
}

// --- Control and list waits ---------------------------------------------

bool GControlPressAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

void GControlPressAction::readXml(IXMLReader& reader) {
    Controls = tutorialNameList(reader, L"Controls");
    // -1 stands for no goal to wait for, leaving the named controls as the way to finish.
    GoalIndex = intAttributeOr(reader, L"GoalIndex", -1);
}

const EventMap& GControlPressAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GControlPressAction::onControlClicked>(),
                                  EventMap::row<&GControlPressAction::onListItemClicked>(),
                              });
    return map;
}

bool GControlPressAction::onControlClicked(CEventControlClicked* event) {
    if (event->control && contains(Controls, event->control->getName())) {
        Done = true;
        return false;
    }
    // The virtual call is the whole difference between the two press waits: GControlPressAction
    // answers true and blocks the click, GFreePressAction answers false and lets it through.
    return blocksOtherClicks();
}

bool GControlPressAction::onListItemClicked(CEventListItemClicked* event) {
    // Guards the name lookup below. A click that carries no list passes on, even from the blocking
    // variant.
    if (!event->list)
        return false;
    // Only the goals list holds clicks to wait for: the items of the quest
    // item list carry no data naming them, so they count like any other list.
    if (event->list->getName() == SNameId("GoalList") && GoalIndex != -1 && GoalIndex == event->item) {
        // Reached only for the goals list with a configured index, so an event whose item is -1
        // cannot match the unset GoalIndex.
        Done = true;
        return false;
    }
    return blocksOtherClicks();
}

bool GControlHoverAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

void GControlHoverAction::readXml(IXMLReader& reader) {
    Controls = tutorialNameList(reader, L"Controls");
    // One hover is enough when the attribute is empty. A count of zero or less makes the action
    // done from the start.
    RemainingHovers = intAttributeOr(reader, L"HoverCount", 1);
}

const EventMap& GControlHoverAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GControlHoverAction::onHoverIn>(),
                                  EventMap::row<&GControlHoverAction::onClicked>(EET_CONTROL_CLICKED),
                                  EventMap::row<&GControlHoverAction::onClicked>(EET_LIST_ITEM_CLICKED),
                              });
    return map;
}

bool GControlHoverAction::onHoverIn(CEventControlHoverIn* event) {
    const BaseNode* control = event->gained;
    if (!control || !contains(Controls, control->getName()))
        return false;
    // Counts different nodes, not hover events or names. With a HoverCount of 2, hovering A, A and
    // then B leaves 1, 1 and 0, so the wait ends at B; two controls sharing a listed name count
    // separately.
    for (const BaseNode* hovered : Hovered)
        if (hovered == control)
            return false;
    Hovered.push_back(control);
    --RemainingHovers;
    return false;
}

bool GControlHoverAction::onClicked(CEvent* event) {
    (void)event;
    // Both click types end here and are held back, so while this action receives events the player
    // can only point at controls.
    return true;
}

void GListItemWaitAction::readXml(IXMLReader& reader) {
    List = attributeNameId(reader, L"List");
    // Cleared first so that reading again replaces the indices and does not add to them. The
    // scanner yields floats, which indexOf() turns into whole item numbers.
    Indices.clear();
    for (f32 number : scanAllTutorialNumbers(attributeText(reader, L"Indices")))
        Indices.push_back(indexOf(number));
}

// Here an empty Indices list matches no item, unlike the empty name lists of the building waits.
// Duplicate indices do no harm, since the first hit ends the search.
bool GListItemWaitAction::matches(const ListNode* list, s32 item) const {
    if (!list || list->getName() != List)
        return false;
    for (s32 index : Indices)
        if (index == item)
            return true;
    return false;
}

bool GListItemPressAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GListItemPressAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GListItemPressAction::onListItemClicked>(),
                                  EventMap::row<&GListItemPressAction::onControlClicked>(),
                              });
    return map;
}

bool GListItemPressAction::onListItemClicked(CEventListItemClicked* event) {
    // The right item number in a different list is also a mismatch, so that click is blocked like
    // any other.
    if (!matches(event->list, event->item))
        return true;
    Done = true;
    return false;
}

bool GListItemPressAction::onControlClicked(CEventControlClicked* event) {
    (void)event;
    return true;
}

bool GListItemHoveredAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

const EventMap& GListItemHoveredAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&GListItemHoveredAction::onListItemHoverIn>()});
    return map;
}

bool GListItemHoveredAction::onListItemHoverIn(CEventListItemHoverIn* event) {
    // Hovering is observed without being consumed, so the list can still react to the pointer.
    Done = Done || matches(event->list, event->item);
    return false;
}

// --- Level waits --------------------------------------------------------

bool GObjectiveGroupCompletedAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

void GObjectiveGroupCompletedAction::readXml(IXMLReader& reader) { Group = attributeNameId(reader, L"Name"); }

const EventMap& GObjectiveGroupCompletedAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {EventMap::row<&GObjectiveGroupCompletedAction::onGroupCompleted>()});
    return map;
}

bool GObjectiveGroupCompletedAction::onGroupCompleted(GEventObjectiveGroupCompleted* event) {
    // The comparison binds tighter than the or, so this reads as already done, or the finished
    // group is the awaited one.
    Done = Done || event->GroupName == Group;
    return false;
}

bool GRandomResourceAppearAction::onEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

void GRandomResourceAppearAction::readXml(IXMLReader& reader) {
    Buildings = tutorialNameList(reader, L"Buildings");
    Resources = tutorialNameList(reader, L"Resources");
}

const EventMap& GRandomResourceAppearAction::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {EventMap::row<&GRandomResourceAppearAction::onResourceAppeared>()});
    return map;
}

bool GRandomResourceAppearAction::onResourceAppeared(GEventRandomResourceAppeared* event) {
    // An event without a building leaves the configuration null, and isConfigured() then rejects
    // it before Name is read.
    const GBuildingConfiguration* configuration = event->Building ? event->Building->getConfiguration() : nullptr;
    // Building and resource must both pass. With Resources naming one pickup and Buildings empty,
    // that pickup counts from any configured building; with both lists empty, the first resource
    // from a configured building ends the wait.
    if (isConfigured(configuration) && admits(Buildings, configuration->Name) && admits(Resources, event->PickupName))
        Done = true;
    return false;
}

} // namespace qen
