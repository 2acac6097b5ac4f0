/*
 * Carries an objective through activation, showing and completion, reads its shared XML attributes
 * and owns its children. Each step builds a new event and passes it to postToLevel(), which routes
 * it to the level before returning. The flags are therefore stored before their events go out, so
 * a handler that looks at the objective sees the new state. Completion goes through
 * setCompleted(), which calls the virtual onCompleted() that containers replace with their own
 * report.
 */
#include "game/objectives/GObjectiveBase.h"

#include "audio/CSoundManager.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "game/app/GConfigXml.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"

namespace qen {

namespace {

core::array<SNameId> nameListAttribute(const IXMLReader& reader, const wchar_t* name) {
    return parseNameIdList(attributeNarrow(reader, name), true);
}

} // namespace

GObjectiveBase::GObjectiveBase(const c8* className) : NameId(className) {}

GObjectiveBase::~GObjectiveBase() { releaseChildren(); }

void GObjectiveBase::activate() {
    if (Activated || !Enabled || Completed)
        return;
    // Set ahead of the events, so a handler that calls activate() again stops at the guard above.
    Activated = true;
    auto* event = new GEventObjectiveActivated();
    event->Objective = this;
    event->ObjectiveName = NameId;
    postToLevel(event);
    if (!Hidden)
        show();
}

void GObjectiveBase::show() {
    auto* event = new GEventObjectiveShown();
    event->Objective = this;
    event->ObjectiveName = NameId;
    postToLevel(event);
}

void GObjectiveBase::onCompleted() {
    Activated = false;
    auto* event = new GEventObjectiveCompleted();
    event->Objective = this;
    event->ObjectiveName = NameId;
    event->ObjectsToHide = ObjectsToHide;
    event->AppearGroup = AppearGroup;
    event->CompleteTutorial = CompleteTutorial;
    event->CollectedItems = CollectedItems;
    event->LockHideCraftOnTimer = LockHideCraftOnTimer;
    event->OnRoadsForBuiltState = OnRoadsForBuiltState;
    event->BuiltToHistory = BuiltToHistory;
    postToLevel(event);
}

void GObjectiveBase::releaseChildren() {
    for (GObjectiveBase* child : Children) {
        // The child empties its own list first, so its subtree is let go even if someone else
        // still holds the child.
        child->releaseChildren();
        child->releaseRef();
    }
    Children.clear();
}

void GObjectiveBase::readXml(IXMLReader& reader) {
    const core::stringw& name = attributeText(reader, L"Name");
    // Without a Name the objective keeps the name it already has, at first the class name from the
    // constructor.
    if (!name.empty())
        NameId = SNameId(core::stringc(name).c_str());
    Hidden = attributeIs(reader, L"Hidden", L"true");
    Enabled = !attributeIs(reader, L"Enabled", L"false");
    ShowList = nameListAttribute(reader, L"Show");
    ActivateList = nameListAttribute(reader, L"Activate");
    ObjectsToHide = attributeText(reader, L"ObjectsToHide");
    AppearGroup = attributeText(reader, L"AppearGroup");
    CompleteTutorial = attributeText(reader, L"CompleteTutorial");
    Hint = attributeText(reader, L"Hint");
    CollectedItems = attributeText(reader, L"CollectedItems");
    OnRoadsForBuiltState = attributeNarrow(reader, L"OnRoadsForBuiltState");
    BuiltToHistory = attributeIs(reader, L"BuiltToHistory", L"true");
    LockHideCraftOnTimer = attributeIs(reader, L"LockHideCraftOnTimer", L"true");
    CanBeSkipped = attributeIs(reader, L"CanBeSkipped", L"true");
}

void GObjectiveBase::setCompleted(bool value) {
    // Only a real change passes, so storing true twice reports one completion.
    if (value == Completed)
        return;
    // Stored before the report, so activate() already refuses this objective while the completion
    // event is being handled.
    Completed = value;
    if (value)
        onCompleted();
}

void GObjectiveBase::appendChild(GObjectiveBase* child) {
    if (child)
        Children.push_back(child);
}

void GObjectiveBase::postToLevel(CEvent* event) const { deliverGameEvent(Level, event, EGD_AT_ONCE, ERM_BUBBLE); }

void playObjectiveCue(SNameId cue) {
    CQENDevice* device = getDevice();
    if (CSoundManager* sounds = device ? device->SoundManager.get() : nullptr)
        sounds->playCue(cue.getId());
}

} // namespace qen
