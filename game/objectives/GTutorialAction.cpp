/*
 * Creates tutorial actions from their type text and implements those that send requests to the
 * level. Such an action keeps the target it is given, builds a reference-counted event from the
 * attributes it read, and hands it to postTutorialRequest, which routes and releases it. The
 * classes differ mainly in when they post: as the hint appears, on each update, or as the hint
 * ends.
 */
#include "game/objectives/GTutorialAction.h"

#include "core/events/RouteEvent.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"
#include "game/app/events/GEventBuildingRequest.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GTutorialWaitActions.h"

#include <cstring>

namespace qen {

namespace {

// Gives every action class a creation function of the same signature, so that the table can store
// plain function pointers.
template <typename T>
GTutorialAction* make() {
    return new T();
}

struct SActionKind {
    const wchar_t* type;
    GTutorialAction* (*create)();
};

// Searched from the top for an exact match. An action class can be created from a script only if
// it has a row here.
const SActionKind ActionKinds[] = {
    {L"Timed", &make<GTimedAction>},
    {L"MouseClick", &make<GMouseClickAction>},
    {L"BuildingPress", &make<GBuildingPressAction>},
    {L"ControlPress", &make<GControlPressAction>},
    {L"FreePress", &make<GFreePressAction>},
    {L"ControlHover", &make<GControlHoverAction>},
    {L"ListItemPress", &make<GListItemPressAction>},
    {L"ListItemHovered", &make<GListItemHoveredAction>},
    {L"ResourcesProduced", &make<GResourcesProducedAction>},
    {L"WorkerArrived", &make<GWorkerArrivedAction>},
    {L"WorkerLeaved", &make<GWorkerLeavedAction>},
    {L"BuildingCompleted", &make<GBuildingCompletedAction>},
    {L"BuildingCompletedOrExist", &make<GBuildingCompletedOrExistAction>},
    {L"ObjectiveGroupCompleted", &make<GObjectiveGroupCompletedAction>},
    {L"RandomResourceAppear", &make<GRandomResourceAppearAction>},
    {L"GeneratePauseRequest", &make<GGeneratePauseRequestAction>},
    {L"GenerateTimeStopRequest", &make<GGenerateTimeStopRequestAction>},
    {L"LevelModifierRequest", &make<GLevelModifierRequestAction>},
    {L"GenerateBrokenBuildingRequest", &make<GGenerateBrokenBuildingRequestAction>},
    {L"GenerateFireBuildingRequest", &make<GGenerateFireBuildingRequestAction>},
};

} // namespace

core::array<SNameId> tutorialNameList(const IXMLReader& reader, const wchar_t* name) {
    return parseNameIdList(attributeNarrow(reader, name), true);
}

GTutorialAction* createTutorialAction(const core::stringw& type) {
    for (const SActionKind& kind : ActionKinds)
        if (type == kind.type)
            return kind.create();
    return nullptr;
}

// Takes over the caller's reference even when there is no target, so callers must not touch or
// release the event after this call.
void postTutorialRequest(IEventHandler* target, CEvent* event) {
    if (target)
        RouteEvent(target, ERM_BUBBLE, event);
    event->releaseRef();
}

// Without a Value this posts a pause now and onHintFinished posts the matching resume. With Value
// "false", Explicit is true and Pause is false, so a resume is posted now and nothing at the end.
void GGeneratePauseRequestAction::setTarget(IEventHandler* target) {
    Target = target;
    postPause(Explicit ? Pause : true);
}

void GGeneratePauseRequestAction::onHintFinished() {
    if (!Explicit)
        postPause(false);
}

void GGeneratePauseRequestAction::readXml(IXMLReader& reader) {
    // Only the exact text "true" pauses; any other non-empty text is an explicit request to
    // resume.
    const core::stringw& value = valueText(reader);
    Explicit = !value.empty();
    Pause = value == L"true";
}

void GGeneratePauseRequestAction::postPause(bool pause) const {
    auto* event = new GEventPauseRequest();
    event->Pause = pause;
    postTutorialRequest(Target, event);
}

void GGenerateTimeStopRequestAction::setTarget(IEventHandler* target) {
    Target = target;
    auto* event = new GEventTimeStopRequest();
    event->Stop = Stop;
    postTutorialRequest(Target, event);
}

void GGenerateTimeStopRequestAction::readXml(IXMLReader& reader) { Stop = valueIs(reader, L"true"); }

void GLevelModifierRequestAction::onHintFinished() {
    auto* event = new GEventLevelModifierRequest();
    event->Value = Value;
    event->Modifier = Modifier;
    postTutorialRequest(Target, event);
}

void GLevelModifierRequestAction::readXml(IXMLReader& reader) {
    Value = reader.getAttributeValueAsFloat(L"Value", 1.f);
    Modifier = attributeNameId(reader, L"Modifier");
}

void GGenerateBrokenBuildingRequestAction::update(s32 elapsedMs) {
    (void)elapsedMs;
    // Each update builds a new event, because posting gives up the only reference held here.
    postTutorialRequest(Target, makeRequest());
}

void GGenerateBrokenBuildingRequestAction::readXml(IXMLReader& reader) {
    BuildingTypes = tutorialNameList(reader, L"BuildingTypes");
    PlaceNames = tutorialNameList(reader, L"PlaceNames");
}

CEvent* GGenerateBrokenBuildingRequestAction::makeRequest() const {
    auto* event = new GEventBreakBuildingRequest();
    event->BuildingTypes = BuildingTypes;
    event->PlaceNames = PlaceNames;
    return event;
}

// Only the event class differs from the base; the attributes and the posting on each update are
// inherited.
CEvent* GGenerateFireBuildingRequestAction::makeRequest() const {
    auto* event = new GEventFireBuildingRequest();
    event->BuildingTypes = BuildingTypes;
    event->PlaceNames = PlaceNames;
    return event;
}

} // namespace qen
