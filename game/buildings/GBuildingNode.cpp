/*
 * Runs a building of the level: its condition, the looks and icon that show it, its workers and
 * the points where they stop. applyTemplate binds the parts found in the template and then works
 * out Reachable, which the icon, the click looks and canProduce consult. Workers pass from
 * IncomingWorkers to PresentWorkers in onWorkerArrived, and releaseWorkers sends both groups home.
 * Costs and worker counts come from the shared configuration record or, for an upgrade, from the
 * next level's record. convertAnchorPoints moves the bound points out of the building's own space
 * once after each binding.
 */
#include "game/buildings/GBuildingNode.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/events/EventMap.h"
#include "core/math/Matrix4.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GGameTask.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWorkerNode.h"
#include "game/level/events/GameEvents.h"
#include "scene/SceneNode.h"
#include "scene/events/CEventControl.h"

#include <cmath>

namespace qen {

namespace {

// These texts must match the names of states, cues and child nodes exactly. kBroken, kFire and
// kForeign serve twice, as states of the building and of its icon.
const SNameId kRepaired("Repaired");
const SNameId kBroken("Broken");
const SNameId kFire("Fire");
const SNameId kForeign("Foreign");
const SNameId kUpgrade("Upgrade");
const SNameId kBuild("Build");
const SNameId kBuildStateIcon("BuildStateIcon");
const SNameId kSelected("Selected");
const SNameId kUnSelect("UnSelect");
const SNameId kPressed("Pressed");
const SNameId kKillPressed("KillPressed");
const SNameId kPress("Press");
const SNameId kJump("Jump");
const SNameId kNormalHover("NormalHover");
const SNameId kDeficitHover("DeficitHover");
const SNameId kNormalKillHover("NormalKillHover");
const SNameId kDisableHover("DisableHover");
const SNameId kClickBrokenBuilding("ClickBrokenBuilding");
const SNameId kClickBurningBuilding("ClickBurningBuilding");
const SNameId kCraftGnome("CraftGnome");
const SNameId kWorkerArrivalPosition("WorkerArrivalPosition");
const SNameId kWorkerLookPosition("WorkerLookPosition");
const SNameId kResourceAppearPosition("ResourceAppearPosition");
const SNameId kOnRoadLocations("OnRoadLocations");
const SNameId kStagecoachTemplate("Dilizhans1");
const SNameId kProduceProgressBar("ProduceProgressBar");

void playCueOnce(SNameId cue) {
    if (CSoundManager* sounds = GBuildingNode::soundManager())
        sounds->playCue(cue.getId(), true);
}

// Removes the worker from the list of its template; true when it was there.
bool removeFrom(GBuildingNode::WorkerLists& lists, GWorkerNode* worker) {
    // The lists are keyed by template name, so a worker is found only under the name it was added
    // with.
    auto* list = lists.find(worker->getTemplateName());
    if (!list)
        return false;
    core::array<GWorkerNode*>& workers = list->getValue();
    for (u32 i = 0; i < workers.size(); ++i) {
        if (workers[i] == worker) {
            // Only the first match goes, so a worker entered twice would stay listed once.
            workers.eraseUnordered(i);
            return true;
        }
    }
    return false;
}

// Searches only the list of the worker's own template, the one place where addIncomingWorker puts
// it.
bool contains(const GBuildingNode::WorkerLists& lists, GWorkerNode* worker) {
    const auto* list = lists.find(worker->getTemplateName());
    if (!list)
        return false;
    for (GWorkerNode* listed : list->getValue())
        if (listed == worker)
            return true;
    return false;
}

// Uses find, not the index operator, so that counting adds no empty list; releaseWorkers tests the
// number of lists.
s32 countOf(const GBuildingNode::WorkerLists& lists, SNameId workerTemplate) {
    const auto* list = lists.find(workerTemplate);
    return list ? static_cast<s32>(list->getValue().size()) : 0;
}

// The action's costs with the worker kind's entry set to the count.
GResourceAmounts withWorkers(GResourceAmounts costs, SNameId kind, s32 workers) {
    // The costs came in by value, so the configuration's record stays as it is. An entry of that
    // kind is replaced, not added to: 3 in the costs and a count of 2 give 2.
    costs[kind] = workers;
    return costs;
}

core::vector2df planar(const core::vector3df& point) { return core::vector2df(point.x, point.y); }

} // namespace

CSoundManager* GBuildingNode::soundManager() {
    CQENDevice* device = getDevice();
    return device ? device->SoundManager.get() : nullptr;
}

// The default record keeps Configuration non-null until setConfiguration or copyValuesFrom puts
// another in its place.
GBuildingNode::GBuildingNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GObjectNode(key, parent, manager), Configuration(new GBuildingConfiguration()) {
    setInterval(kTickIntervalMs);
    // The level's refreshes reach the building's icon.
    addCategories(EEC_GAME);
}

// The worker lists hold plain pointers, so clearing them forgets the workers without destroying
// any.
GBuildingNode::~GBuildingNode() {
    stopBuildingSound();
    RunningTask = nullptr;
    PendingPickups.clear();
    DroppedPickups.clear();
    PresentWorkers.clear();
    IncomingWorkers.clear();
}

// The copy shares the source's configuration record instead of duplicating it, so a change inside
// the record shows in both buildings. A source that is no building passes on only the base values.
void GBuildingNode::copyValuesFrom(const BaseNode* source) {
    GObjectNode::copyValuesFrom(source);
    const GBuildingNode* building = nodeCast<GBuildingNode>(source);
    if (!building || building == this)
        return;
    Configuration.share(building->Configuration.get());
}

void GBuildingNode::collectRenderItems(RenderList& list) {
    if (isVisible())
        ControlNode::collectRenderItems(list);
}

// Built on the first call and shared by all buildings. The rows add to ControlNode's map, which
// keeps its own events working.
const EventMap& GBuildingNode::getEventMap() {
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&GBuildingNode::onResourcesChangedEvent>(),
                                  EventMap::row<&GBuildingNode::onHoverInEvent>(),
                                  EventMap::row<&GBuildingNode::onHoverOutEvent>(),
                              });
    return map;
}

