/*
 * Runs the objective tree of a level: stages follow one another, the groups of a stage follow one
 * another, and the objectives of a group run side by side. The level and the stage share
 * updateInTurn() for this, while a group judges its children in its own update(). Reading builds
 * the tree and hands the level pointer down as children are created, so setLevel() has to come
 * before readXml(). Activating a stage only announces it; its first group starts later, when the
 * listened scene node delivers an ended node state. Progress is reported through events that are
 * routed at once, which is why the order of flags and posts matters throughout.
 */
#include "game/objectives/GObjectiveContainers.h"

#include "core/Log.h"
#include "core/properties/PropertyReading.h"
#include "core/xml/IXMLReader.h"
#include "device/CQENDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GConfigXml.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "scene/events/CEventNodeState.h"

#include <algorithm>
#include <limits>

namespace qen {

namespace {

const SNameId kObjectiveCompleteCue("ObjectiveComplete");
const SNameId kSceneNodeName("Scene");

// The node the containers listen to: the bound "Scene" node, the level's
// child of that name before binding, or the level itself.
BaseNode* levelSceneNode(GGameLevelScene* level) {
    if (!level)
        return nullptr;
    if (BaseNode* bound = level->getSceneNode())
        return bound;
    if (BaseNode* child = level->findChildByName(kSceneNodeName, 1))
        return child;
    return level;
}

const c8* nameText(SNameId name) { return name.isEmpty() ? "(none)" : name.getName().c_str(); }

// The update of a container whose children run one after another: the
// running child is updated; once it completes, the next one is activated,
// or after the last the container completes. False while the container is
// not active.
bool updateInTurn(GObjectiveBase& container, s32& current, bool force) {
    const core::array<GObjectiveBase*>& children = container.getChildren();
    // An index past the last child ends here as well, so a container that has run through all its
    // children does nothing more.
    if (!container.isActivated() || current < 0 || static_cast<u32>(current) >= children.size())
        return false;
    GObjectiveBase* running = children[static_cast<u32>(current)];
    // The result is ignored on purpose of the next test: an empty group completes inside
    // activate() and then refuses update(), yet the index must still move past it.
    running->update(force);
    if (running->isCompleted()) {
        // One step per call: with three children and current 0, completing child 0 makes current 1
        // and activates child 1, whose first update comes with the next call. A forced update
        // therefore ends one group at a time, not the whole level.
        ++current;
        if (static_cast<u32>(current) < children.size())
            children[static_cast<u32>(current)]->activate();
        else
            container.setCompleted(true);
    }
    return true;
}

} // namespace

bool isHeroicModeOn() {
    CQENDevice* device = getDevice();
    CProfileService* profiles = device ? device->ProfileService.get() : nullptr;
    CProfile* profile = profiles ? profiles->getActiveProfile() : nullptr;
    // Stays false without a device, profile service or active profile, so the normal mode is the
    // fallback.
    bool heroic = false;
    if (profile)
        readPresent(*profile, core::stringc("HeroicMode"), heroic);
    return heroic;
}

// --- Listening to the "Scene" node -------------------------------------------------

GSceneListeningObjective::GSceneListeningObjective(const c8* className) : GObjectiveBase(className) {
    setCategoryMask(EEC_NODE);
}

// The node was given a plain pointer to this handler, so it has to be taken back before the object
// is gone.
GSceneListeningObjective::~GSceneListeningObjective() { stopListening(); }

void GSceneListeningObjective::setLevel(GGameLevelScene* level) {
    GObjectiveBase::setLevel(level);
    // Leaves the former node first, so a second call moves the registration instead of adding
    // another; a null level just ends the listening.
    stopListening();
    if (BaseNode* node = levelSceneNode(level)) {
        node->addPreHandler(this);
        ListenedNode = node;
    }
}

void GSceneListeningObjective::stopListening() {
    // Null when no node was found or the listening has already stopped, which makes repeated calls
    // harmless.
    if (BaseNode* node = ListenedNode.get())
        node->removePreHandler(this);
    ListenedNode = nullptr;
}

// --- Objectives group ----------------------------------------------------------------

GGroupObjective::GGroupObjective(bool stageCompleteTutorial)
    : GSceneListeningObjective("GGroupObjective"), RandomEvents(new GRandomEventList()),
      StageCompleteTutorial(stageCompleteTutorial) {
    // The stage passes true for its closing group and does not call readXml() on it, which would
    // clear this file name before activate() reports it.
    if (stageCompleteTutorial)
        TutorialFile = StageCompleteTutorialFile;
}

void GGroupObjective::readXml(IXMLReader& reader) {
    // A second reading replaces the objectives instead of adding to them.
    releaseChildren();
    HideGroup = core::stringw();
    TutorialFile = core::stringw();
    ObjectsToHide = core::stringw();
    AppearGroup = core::stringw();
    GObjectiveBase::readXml(reader);
    // On another element only the shared attributes are taken and the group stays without
    // children.
    if (reader.getNodeName() != L"ObjectivesGroup")
        return;
    TutorialFile = attributeText(reader, L"Tutorial");
    ObjectsToHide = attributeText(reader, L"ObjectsToHide");
    AppearGroup = attributeText(reader, L"AppearGroup");
    GElementWalk walk(reader, L"ObjectivesGroup");
    while (walk.next()) {
        if (walk.isElement(L"Objective")) {
            const core::stringw& type = attributeText(reader, L"Type");
            GObjectiveBase* objective = createObjective(type);
            if (!objective) {
                logUnknownType("Objective", type);
                // An unknown type costs only this one objective; the rest of the group is still
                // read.
                continue;
            }
            objective->readXml(reader);
            // The objective gets the level the group has at this moment, so the group must have
            // received its own before reading.
            objective->setLevel(Level);
            // Hands over the reference that createObjective() returned, so nothing is released
            // here.
            appendChild(objective);
        } else if (walk.isElement(L"HideGroup")) {
            HideGroup = valueText(reader);
        } else if (walk.isElement(L"RandomEvents")) {
            RandomEvents->readXml(reader);
        }
    }
    if (Children.empty())
        core::log(ELL_ERROR,
                  "Objectives group \"%s\" has no valid objective; it counts as completed when it starts",
                  nameText(NameId));
}

// Adds an objective that no XML element asks for. It is hidden, so the base activate() reports it
// without showing it. Call this after any readXml() of the group, since reading releases the
// children.
void GGroupObjective::addAutomaticObjective(const wchar_t* type) {
    GObjectiveBase* objective = createObjective(type);
    if (!objective)
        return;
    objective->setLevel(Level);
    objective->setHidden(true);
    appendChild(objective);
}

void GGroupObjective::activate() {
    // Enabled is not tested here, unlike in the base, so a group read with Enabled="false" still
    // starts when its turn comes.
    if (Activated || Completed)
        return;
    auto* started = new GEventObjectiveGroupStarted();
    started->GroupName = NameId;
    started->GroupIndex = GroupIndex;
    started->ObjectsToHide = ObjectsToHide;
    started->AppearGroup = AppearGroup;
    started->TutorialFile = TutorialFile;
    started->RandomEvents = RandomEvents.get();
    started->CollectedItems = CollectedItems;
    started->LockHideCraftOnTimer = LockHideCraftOnTimer;
    started->StageCompleteTutorialGroup = StageCompleteTutorial;
    // Posted before the children are activated, so listeners learn of the new group ahead of the
    // events of its objectives.
    postToLevel(started);
    if (Children.empty()) {
        // Nothing could ever complete it: the stage goes on at its next update.
        setCompleted(true);
        return;
    }
    for (GObjectiveBase* objective : Children)
        if (objective->isEnabled())
            objective->activate();
    // Set last, so an update() called from a handler during the loop returns at once instead of
    // judging a half-started group.
    Activated = true;
}

template <class F>
void GGroupObjective::forEachNamed(SNameId name, F&& action) {
    for (GObjectiveBase* objective : Children)
        if (objective->getNameId() == name)
            action(objective);
}

void GGroupObjective::revealFollowers(GObjectiveBase* completed) {
    // The Show names come first, so an objective named in both lists is no longer hidden when
    // activate() tests that flag.
    for (SNameId name : completed->getShowList())
        forEachNamed(name, [](GObjectiveBase* objective) {
            objective->setHidden(false);
            objective->show();
        });
    for (SNameId name : completed->getActivateList())
        forEachNamed(name, [](GObjectiveBase* objective) {
            // Needed before activate(), which ignores a disabled objective.
            objective->setEnabled(true);
            objective->activate();
        });
}

bool GGroupObjective::update(bool force) {
    if (!Activated)
        return false;
    bool allDone = true;
    // Collects what completes in this pass and reveals followers only after the loop, so a
    // follower gets its first update as an active objective in the next pass, wherever it stands
    // among the children.
    core::array<GObjectiveBase*> completedNow;
    for (GObjectiveBase* objective : Children) {
        // Skipping these keeps the cue and the followers of an objective to a single time.
        if (objective->isCompleted())
            continue;
        objective->update(force);
        if (objective->isCompleted())
            completedNow.push_back(objective);
        else if (!objective->canBeSkipped())
            allDone = false;
    }
    for (GObjectiveBase* objective : completedNow) {
        playObjectiveCue(kObjectiveCompleteCue);
        // A forced update ends the group just below, so there is no point in starting followers.
        if (!force)
            revealFollowers(objective);
    }
    // Sent on each update of an active group, whether or not a value changed, and ahead of the
    // group's completion.
    postToLevel(new GEventObjectivesChanged());
    if (force || allDone)
        setCompleted(true);
    return true;
}

// Replaces the base report with a group event. It also runs for an empty group straight from
// activate(), so listeners still get the start and the completion in that order.
void GGroupObjective::onCompleted() {
    Activated = false;
    auto* completed = new GEventObjectiveGroupCompleted();
    completed->GroupName = NameId;
    completed->StageCompleteTutorialGroup = StageCompleteTutorial;
    postToLevel(completed);
}

void GGroupObjective::onLevelEvent(CEvent* event) {
    if (!Activated || !event)
        return;
    // A click on a control resumes the random events, even after a pause request had suspended
    // them.
    if (event->getTypeId() == EET_CONTROL_CLICKED) {
        RandomEvents->setSuspended(false);
    } else if (event->getTypeId() == GET_PAUSE_REQUEST) {
        if (auto* request = eventCast<GEventPauseRequest>(event))
            RandomEvents->setSuspended(request->Pause);
    }
}

// --- Stage -------------------------------------------------------------------------

GStageObjective::GStageObjective() : GSceneListeningObjective("GStageObjective") {}

// The cast relies on the children having been added through appendGroup(). An index out of range
// gives null, which also covers a negative index converted to u32.
GGroupObjective* GStageObjective::getGroup(u32 index) const {
    return index < Children.size() ? static_cast<GGroupObjective*>(Children[index]) : nullptr;
}

GGroupObjective* GStageObjective::appendGroup(GGroupObjective* group) {
    // Taken before the append, so the index equals the group's position, starting with 0.
    group->setGroupIndex(static_cast<s32>(Children.size()));
    appendChild(group);
    return group;
}

void GStageObjective::readXml(IXMLReader& reader) { readXml(reader, isHeroicModeOn()); }

void GStageObjective::readXml(IXMLReader& reader, bool heroicMode) {
    releaseChildren();
    GObjectiveBase::readXml(reader);
    if (reader.getNodeName() == L"Stage")
        readStageAttributes(reader, heroicMode);

    // The stage puts an automatic group before and after those from the XML. With two
    // ObjectivesGroup elements the opening group has index 0, the read ones 1 and 2, and the
    // closing one 3.
    auto* first = new GGroupObjective(false);
    first->setLevel(Level);
    first->addAutomaticObjective(L"FirstPhantomObjective");
    appendGroup(first);

    GElementWalk walk(reader, L"Stage");
    while (walk.next()) {
        if (walk.isElement(L"InitResources")) {
            readInitResources(reader);
        } else if (walk.isElement(L"ObjectivesGroup")) {
            auto* group = new GGroupObjective(false);
            // Must precede readXml(), which passes the level on to each objective it creates.
            group->setLevel(Level);
            group->readXml(reader);
            appendGroup(group);
        } else if (walk.isElement(L"FirstPhantomObjectivesGroup")) {
            // The opening group is already in the list and owned by the stage; only its tutorial
            // is filled in, wherever the element stands.
            first->setTutorialFile(attributeText(reader, L"Tutorial"));
        } else if (walk.isElement(L"CraftGnome")) {
            CraftGnome = attributeNameId(reader, L"Name");
        } else if (walk.isElement(L"PreStartSetState")) {
            PreStartLocations = parseNameIdList(attributeNarrow(reader, L"OnRoadLocations"), true);
            PreStartState = attributeNameId(reader, L"State");
        }
    }

    // Built after the walk so that it follows the groups read from the XML.
    auto* last = new GGroupObjective(true);
    last->setLevel(Level);
    last->addAutomaticObjective(L"UserStageCompleteObjective");
    last->addAutomaticObjective(L"MajorCompressedObjectiveName");
    appendGroup(last);
}

void GStageObjective::readStageAttributes(IXMLReader& reader, bool heroicMode) {
    s32 seconds = findAttribute(reader, L"Time") ? attributeInt(reader, L"Time") : DefaultTimeSeconds;
    if (heroicMode) {
        const s32 heroic = findAttribute(reader, L"TimeHeroic") ? attributeInt(reader, L"TimeHeroic") : -1;
        // Only a positive heroic time replaces the normal one. With Time 90 and TimeHeroic 60
        // heroic mode gives 60; with TimeHeroic 0 or none it stays 90.
        if (heroic > 0)
            seconds = heroic;
    }
    if (seconds <= 0)
        seconds = DefaultTimeSeconds;
    // The cap is applied before the conversion to milliseconds, which bounds the product; 90
    // seconds become 90000.
    TimeLimitMs = std::min(seconds, MaxTimeSeconds) * 1000;
    // In heroic mode a stage always counts as timed, whatever the attribute says.
    WithoutTime = !heroicMode && attributeIs(reader, L"WithoutTime", L"true");
    // Assigned even when the attribute is missing, unlike in the base reading, so the class name
    // does not stand in for a stage name that checkTree() looks up as a scene state.
    NameId = attributeNameId(reader, L"Name");
    BuildingsGroup = attributeNameId(reader, L"BuildingsGroup");
    NotUpgradePlaces = parseNameIdList(attributeNarrow(reader, L"NotUpgradePlaces"), true);
    ExpandingMajorOffice = !attributeIs(reader, L"ExpandingMajorOffice", L"false");
    CompressMajorOffice = !attributeIs(reader, L"CompressMajorOffice", L"false");
}

void GStageObjective::readInitResources(IXMLReader& reader) {
    GElementWalk walk(reader, L"InitResources");
    while (walk.next())
        if (walk.isElement())
            InitResources[nameIdOf(reader.getNodeName())] = valueInt(reader);
}

void GStageObjective::activate() {
    if (Activated || Completed || Children.empty())
        return;
    // The index and the flag are set before the event, because a node state may end while it is
    // still being handled and onLevelEvent() needs both.
    CurrentGroup = 0;
    Activated = true;
    auto* prepared = new GEventStagePrepared();
    prepared->StageName = NameId;
    prepared->BuildingsGroup = BuildingsGroup;
    prepared->FirstStage = StageIndex == 0;
    prepared->ExpandingMajorOffice = ExpandingMajorOffice;
    prepared->CompressMajorOffice = CompressMajorOffice;
    prepared->PreStartLocations = PreStartLocations;
    prepared->PreStartState = PreStartState;
    postToLevel(prepared);
}

void GStageObjective::onLevelEvent(CEvent* event) {
    if (!Activated || !event || event->getTypeId() != EET_NODE_STATE_ENDED)
        return;
    // The group starts before the stage start is reported, so its own start event reaches the
    // level first.
    if (GObjectiveBase* group = getGroup(static_cast<u32>(CurrentGroup)))
        group->activate();
    else
        setCompleted(true);
    auto* started = new GEventStageStarted();
    started->StageName = NameId;
    // Points to the stage's own table, so a receiver may use it only while the stage exists and is
    // not read again.
    started->InitResources = &InitResources;
    started->StageIndex = StageIndex;
    started->TimeLimitMs = TimeLimitMs;
    started->WithoutTime = WithoutTime;
    started->CraftGnome = CraftGnome;
    started->NotUpgradePlaces = NotUpgradePlaces;
    postToLevel(started);
}

bool GStageObjective::update(bool force) { return updateInTurn(*this, CurrentGroup, force); }

void GStageObjective::onCompleted() {
    auto* completed = new GEventStageCompleted();
    completed->StageName = NameId;
    completed->StageIndex = StageIndex;
    completed->TimeLimitMs = TimeLimitMs;
    postToLevel(completed);
    playObjectiveCue(kObjectiveCompleteCue);
    // Cleared last, so handlers of the completion event still see the stage as activated, unlike
    // those of a group.
    Activated = false;
}

// --- Level -------------------------------------------------------------------------

GLevelObjective::GLevelObjective() : GObjectiveBase("GLevelObjective") {}

GStageObjective* GLevelObjective::getStage(u32 index) const {
    return index < Children.size() ? static_cast<GStageObjective*>(Children[index]) : nullptr;
}

void GLevelObjective::readXml(IXMLReader& reader) { readXml(reader, isHeroicModeOn()); }

// Reads no shared attributes for the level itself, only its Stage elements. StageTimes,
// StageWithoutTime and Children grow together, so one index fits all three.
void GLevelObjective::readXml(IXMLReader& reader, bool heroicMode) {
    releaseChildren();
    TotalTimeSeconds = 0;
    StageTimes.clear();
    StageWithoutTime.clear();
    GElementWalk walk(reader, L"Objectives");
    while (walk.next()) {
        if (!walk.isElement(L"Stage"))
            continue;
        auto* stage = new GStageObjective();
        stage->setLevel(Level);
        stage->readXml(reader, heroicMode);
        // Taken from the stage after its default, heroic time and cap were applied, not from the
        // raw attribute. Stages without time add their seconds too.
        const s32 seconds = stage->getTimeLimitMs() / 1000;
        // Compares with the room left, so the sum cannot overflow. At a total of 2147483600 the
        // room is 47, and a stage of 100 seconds sets the total to 2147483647.
        TotalTimeSeconds = seconds > std::numeric_limits<s32>::max() - TotalTimeSeconds
                               ? std::numeric_limits<s32>::max()
                               : TotalTimeSeconds + seconds;
        StageTimes.push_back(seconds);
        StageWithoutTime.push_back(stage->isWithoutTime());
        stage->setStageIndex(static_cast<s32>(Children.size()));
        appendChild(stage);
    }
    // Without stages the size 0 minus 1 wraps to the largest u32 and getStage() answers null.
    // Otherwise the objective joins the automatic ones in the closing group of the last stage.
    if (GStageObjective* last = getStage(Children.size() - 1))
        if (GGroupObjective* group = last->getGroup(last->getChildren().size() - 1))
            group->addAutomaticObjective(L"LeaveDilizhansObjectiveName");
    checkTree();
}

// Only logs; the tree is kept as read. Without a scene node the state lookup is left out and just
// the missing names are reported.
void GLevelObjective::checkTree() const {
    BaseNode* scene = levelSceneNode(Level);
    for (u32 i = 0; i < Children.size(); ++i) {
        const SNameId name = Children[i]->getNameId();
        if (name.isEmpty())
            core::log(ELL_ERROR, "Stage %u of the level has no Name; its groups would never start", i);
        else if (scene && !scene->findState(name))
            core::log(ELL_ERROR,
                      "Stage %u of the level is named \"%s\", which is no state of the \"Scene\" node; its "
                      "groups would never start",
                      i,
                      nameText(name));
    }
}

SNameId GLevelObjective::getFirstStageBuildingsGroup() const {
    return Children.empty() ? SNameId() : Children[0]->getBuildingsGroup();
}

bool GLevelObjective::isStageWithoutTime(s32 index) const {
    // The sign is tested before the conversion to u32; an index outside the list answers false, as
    // for a timed stage.
    return index >= 0 && static_cast<u32>(index) < StageWithoutTime.size() && StageWithoutTime[static_cast<u32>(index)];
}

// Empty and repeated names are kept, so an entry's position is the stage index.
core::array<SNameId> GLevelObjective::getStageBuildingsGroups() const {
    core::array<SNameId> groups;
    for (const GObjectiveBase* stage : Children)
        groups.push_back(stage->getBuildingsGroup());
    return groups;
}

void GLevelObjective::activate() {
    if (Activated || Completed || Children.empty())
        return;
    CurrentStage = 0;
    Children[0]->activate();
    // Set after the first stage was activated, so a level update made by a handler of the stage's
    // event does nothing yet.
    Activated = true;
}

bool GLevelObjective::update(bool force) { return updateInTurn(*this, CurrentStage, force); }

void GLevelObjective::onCompleted() {
    postToLevel(new GEventLevelCompleted());
    Activated = false;
}

} // namespace qen