bool GBuildingNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GBuildingNode::onResourcesChangedEvent(GEventResourcesChanged* event) { return onResourcesChanged(event); }

// What the level can afford decides the icon's enabled look, so a change of resources must refresh
// it. The false result leaves the event open to other buildings, which need it as well.
bool GBuildingNode::onResourcesChanged(CEvent*) {
    updateBuildStateIcon();
    return false;
}

// --- Configuration and work --------------------------------------------------------

void GBuildingNode::setConfiguration(GBuildingConfiguration* configuration) {
    // A null record is ignored, so the building keeps the configuration it has.
    if (!configuration)
        return;
    // Must come before the new record is shared, or the outgoing one would be lost.
    PreviousConfiguration = Configuration;
    Configuration.share(configuration);
    const SIntRange& range = configuration->RandomResource.TimeRange;
    // A Max of 0 means the record has no random production time; the period and the indicator's
    // resource then stay as they were.
    if (range.Max > 0) {
        ProductionPeriod = drawInRange(range);
        Indicator.chooseRandomResource(configuration->RandomResource);
    }
}

// The configuration's own worker name wins over the level's default. Without either the id is
// empty.
SNameId GBuildingNode::workerTemplateId() const {
    if (Configuration && !Configuration->BuildWorkerName.isEmpty())
        return Configuration->BuildWorkerName;
    if (const GLevelConfiguration* level = getLevelConfiguration())
        return level->WorkersName;
    return SNameId();
}

// Null means that there is no further level: currentWorkCosts then asks for nothing and
// hoverStateId shows a deficit.
GBuildingConfiguration* GBuildingNode::nextLevelConfiguration() const {
    const GObjectsConfiguration* objects = getObjectsConfiguration();
    if (!Configuration || !objects || Configuration->NextLevelName.isEmpty())
        return nullptr;
    return objects->findBuildingTemplate(Configuration->NextLevelName);
}

bool GBuildingNode::isUpgradeAllowed() const {
    GGameLevelScene* level = getLevel();
    const GBuildingConfiguration* next = nextLevelConfiguration();
    if (!level || !next)
        return false;
    // The stage's building level and its places kept from upgrades come
    // with the level's stage handling; until then the configuration's
    // forbidden buildings decide.
    const GLevelConfiguration* configuration = getLevelConfiguration();
    // The list is compared with the node's name, not the configuration's, so one placed building
    // can be barred while others with the same record may be upgraded. Without a level
    // configuration nothing is forbidden.
    if (configuration)
        for (SNameId forbidden : configuration->ForbiddenBuildings)
            if (forbidden == getName())
                return false;
    return true;
}

// A building whose record has Level 0 does not count as idle, even in GBC_NORMAL.
bool GBuildingNode::isIdle() const {
    return isVisible() && Configuration && Configuration->Level > 0 && Condition == GBC_NORMAL;
}

// Relies on the result stored by the last updateReachability; no path is searched here.
bool GBuildingNode::canProduce() const { return Reachable && isIdle(); }

bool GBuildingNode::isCraftGnome() const { return getLevel() != nullptr && getName() == kCraftGnome; }

// The flag is stored as well as applied, since the template root may not exist yet; applyTemplate
// reads it again for each root it gets.
void GBuildingNode::setInactive(bool inactive) {
    Inactive = inactive ? 1 : 0;
    if (ControlNode* root = getTemplateRoot())
        root->setCanBeHit(!inactive);
}

// Pass nextLevelConfiguration() to price an upgrade. The result is a copy that the caller may
// change, and it is empty when there is no record; the three getters below work the same way.
GResourceAmounts GBuildingNode::buildCosts(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return record ? record->Build.Costs : GResourceAmounts();
}

GResourceAmounts GBuildingNode::repairCosts(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return record ? record->Repair.Costs : GResourceAmounts();
}

GResourceAmounts GBuildingNode::putOutFireCosts(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return record ? record->PutOutFire.Costs : GResourceAmounts();
}

GResourceAmounts GBuildingNode::captureCosts(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return record ? record->Capture.Costs : GResourceAmounts();
}

// Lowers the action's worker count by the level's modifier, rounded to the nearest whole number,
// but not below 1. With 4 workers, a WorkersCostA of 1.5 gives floor(2.0) = 2 and leaves 2; a
// WorkersCostA of 5 would leave -1 and is raised to 1. Only a null action gives 0.
s32 GBuildingNode::adjustedWorkers(const GWorkAction* action) const {
    if (!action)
        return 0;
    s32 workers = action->Workers;
    if (const GLevelConfiguration* level = getLevelConfiguration())
        workers -= static_cast<s32>(std::floor(level->ModifierValues.WorkersCostA + 0.5f));
    return workers < 1 ? 1 : workers;
}

// Without a record the null action passes through adjustedWorkers and yields 0, here and in the
// three methods below.
s32 GBuildingNode::buildWorkers(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return adjustedWorkers(record ? &record->Build : nullptr);
}

s32 GBuildingNode::repairWorkers(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return adjustedWorkers(record ? &record->Repair : nullptr);
}

s32 GBuildingNode::putOutFireWorkers(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return adjustedWorkers(record ? &record->PutOutFire : nullptr);
}

s32 GBuildingNode::captureWorkers(const GBuildingConfiguration* configuration) const {
    const GBuildingConfiguration* record = configurationOr(configuration);
    return adjustedWorkers(record ? &record->Capture : nullptr);
}

// Prices the work that the present condition calls for and enters the number of workers as one
// more amount under their kind, so a single set of amounts carries both demands.
GResourceAmounts GBuildingNode::currentWorkCosts() const {
    const SNameId kind = workerTemplateId();
    switch (Condition) {
    case GBC_NORMAL: {
        // The price of a level is kept in that level's own Build action, so an upgrade is read
        // from the next record, not the current one.
        const GBuildingConfiguration* next = nextLevelConfiguration();
        return next ? withWorkers(buildCosts(next), kind, buildWorkers(next)) : GResourceAmounts();
    }
    case GBC_BROKEN:
        return withWorkers(repairCosts(), kind, repairWorkers());
    case GBC_ON_FIRE:
        return withWorkers(putOutFireCosts(), kind, putOutFireWorkers());
    case GBC_FOREIGN:
        return withWorkers(captureCosts(), kind, captureWorkers());
    // Work is already running, so there is nothing further to ask for and the amounts stay empty.
    case GBC_BUSY:
        break;
    }
    return GResourceAmounts();
}

// The text serves as the key into the worker action times and is compared with "Fight" in
// startWorkerAnimations.
core::stringc GBuildingNode::workerWorkStates() const {
    return Configuration ? Configuration->WorkerWorkStates : core::stringc();
}

core::stringw GBuildingNode::displayName() const {
    return Configuration ? Configuration->DisplayName : core::stringw();
}

// --- Condition -----------------------------------------------------------------------

void GBuildingNode::setCondition(GBuildingCondition condition, GGameTask* task) {
    // Must be stored before the refreshes below, since playConditionState and updateBuildStateIcon
    // both read it.
    Condition = condition;
    // A null task, as resetCondition passes, leaves the building without a running one.
    RunningTask.share(task);
    // Workers already present become available again under the new condition; those still on their
    // way are not touched.
    for (auto list = PresentWorkers.getIterator(); !list.atEnd(); ++list)
        for (GWorkerNode* worker : list->getValue())
            worker->setBusy(false);
    playConditionState();
    updateBuildStateIcon();
    updateStars(-1, false);
}

// Present workers lose their loads and go home. While PresentWorkers holds no list, releaseWorkers
// is skipped, so workers still on their way keep coming.
void GBuildingNode::resetCondition() {
    setCondition(GBC_NORMAL, nullptr);
    if (!PresentWorkers.empty())
        releaseWorkers(true);
}

// --- Looks and sounds ------------------------------------------------------------------

void GBuildingNode::setState(SNameId stateId, StateFallback fallback, s32 depth) {
    // The state id doubles as the key into CustomSounds, so any state set through here can carry a
    // cue. The cue is started on every call, even if the state was already set.
    ControlNode::setState(stateId, fallback, depth);
    if (!Configuration)
        return;
    if (const auto* cue = Configuration->CustomSounds.find(stateId))
        if (CSoundManager* sounds = soundManager())
            sounds->playCue(cue->getValue().getId());
}

// Only buildings of kind GBK_PRODUCE show their condition this way; the other kinds keep the state
// they have.
void GBuildingNode::playConditionState() {
    if (!Configuration || Configuration->Kind != GBK_PRODUCE)
        return;
    switch (Condition) {
    case GBC_NORMAL:
        setState(kRepaired);
        break;
    case GBC_BROKEN:
        setState(kBroken);
        break;
    case GBC_ON_FIRE:
        setState(kFire);
        break;
    case GBC_FOREIGN:
        setState(kForeign);
        break;
    // A busy building keeps the look it had when the work began.
    case GBC_BUSY:
        break;
    }
}

void GBuildingNode::bindBuildStateIcon() {
    instantiateChildTemplate(BuildStateIcon, kBuildStateIcon);
    if (!BuildStateIcon)
        return;
    // The new icon has not been given a state yet. With the old value kept, updateBuildStateIcon
    // could take the state as already shown and skip it.
    ShownIconState = SNameId();
    BuildStateIcon->setPartNode(true);
    // Stays hidden until updateBuildStateIcon finds the building reachable.
    BuildStateIcon->setVisible(false);
}

// Configuration must not be null here, since the repair, fire and capture cases read it directly;
// updateBuildStateIcon checks it first. The caller passes costs empty, because not every case
// fills them.
bool GBuildingNode::iconStateDemand(SNameId& state, GResourceAmounts& costs, s32& workers) const {
    workers = 0;
    switch (Condition) {
    case GBC_NORMAL:
        // Without an allowed upgrade the icon shows kBuild, with the costs left empty and workers
        // at 0.
        if (const GBuildingConfiguration* next = isUpgradeAllowed() ? nextLevelConfiguration() : nullptr) {
            state = kUpgrade;
            costs = next->Build.Costs;
            workers = next->Build.Workers;
        } else {
            state = kBuild;
        }
        return true;
    case GBC_BROKEN:
        state = kBroken;
        costs = Configuration->Repair.Costs;
        workers = Configuration->Repair.Workers;
        return true;
    case GBC_ON_FIRE:
        state = kFire;
        costs = Configuration->PutOutFire.Costs;
        workers = Configuration->PutOutFire.Workers;
        return true;
    case GBC_FOREIGN:
        state = kForeign;
        costs = Configuration->Capture.Costs;
        workers = Configuration->Capture.Workers;
        return true;
    case GBC_BUSY:
        break;
    }
    // Reached only when busy, and tells the caller to hide the icon.
    return false;
}

void GBuildingNode::updateBuildStateIcon() {
    BaseNode* icon = BuildStateIcon.get();
    if (!icon || !Configuration)
        return;
    // Work cannot be ordered where workers cannot get, so no icon is offered.
    if (!Reachable) {
        icon->setVisible(false);
        return;
    }
    icon->setVisible(true);
    SNameId state;
    GResourceAmounts costs;
    s32 workers = 0;
    const bool withState = iconStateDemand(state, costs, workers);
    if (const GGameLevelScene* level = getLevel()) {
        // Both must hold: the level can pay the costs and has enough free workers of this
        // building's kind.
        const bool able = level->canAfford(costs) && level->hasFreeWorkers(workerTemplateId(), workers);
        icon->setState(able ? GameNameConstants::Enabled : GameNameConstants::Disabled);
    }
    // Leaves ShownIconState alone, so when the same state is due after the work it is not set
    // again.
    if (!withState) {
        icon->setVisible(false);
        return;
    }
    // Sets the state only when it differs from the last one. If resources change at a broken
    // building, Enabled or Disabled is set anew above, while kBroken is left alone.
    if (state != ShownIconState) {
        icon->setState(state);
        ShownIconState = state;
    }
}

// An empty id means that no hover look applies, and enterHoverVisualState then sets none. The
// checks run from general to particular: pause, enabled and hovered first, then reachability, and
// the price last.
SNameId GBuildingNode::hoverStateId() const {
    const GGameLevelScene* level = getLevel();
    if ((level && level->isPaused()) || !isEnabled() || !isHovered())
        return SNameId();
    if (!Reachable)
        return kDisableHover;
    if (!level)
        return SNameId();
    const SNameId kind = workerTemplateId();
    GResourceAmounts demand;
    switch (Condition) {
    // A busy building takes no orders, so it gets the state that enterHoverVisualState also uses
    // to end a hover.
    case GBC_BUSY:
        return kNormalKillHover;
    case GBC_NORMAL: {
        const GBuildingConfiguration* next = nextLevelConfiguration();
        // The cast gives null when the main office is missing or of another class; then only the
        // lack of a next record counts as a deficit.
        const auto* office = dynamic_cast<const GMajorOfficeNode*>(level->getMainOffice());
        if (!next || (office && !office->isUpgradeAllowed(this, next)))
            return kDeficitHover;
        demand = withWorkers(buildCosts(next), kind, buildWorkers(next));
        break;
    }
    case GBC_BROKEN:
        demand = withWorkers(repairCosts(), kind, repairWorkers());
        break;
    case GBC_ON_FIRE:
        demand = withWorkers(putOutFireCosts(), kind, putOutFireWorkers());
        break;
    case GBC_FOREIGN:
        demand = withWorkers(captureCosts(), kind, captureWorkers());
        break;
    }
    // The demand holds the workers under their kind beside the resources, so this one question
    // covers both.
    return level->canAfford(demand) ? kNormalHover : kDeficitHover;
}

void GBuildingNode::setSelected(bool selected) { setState(selected ? kSelected : kUnSelect); }

void GBuildingNode::playClickSound() {
    if (!Configuration)
        return;
    // For buildings off the road, being broken or on fire has a cue of its own that replaces the
    // configured click sound; returning here keeps the two from playing together.
    if (Configuration->Kind != GBK_ON_ROAD && (Condition == GBC_BROKEN || Condition == GBC_ON_FIRE)) {
        playCueOnce(Condition == GBC_BROKEN ? kClickBrokenBuilding : kClickBurningBuilding);
        return;
    }
    if (!Configuration->OnClickSoundCueName.isEmpty())
        playCueOnce(Configuration->OnClickSoundCueName);
}

void GBuildingNode::playInaccessibleSound() {
    if (!Configuration || Configuration->OnClickSoundCueName.isEmpty())
        playCueOnce(GameNameConstants::ObjectInaccessible);
}

// Both states go through setState, so each can bring its custom sound; an unreachable building
// stops at the first.
void GBuildingNode::enterClickVisualState() {
    setState(kPress);
    if (Reachable)
        setState(kJump);
}

void GBuildingNode::enterPressVisualState() {
    if (Reachable && isPressed())
        setState(kPressed);
}

// Handles both entering and leaving, told apart by isHovered. While the level is paused or the
// building disabled, the look stays as it is.
void GBuildingNode::enterHoverVisualState() {
    const GGameLevelScene* level = getLevel();
    if ((level && level->isPaused()) || !isEnabled())
        return;
    if (isHovered()) {
        const SNameId hover = hoverStateId();
        if (!hover.isEmpty())
            setState(hover);
        // Set after the hover state, so that a held button wins over the mere hover.
        if (isPressed() && Reachable)
            setState(kPressed);
        if (Condition == GBC_NORMAL && Configuration)
            showRandomResourcePopup(true, false);
        return;
    }
    // The pointer has left: the hover look ends first, then the pressed look if the button is
    // still held.
    setState(kNormalKillHover);
    if (isPressed() && Reachable)
        setState(kKillPressed);
    PlateCountdown = plateShowTime();
}

// While paused the press is consumed without effect. A busy, disabled or missed building returns
// false, which leaves the press to others.
bool GBuildingNode::onMouseDown(CEventMouseInputLeftDown* event) {
    const GGameLevelScene* level = getLevel();
    if (level && level->isPaused())
        return true;
    if (Condition == GBC_BUSY || !isEnabled() || !isHitBy(event))
        return false;
    // With a click still latched the press is consumed but does not start a new one.
    if (!isClickLatched())
        setPressed(true);
    return true;
}

bool GBuildingNode::onMouseUp(CEventMouseInputLeftUp* event) {
    const GGameLevelScene* level = getLevel();
    if (level && level->isPaused())
        return true;
    // A click needs both halves on the building: the press sets the flag in onMouseDown, and the
    // release must hit too. Letting go elsewhere only clears the flag.
    if (!isEnabled() || !isHitBy(event))
        setPressed(false);
    else if (isPressed())
        click();
    // The release is passed on even after a click, so that other controls can end their own press.
    return false;
}

// --- Template -------------------------------------------------------------------------

void GBuildingNode::applyTemplate() {
    // Parts of the former template are dropped before the base class applies the new one, so none
    // outlives it here.
    StarIcons = nullptr;
    SpawnSpline = nullptr;
    if (!getSceneManager())
        return;
    GObjectNode::applyTemplate();
    // The root may be a new one, so the flag kept by setInactive has to be applied to it again.
    if (ControlNode* root = getTemplateRoot())
        root->setCanBeHit(Inactive == 0);
    if (ControlNode* root = getTemplateRoot())
        Indicator.bind(nodeCast<ControlNode>(root->findChildByName(kProduceProgressBar, 1)));
    bindStarIcons();
    bindSpawnSpline();
    bindBuildStateIcon();
    bindProducePlate();
    bindArrivalPoints();
    bindWorkerLookPosition();
    // Needs the arrival points, because it measures the paths to them, and the icon, because it
    // refreshes it at the end. Hence its place after both bindings.
    updateReachability();
    bindResourceAppearPosition();
    updateStars(-1, false);
    playConditionState();
    // The timer is hooked up last, when the parts above are bound.
    if (SceneNode* scene = getScene())
        TimerClient::setScheduler(scene->getScheduler());
}

void GBuildingNode::bindArrivalPoints() {
    ArrivalPoints.clear();
    // The points gathered below are in the building's own space again, so convertAnchorPoints has
    // to be allowed another run.
    AnchorsConverted = false;
    // Looks at direct children only and takes each marker of that name, as there may be several.
    auto collect = [this](const BaseNode* holder) {
        for (const BaseNode* child : holder->getChildren())
            if (child->getName() == kWorkerArrivalPosition)
                ArrivalPoints.push_back(planar(child->getPosition()));
    };
    collect(this);
    if (const ControlNode* root = getTemplateRoot())
        collect(root);
    // Markers closer together than kArrivalPointMergeDistance count as one place, and the earlier
    // one stays, so the building's own markers win over the template's. After an erase the next
    // point moves into slot j, so j must not advance.
    for (u32 i = 0; i < ArrivalPoints.size(); ++i) {
        for (u32 j = i + 1; j < ArrivalPoints.size();) {
            if ((ArrivalPoints[j] - ArrivalPoints[i]).getLength() < kArrivalPointMergeDistance)
                ArrivalPoints.erase(j);
            else
                ++j;
        }
    }
    if (!ArrivalPoints.empty())
        return;
    // The bottom centre below the building. It is kept in the building's
    // own space like the markers, so that converting it into the level's
    // space gives that point instead of moving it by the position twice.
    const core::vector3df& position = getPosition();
    const core::vector2df& pivot = getPivotPoint();
    const core::vector3df& bounds = getBounds();
    // Rounds in the level's space, then shifts the result back. With position.x 100, pivot.x 20
    // and bounds.x 81, x is floor(100 - 20 + 40.5 + 0.5) = 121, and 121 - 100 + 20 = 41 is stored.
    const f32 x = std::floor(position.x - pivot.x + bounds.x / 2.f + 0.5f);
    ArrivalPoints.push_back(core::vector2df(x - position.x + pivot.x, bounds.y));
}

// A marker on the building itself wins over one in the template, and the middle of the template
// root serves when neither exists. Without a root and a marker the old value stays.
void GBuildingNode::bindWorkerLookPosition() {
    const ControlNode* root = getTemplateRoot();
    const BaseNode* marker = findChildByName(kWorkerLookPosition, 1);
    if (!marker && root)
        marker = root->findChildByName(kWorkerLookPosition, 1);
    if (marker)
        WorkerLookPosition = planar(marker->getPosition());
    else if (root)
        WorkerLookPosition = core::vector2df(root->getBounds().x / 2.f, root->getBounds().y / 2.f);
}

// Searches in the same order as the look position but has no substitute: without a marker the
// former value stays.
void GBuildingNode::bindResourceAppearPosition() {
    const BaseNode* marker = findChildByName(kResourceAppearPosition, 1);
    if (!marker)
        if (const ControlNode* root = getTemplateRoot())
            marker = root->findChildByName(kResourceAppearPosition, 1);
    if (marker)
        ResourceAppearPosition = marker->getPosition();
}

// --- Reachability ------------------------------------------------------------------------

const core::array<core::vector2df>& GBuildingNode::getFootprintPoints() const {
    // Static, so that the returned reference stays valid after the call.
    static const core::array<core::vector2df> none;
    return none;
}

void GBuildingNode::updateReachability() {
    // Cleared first, so that each early return below leaves the building unreachable.
    Reachable = false;
    // This building counts as reachable without any path, so ChosenArrivalPoint is not set for it.
    if (isCraftGnome()) {
        Reachable = true;
        return;
    }
    GGameLevelScene* level = getLevel();
    if (!isVisible() || !isEnabled() || !level)
        return;
    const IWalkSite* office = walkSiteOf(level->getMainOffice());
    // Paths start at the office, so without one no point can be tested. A building with no points
    // passes, but then the loop below does not run and the null office is not used.
    if (!office && !ArrivalPoints.empty())
        return;
    const GWGridNode* grid = level->getGrid();
    s32 bestLength = -1;
    s32 bestIndex = -1;
    s32 sameCellIndex = -1;
    for (u32 i = 0; i < ArrivalPoints.size(); ++i) {
        const core::vector2df start = office->getWorkerArrivalPoint(GameNameConstants::Worker1, -1);
        const s32 length = level->getPathLength(start, ArrivalPoints[i]);
        // Only a length above 0 counts as a path. The shortest wins and a tie keeps the earlier
        // point: lengths 7, 4 and 4 choose index 1.
        if (length > 0) {
            if (bestLength < 0 || length < bestLength) {
                bestLength = length;
                bestIndex = static_cast<s32>(i);
            }
        } else if (grid && grid->cellAt(start) == grid->cellAt(ArrivalPoints[i])) {
            // No path to walk, yet the point lies in the same grid cell as the start. The last
            // such point is used, and only if no point has a real path.
            sameCellIndex = static_cast<s32>(i);
        }
    }
    const s32 chosen = bestIndex >= 0 ? bestIndex : sameCellIndex;
    if (chosen >= 0) {
        ChosenArrivalPoint = ArrivalPoints[static_cast<u32>(chosen)];
        Reachable = true;
    }
    // The icon is shown only for a reachable building, so it has to follow the new result.
    updateBuildStateIcon();
}

// --- Workers -------------------------------------------------------------------------------

s32 GBuildingNode::freeMainWorkerCount() const {
    // Counts everyone present of the level's default kind, which may differ from the kind this
    // building works with.
    const GLevelConfiguration* level = getLevelConfiguration();
    if (!level || level->WorkersName.isEmpty())
        return 0;
    return countOf(PresentWorkers, level->WorkersName);
}

// An empty id asks for the building's own worker kind, as it does for incoming workers below.
s32 GBuildingNode::presentWorkerCount(SNameId workerTemplate) const {
    return countOf(PresentWorkers, !workerTemplate.isEmpty() ? workerTemplate : workerTemplateId());
}

s32 GBuildingNode::incomingWorkerCount(SNameId workerTemplate) const {
    return countOf(IncomingWorkers, !workerTemplate.isEmpty() ? workerTemplate : workerTemplateId());
}

// Null and workers already listed are ignored, so a repeated call neither adds the worker twice
// nor uses up a queue slot.
void GBuildingNode::addIncomingWorker(GWorkerNode* worker) {
    if (!worker || contains(IncomingWorkers, worker))
        return;
    IncomingWorkers[worker->getTemplateName()].push_back(worker);
    // The major office hands out no queue slots.
    if (Configuration && Configuration->Kind == GBK_MAJOR_OFFICE)
        return;
    // Starting from the -1 that releaseWorkers sets, three expected workers get slots 0, 1 and 2.
    ++DepartureTurnCounter;
    worker->setQueueSlot(DepartureTurnCounter < 0 ? 0 : DepartureTurnCounter);
    if (DepartureTurnCounter == ExpectedWorkerCount - 1)
        DepartureTurnCounter = 0;
}

// The pointer leads into the map itself, so changes reach the building's list. It must not be kept
// past releaseWorkers, which clears the map; the same holds for incomingList.
core::array<GWorkerNode*>* GBuildingNode::presentList(SNameId kind) {
    auto* list = PresentWorkers.find(kind);
    return list ? &list->getValue() : nullptr;
}

core::array<GWorkerNode*>* GBuildingNode::incomingList(SNameId kind) {
    auto* list = IncomingWorkers.find(kind);
    return list ? &list->getValue() : nullptr;
}

void GBuildingNode::removeIncomingWorker(GWorkerNode* worker) {
    if (worker)
        removeFrom(IncomingWorkers, worker);
}

void GBuildingNode::onWorkerArrived(GWorkerNode* worker) {
    // Only a worker listed as incoming can arrive, so a second report of the same arrival does
    // nothing.
    if (!worker || !removeFrom(IncomingWorkers, worker))
        return;
    if (Configuration && Configuration->Kind == GBK_MAJOR_OFFICE)
        worker->setVisible(false);
    // The stagecoach is not kept among the present workers, though its arrival is still announced.
    if (worker->getTemplateName() != kStagecoachTemplate)
        PresentWorkers[worker->getTemplateName()].push_back(worker);
    // Sent after the lists have changed, so that a handler reading the worker counts sees the
    // arrival.
    auto* arrived = new GEventWorkerArrived();
    arrived->Building = this;
    arrived->Worker = worker;
    routeWorkerEvent(arrived);
}

// Bypasses the incoming list and sends no event. There is no check for duplicates, so the worker
// must not be listed already.
void GBuildingNode::addPresentWorker(GWorkerNode* worker) {
    if (worker)
        PresentWorkers[worker->getTemplateName()].push_back(worker);
}

void GBuildingNode::onWorkerLeft(GWorkerNode* worker) {
    if (!worker)
        return;
    // Starts measuring the gap behind this worker, which hasDepartureSpace tests before the next
    // one leaves.
    DepartureClock = 0;
    if (const GObjectsConfiguration* objects = getObjectsConfiguration()) {
        // A worker without a description leaves the earlier velocity and template in force.
        if (const GWorkerDescription* description = objects->findWorkerDescription(worker->getTemplateName())) {
            DepartedWorkerVelocity = description->Velocity;
            DepartedWorkerTemplate = worker->getTemplateName();
        }
    }
    auto* left = new GEventWorkerLeft();
    left->Building = this;
    left->Worker = worker;
    routeWorkerEvent(left);
}

// Takes over the caller's reference to the event and releases it on both paths, so the caller must
// not use the event afterwards.
void GBuildingNode::routeWorkerEvent(CEvent* event) {
    GGameLevelScene* level = getLevel();
    if (!level) {
        event->releaseRef();
        return;
    }
    RouteEvent(level, ERM_BUBBLE, event);
    event->releaseRef();
}

bool GBuildingNode::hasDepartureSpace(f32 workerWidth) const {
    // Widened to 64 bits before the multiplication, so that a long-running clock cannot overflow
    // it.
    const s64 travelled = static_cast<s64>(DepartureClock) * static_cast<s64>(DepartedWorkerVelocity) / 1024;
    // The last worker must be more than one and a half widths away. Velocity 100 and clock 1024
    // give a distance of 100, which is enough for width 60 (90) but not for width 70 (105).
    return static_cast<f64>(travelled) > 1.5 * static_cast<f64>(workerWidth);
}

void GBuildingNode::releaseWorkers(bool clearLoads) {
    if (FightCloud)
        FightCloud->setState(GameNameConstants::Disappear);
    // Resets the queue, so that the next group of workers starts at slot 0 again.
    DepartureTurnCounter = -1;
    ExpectedWorkerCount = 0;
    const bool singleKind = PresentWorkers.size() == 1;
    bool allUnloaded = true;
    for (auto list = PresentWorkers.getIterator(); !list.atEnd(); ++list) {
        for (GWorkerNode* worker : list->getValue()) {
            // Has to happen before the load is tested below, so that clearing also decides how the
            // worker goes home.
            if (clearLoads)
                worker->getResourceAmounts().clear();
            // Once false it stays false: from the first loaded worker on, the rest take goHome as
            // well. returnHome is used only while a single kind is present and no load has turned
            // up.
            allUnloaded = allUnloaded && worker->getResourceAmounts().empty();
            if (singleKind && allUnloaded)
                worker->returnHome();
            else
                worker->goHome(false);
            worker->stopWorkSound();
            worker->setQueueSlot(-1);
        }
    }
    // These workers have not reached the building, so they have no work sound to stop here, and
    // goHome gets true instead of false.
    for (auto list = IncomingWorkers.getIterator(); !list.atEnd(); ++list) {
        for (GWorkerNode* worker : list->getValue()) {
            if (clearLoads)
                worker->getResourceAmounts().clear();
            worker->goHome(true);
        }
    }
    // Cleared only after both loops, which iterate over these maps. The workers themselves live
    // on.
    PresentWorkers.clear();
    IncomingWorkers.clear();
}

void GBuildingNode::startWorkerAnimations(bool checkTutorialSounds) {
    const core::stringc states = workerWorkStates();
    // The whole text must equal "Fight", and the configuration must ask for the cloud too.
    const bool fight = states == "Fight" && Configuration && Configuration->FightCloud;
    for (auto list = PresentWorkers.getIterator(); !list.atEnd(); ++list) {
        for (GWorkerNode* worker : list->getValue()) {
            if (fight)
                showFightCloud(worker);
            worker->playWorkAnimation();
            worker->startWorkSound(checkTutorialSounds, states);
        }
    }
}

// Spreads numbered workers over the reachable points; a negative index or a single point leads to
// the chosen one. The worker's template has no influence. Without an office the result is the
// origin.
core::vector2df GBuildingNode::workerArrivalPoint(SNameId, s32 index) const {
    GGameLevelScene* level = getLevel();
    const IWalkSite* office = level ? walkSiteOf(level->getMainOffice()) : nullptr;
    if (!office)
        return core::vector2df();
    if (index >= 0 && ArrivalPoints.size() > 1) {
        const core::vector2df start = office->getWorkerArrivalPoint(GameNameConstants::Worker1, -1);
        // Reachable points, farthest first.
        core::array<core::vector2df> points;
        // Runs parallel to points: both get their insertion at the same index, so entry n of one
        // belongs to entry n of the other.
        core::array<s32> lengths;
        for (const core::vector2df& point : ArrivalPoints) {
            const s32 length = level->getPathLength(start, point);
            if (length == -1)
                continue;
            u32 at = 0;
            // The >= puts a point behind others of equal length, so ties keep the order of
            // ArrivalPoints.
            while (at < lengths.size() && lengths[at] >= length)
                ++at;
            points.insert(point, at);
            lengths.insert(length, at);
        }
        const s32 k = static_cast<s32>(points.size());
        if (k > 0) {
            // Lines up the last expected worker with the nearest point. With 3 points and 2
            // workers, index 0 gives d = 1 and index 1 gives d = 2, so the farthest stays free.
            // With 4 workers index 0 gives -1 and falls back to the nearest point, while 1 to 3
            // take points 0 to 2.
            const s32 d = k + index - ExpectedWorkerCount;
            return d >= 0 && d < k ? points[static_cast<u32>(d)] : points[static_cast<u32>(k - 1)];
        }
    }
    // The origin stands for "none chosen yet", in which case the first arrival point serves.
    if (!ChosenArrivalPoint.equals(core::vector2df(), 1e-6f))
        return ChosenArrivalPoint;
    return ArrivalPoints.empty() ? core::vector2df() : ArrivalPoints[0];
}

// Returns null when the building has no such entry. There is no lower bound: taking 5 from 3
// leaves -2, so the caller has to check the stock beforehand.
GResourceAmounts::Node* GBuildingNode::takeResource(SNameId id, s32 amount) {
    GResourceAmounts::Node* entry = getResourceAmounts().find(id);
    if (entry)
        entry->getValue() -= amount;
    return entry;
}

// Unlike takeResource, this goes through the index operator, so a resource that is missing from
// the store gets an entry.
void GBuildingNode::takeResources(const GResourceAmounts& amounts) {
    GResourceAmounts& store = getResourceAmounts();
    for (auto it = amounts.getIterator(); !it.atEnd(); ++it)
        store[it->getKey()] -= it->getValue();
}

// --- Anchor points --------------------------------------------------------------------------

core::vector2df GBuildingNode::convertPoint2d(const core::vector2df& point, const BaseNode* target) const {
    const core::vector3df converted = convertPoint3d(core::vector3df(point.x, point.y, 0.f), target);
    return planar(converted);
}

core::vector3df GBuildingNode::convertPoint3d(const core::vector3df& point, const BaseNode* target) const {
    // Without a target, or when its transform has no inverse, the point comes back unconverted.
    if (!target)
        return point;
    core::matrix4 inverse;
    if (!target->getAbsoluteTransform().getInverse(inverse))
        return point;
    // Goes by way of absolute space: the building's transform leads out of its own space, the
    // target's inverse leads into the target's.
    return inverse.transformVect(getAbsoluteTransform().transformVect(point));
}

void GBuildingNode::convertAnchorPoints(GWGridNode* grid, BaseNode* world) {
    // A second run would apply the transforms to points already converted, so the flag lets it
    // happen once until bindArrivalPoints resets it. The grid only has to exist; it is not used
    // further.
    if (!grid || !world || AnchorsConverted)
        return;
    AnchorsConverted = true;
    // convertPoint3d reads the absolute transform, so it must be up to date before the first point
    // is converted.
    updateAbsoluteTransform();
    for (core::vector2df& point : ArrivalPoints)
        point = convertPoint2d(point, world);
    WorkerLookPosition = convertPoint2d(WorkerLookPosition, world);
    // The resource point goes into the space of the on-road node, not the world's, and stays
    // unconverted without that node.
    if (GGameLevelScene* level = getLevel())
        if (BaseNode* onRoad = level->getOnRoadNode())
            ResourceAppearPosition = convertPoint3d(ResourceAppearPosition, onRoad);
}

// --- Work step times -----------------------------------------------------------------------------

const SWorkStateTimes* GBuildingNode::workStateTimes() const {
    // Two lookups in a row, first by worker kind and then by the building's work states. A miss in
    // either gives null, which the methods below turn into 0.
    const GObjectsConfiguration* objects = getObjectsConfiguration();
    if (!objects)
        return nullptr;
    const auto* kind = objects->WorkerActions.find(workerTemplateId());
    if (!kind)
        return nullptr;
    const auto* times = kind->getValue().find(workerWorkStates());
    return times ? &times->getValue() : nullptr;
}

s32 GBuildingNode::workStepCount() const {
    const SWorkStateTimes* times = workStateTimes();
    return times ? static_cast<s32>(times->ActionTime.size()) : 0;
}

// An index out of range gives 0, whereas workAnimTime falls back to the last entry.
s32 GBuildingNode::workStepTime(s32 index) const {
    const SWorkStateTimes* times = workStateTimes();
    if (!times || index < 0 || index >= static_cast<s32>(times->ActionTime.size()))
        return 0;
    return times->ActionTime[static_cast<u32>(index)];
}

s32 GBuildingNode::workAnimTime(s32 index) const {
    const SWorkStateTimes* times = workStateTimes();
    if (!times || times->AnimTime.empty())
        return 0;
    const s32 last = static_cast<s32>(times->AnimTime.size()) - 1;
    // Any index outside the table takes the last time: with 3 entries, both -1 and 5 read entry 2.
    return times->AnimTime[static_cast<u32>(index < 0 || index > last ? last : index)];
}

// Finds how many actions fit into the first animation, then charges each step its animation's time
// divided by that number. For animations 1000 and 800 with three actions of 400, two fit, so 2
// steps take 500 + 400 = 900.
s32 GBuildingNode::totalWorkTime(s32 steps) const {
    const SWorkStateTimes* times = workStateTimes();
    if (!times || times->AnimTime.empty())
        return 0;
    const core::array<s32>& anim = times->AnimTime;
    const core::array<s32>& actions = times->ActionTime;
    const s32 first = anim[0];
    s32 rest = first;
    s32 fitting = 0;
    for (s32 action : actions) {
        // An action that uses up the rest exactly still fits; the first that does not ends the
        // count, even if a later one is shorter.
        if (rest - action < 0)
            break;
        rest -= action;
        ++fitting;
    }
    // When not even the first action fits, the divisor is 1, which avoids a division by zero.
    const s32 divisor = fitting == 0 ? 1 : fitting;
    s32 total = 0;
    s32 summed = 0;
    for (; summed < steps && summed < static_cast<s32>(anim.size()); ++summed)
        total += anim[static_cast<u32>(summed)] / divisor;
    // Steps beyond the table are charged at the first animation's rate, but only when they exceed
    // the animations times the divisor. In the example above, 5 steps exceed 2 * 2, so 3 * 500 is
    // added to 900, giving 2400.
    if (static_cast<s32>(anim.size()) * divisor < steps)
        total += (first / divisor) * (steps - summed);
    return total;
}

} // namespace qen
