#include "game/level/GGameLevelScene.h"

#include "audio/CSoundManager.h"
#include "core/Log.h"
#include "core/events/EventMap.h"
#include "core/properties/PropertyReading.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GameNameConstants.h"
#include "game/app/events/GEventBuildingRequest.h"
#include "game/level/GMultipleHolesNode.h"
#include "game/level/GObjectNode.h"
#include "game/level/GWGridNode.h"
#include "game/level/IWalkSite.h"
#include "game/level/events/GameEvents.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

const SNameId kSceneName("Scene");
const SNameId kGridName("WGrid");
const SNameId kBuildingsName("Buildings");
const SNameId kOnRoadName("OnRoadLocations");
const SNameId kCargosName("Cargos");
const SNameId kEffectsName("Effects");
const SNameId kMicroTutorialName("MicroTutorial");
const SNameId kBuildingPlace("BuildingPlace");
const core::stringc kLastSceneSetting("IsLevelLastScene");
const core::stringc kLevelIndexSetting("LevelIndex");
// The sound group of a level's sounds.
constexpr s32 kLevelSoundGroup = 2;

CProfile* activeProfile() {
    CQENDevice* device = getDevice();
    CProfileService* profiles = device ? device->ProfileService.get() : nullptr;
    return profiles ? profiles->getActiveProfile() : nullptr;
}

BaseNode* makeRunTimeLayer(BaseNode* parent) {
    auto* layer = new BaseNode(SContentKey(), parent);
    // Left out when the scene is written, and not cloned with it.
    layer->setPartNode(true);
    layer->releaseRef();
    return layer;
}

bool isResourcePickupNode(const GObjectNode* location) {
    const IWalkSite* site = walkSiteOf(location);
    return site && site->isResourcePickup();
}

template <class T>
void appendAll(core::array<T>& target, const core::array<T>& source) {
    for (const T& item : source)
        target.push_back(item);
}

} // namespace

GGameLevelScene::GGameLevelScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : SceneNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
    addCategories(EEC_GAME);
}

GGameLevelScene::~GGameLevelScene() {
    if (LevelConfiguration && LevelConfiguration->RandomEvents)
        LevelConfiguration->RandomEvents->stop();
    for (GObjectNode* pickup : ResourcePickups)
        pickup->releaseRef();
    ResourcePickups.clear();
    PathFinder.release();
    // The level's own sounds end with it. A level that was in a scene
    // manager had a device; one that never was has no sounds to stop (and
    // must not make a device on its way out).
    if (getSceneManager())
        if (CSoundManager* sounds = getDevice()->SoundManager.get())
            sounds->stopGroup(kLevelSoundGroup);
    TimerClient::setScheduler(nullptr);
}

// --- Events ----------------------------------------------------------------------

const EventMap& GGameLevelScene::getEventMap() {
    static const EventMap map(SceneNode::getEventMap(),
                              {
                                  EventMap::row<&GGameLevelScene::onNavigatedTo>(),
                                  EventMap::row<&GGameLevelScene::onNavigation>(),
                                  EventMap::row<&GGameLevelScene::onButtonClick>(),
                                  EventMap::row<&GGameLevelScene::onStagePrepared>(),
                                  EventMap::row<&GGameLevelScene::onStageStarted>(),
                                  EventMap::row<&GGameLevelScene::onStageCompleted>(),
                                  EventMap::row<&GGameLevelScene::onGroupStarted>(),
                                  EventMap::row<&GGameLevelScene::onGroupCompleted>(),
                                  EventMap::row<&GGameLevelScene::onObjectiveCompleted>(),
                                  EventMap::row<&GGameLevelScene::onObjectivesChanged>(),
                                  EventMap::row<&GGameLevelScene::onPressClickDismissed>(),
                                  EventMap::row<&GGameLevelScene::onBuildingCompleted>(),
                                  EventMap::row<&GGameLevelScene::onOnRoadMaterialsTaken>(),
                                  EventMap::row<&GGameLevelScene::onBuildingRepaired>(),
                                  EventMap::row<&GGameLevelScene::onFirePutOut>(),
                                  EventMap::row<&GGameLevelScene::onStageReady>(),
                                  EventMap::row<&GGameLevelScene::onOfficeCompressed>(),
                                  EventMap::row<&GGameLevelScene::onBreakRequest>(),
                                  EventMap::row<&GGameLevelScene::onFireRequest>(),
                                  EventMap::row<&GGameLevelScene::onResourcesRequest>(),
                                  EventMap::row<&GGameLevelScene::onPauseRequest>(),
                                  EventMap::row<&GGameLevelScene::onTimeStopRequest>(),
                                  EventMap::row<&GGameLevelScene::onModifierRequest>(),
                                  EventMap::row<&GGameLevelScene::onBuildingExistsQuery>(),
                              });
    return map;
}

bool GGameLevelScene::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GGameLevelScene::onNavigation(CEventSceneNavigationStart* event) {
    if (event->to == this) {
        TimerClient::setScheduler(SceneNode::getScheduler());
        applyLevelModifiers();
        postRefreshEvent();
        rebuildWalkCosts();
        return true;
    }
    if (event->from == this)
        TimerClient::setScheduler(nullptr);
    return false;
}

bool GGameLevelScene::onNavigatedTo(CEventSceneNavigationEnd*) {
    if (SceneManager* manager = getSceneManager())
        manager->updateAbsoluteTransform();
    // The scene is laid out now: the objects' points take their places.
    for (GObjectNode* object : AllObjects)
        if (IWalkSite* site = walkSiteOf(object))
            site->convertAnchorPoints(Grid, SceneLayer);
    return false;
}

bool GGameLevelScene::onButtonClick(CEventControlClicked*) {
    if (Paused || !StageReady)
        return true;
    if (ClockStopped)
        setClockStopped(false);
    return false;
}

// --- Loading ------------------------------------------------------------------------

void GGameLevelScene::evaluateReentry() {
    if (EntryEvaluated)
        return;
    EntryEvaluated = true;
    CProfile* profile = activeProfile();
    if (!profile)
        return;
    readPresent(*profile, kLastSceneSetting, Reentered);
    profile->setBool(kLastSceneSetting, true);
    profile->save();
}

void GGameLevelScene::afterLoad() {
    // Bound once per tree; binding again starts from nothing.
    Places.clear();
    PlacesByGroup.clear();
    OnRoadLocations.clear();
    HiddenOnRoadByGroup.clear();
    HiddenOthersByGroup.clear();
    AllObjects.clear();
    for (GObjectNode* pickup : ResourcePickups)
        pickup->releaseRef();
    ResourcePickups.clear();
    SceneLayer = findChildByName(kSceneName, 1);
    if (!SceneLayer)
        SceneLayer = this;
    if (!MarkerLayer || MarkerLayer->getParent() != SceneLayer) {
        MarkerLayer = makeRunTimeLayer(SceneLayer);
        MarkerLayer2 = makeRunTimeLayer(SceneLayer);
    }

    Grid = nodeCast<GWGridNode>(SceneLayer->findChildByName(kGridName, 1));
    if (Grid) {
        Grid->rasterizeRoads();
        if (Grid->isUsable()) {
            PathFinder.allocate(Grid->getColumns(), Grid->getRows());
        } else {
            core::log(ELL_ERROR, "Level: the walk grid has no cells, the level walks nowhere");
            Grid = nullptr;
        }
    }
    bindPlaces();
    bindOnRoadLocations();
    deactivateUnhittableOnRoad();
    CargosNode = SceneLayer->findChildByName(kCargosName, 1);
    EffectsNode = SceneLayer->findChildByName(kEffectsName, 1);
    if (!EffectsNode)
        EffectsNode = CargosNode;
    bindMicroTutorial();

    if (CProfile* profile = activeProfile()) {
        s32 index = 0;
        readPresent(*profile, kLevelIndexSetting, index);
        LevelNumber = index + 1;
    }
}

void GGameLevelScene::bindPlaces() {
    BuildingsNode = SceneLayer->findChildByName(kBuildingsName, 1);
    if (!BuildingsNode)
        return;
    for (BaseNode* child : BuildingsNode->getChildren()) {
        if (child->isOfType(ELT_BUILDING)) {
            Places.push_back(static_cast<GObjectNode*>(child));
            AllObjects.push_back(static_cast<GObjectNode*>(child));
            setPlaceStageActive(static_cast<GObjectNode*>(child), false);
            continue;
        }
        core::array<GObjectNode*>& group = PlacesByGroup[child->getName()];
        for (BaseNode* member : child->getChildren()) {
            if (!member->isOfType(ELT_BUILDING))
                continue;
            group.push_back(static_cast<GObjectNode*>(member));
            AllObjects.push_back(static_cast<GObjectNode*>(member));
            setPlaceStageActive(static_cast<GObjectNode*>(member), false);
        }
    }
}

void GGameLevelScene::bindOnRoadLocations() {
    OnRoadNode = SceneLayer->findChildByName(kOnRoadName, 1);
    if (!OnRoadNode)
        return;
    for (BaseNode* child : OnRoadNode->getChildren()) {
        if (child->isOfType(ELT_ON_ROAD_LOCATION)) {
            auto* location = static_cast<GObjectNode*>(child);
            if (isResourcePickupNode(location)) {
                addOnRoadResource(location);
                continue;
            }
            OnRoadLocations.push_back(location);
            AllObjects.push_back(location);
            continue;
        }
        // A group, revealed as a whole later.
        child->setVisible(true);
        core::array<GObjectNode*>& locations = HiddenOnRoadByGroup[child->getName()];
        core::array<BaseNode*>& others = HiddenOthersByGroup[child->getName()];
        for (BaseNode* member : child->getChildren()) {
            if (member->isOfType(ELT_ON_ROAD_LOCATION)) {
                auto* location = static_cast<GObjectNode*>(member);
                locations.push_back(location);
                if (!isResourcePickupNode(location))
                    AllObjects.push_back(location);
            } else {
                others.push_back(member);
            }
        }
    }
}

void GGameLevelScene::bindMicroTutorial() {
    MicroTutorialNode = SceneLayer->findChildByName(kMicroTutorialName, 1);
    if (!MicroTutorialNode)
        return;
    for (BaseNode* hint : MicroTutorialNode->getChildren()) {
        if (auto* overlay = nodeCast<GMultipleHolesNode>(hint)) {
            overlay->setLevel(this);
            overlay->setVisible(false);
        }
    }
}

// --- Set-up -------------------------------------------------------------------------

void GGameLevelScene::setObjectsConfiguration(GObjectsConfiguration* configuration) {
    ObjectsConfiguration.share(configuration);
}

void GGameLevelScene::configurePlace(GObjectNode* place, s32 number, bool stageActive) {
    place->setLevel(this);
    SNameId templateId = place->getTemplateName();
    if (templateId.isEmpty()) {
        templateId = kBuildingPlace;
        place->setVisible(false);
        place->setEnabled(false);
        core::log(ELL_WARNING, "Undefined building template detected on place %d!", number);
    } else if (!place->isVisible()) {
        templateId = kBuildingPlace;
        place->setEnabled(false);
        core::log(ELL_WARNING, "Invisible building detected on place %d!", number);
    } else if (!place->isEnabled()) {
        place->setEnabled(true);
        core::log(ELL_WARNING, "Disabled building detected on place %d!", number);
    }
    GBuildingConfiguration* record = ObjectsConfiguration->findBuildingTemplate(templateId);
    if (!record) {
        record = ObjectsConfiguration->findBuildingTemplate(kBuildingPlace);
        place->setEnabled(false);
        place->setVisible(false);
        core::log(ELL_WARNING, "Wrong building template detected on place %d!", number);
    }
    if (IWalkSite* site = walkSiteOf(place)) {
        site->setConfiguration(record);
        site->setStageActive(stageActive);
    }
    place->bindRenderRect();
}

void GGameLevelScene::setPlaceStageActive(GObjectNode* object, bool active) {
    if (IWalkSite* site = walkSiteOf(object))
        site->setStageActive(active);
}

// Every on-road object of the scene file, loose or in a group, pickups too.
void GGameLevelScene::deactivateUnhittableOnRoad() {
    if (!OnRoadNode)
        return;
    auto deactivate = [](BaseNode* node) {
        if (!node->isOfType(ELT_ON_ROAD_LOCATION))
            return false;
        if (IWalkSite* site = walkSiteOf(static_cast<GObjectNode*>(node)))
            site->setInactive(!node->canBeHit());
        return true;
    };
    for (BaseNode* child : OnRoadNode->getChildren())
        if (!deactivate(child))
            for (BaseNode* member : child->getChildren())
                deactivate(member);
}

// The on-road object takes the configuration of its template; false when
// it has none.
bool GGameLevelScene::configureOnRoadLocation(GObjectNode* location) {
    location->setLevel(this);
    const SNameId templateId = location->getTemplateName();
    GBuildingConfiguration* record = templateId.isEmpty() || !ObjectsConfiguration
                                         ? nullptr
                                         : ObjectsConfiguration->findBuildingTemplate(templateId);
    IWalkSite* site = walkSiteOf(location);
    if (record && site)
        site->setConfiguration(record);
    return record != nullptr;
}

void GGameLevelScene::setLevelConfiguration(GLevelConfiguration* configuration) {
    evaluateReentry();
    LevelConfiguration.share(configuration);
    if (!configuration)
        return;
    if (ObjectsConfiguration) {
        s32 number = 1;
        for (GObjectNode* place : Places)
            configurePlace(place, number++, true);
        for (auto group = PlacesByGroup.getIterator(); !group.atEnd(); ++group) {
            number = 1;
            for (GObjectNode* place : group->getValue())
                configurePlace(place, number++, false);
        }
        for (GObjectNode* location : OnRoadLocations) {
            if (!configureOnRoadLocation(location)) {
                location->setEnabled(false);
                location->setVisible(false);
                location->setCanBeHit(false);
            }
        }
    }
    for (auto group = HiddenOnRoadByGroup.getIterator(); !group.atEnd(); ++group) {
        for (GObjectNode* location : group->getValue()) {
            configureOnRoadLocation(location);
            location->setEnabled(false);
            location->setVisible(false);
        }
    }
    for (auto group = HiddenOthersByGroup.getIterator(); !group.atEnd(); ++group) {
        for (BaseNode* node : group->getValue()) {
            node->setVisible(false);
            node->setCanBeHit(false);
        }
    }
    addStock(configuration->InitResources);
    // The main office holds the starting resources too.
    if (GObjectNode* office = MainOffice.get())
        office->addResources(configuration->InitResources);
}

void GGameLevelScene::appendGroupPlaces(SNameId group) {
    if (const auto* places = PlacesByGroup.find(group))
        appendAll(ActivePlaces, places->getValue());
}

void GGameLevelScene::startLevel() {
    evaluateReentry();
    if (LevelObjective) {
        const core::array<SNameId> stageGroups = LevelObjective->getStageBuildingsGroups();
        if (!stageGroups.empty() && !stageGroups[0].isEmpty())
            appendGroupPlaces(stageGroups[0]);
    }
    if (LevelConfiguration) {
        if (!LevelConfiguration->CommonBuildingGroup.isEmpty())
            appendGroupPlaces(LevelConfiguration->CommonBuildingGroup);
        if (LevelConfiguration->RandomEvents)
            LevelConfiguration->RandomEvents->start(this, SceneNode::getScheduler());
    }
    postRefreshEvent();
    rebuildWalkCosts();
}

// --- The tick ------------------------------------------------------------------------

void GGameLevelScene::setStageClock(s32 timeLimitMs, bool withoutTime) {
    StageTimeLimit = timeLimitMs;
    StageWithoutTime = withoutTime;
    StageElapsed = 0;
    StageCountedTime = 0;
}

bool GGameLevelScene::update(u32 elapsed) {
    // A stagecoach node that went away takes its visit with it.
    if (OwnStagecoach && !StagecoachNode) {
        Stagecoach = nullptr;
        OwnStagecoach = false;
    }
    if (Stagecoach)
        Stagecoach->update(elapsed);
    if (Paused)
        return true;
    advanceHighlightQueue(elapsed);
    const s32 dt = static_cast<s32>(elapsed);
    if (!ClockStopped && !TimeStopRequested) {
        if (!FinalTutorialGroup && !StageWithoutTime) {
            StageElapsed += dt;
            if (StageElapsed < StageTimeLimit)
                StageCountedTime += dt;
        }
        LevelTime += dt;
    }
    updateMicroTutorialTimers(elapsed);
    return true;
}

void GGameLevelScene::setSchedulerEnabled(bool enabled) {
    if (enabled && ModalPause)
        return;
    if (CScheduler* scheduler = SceneNode::getScheduler())
        scheduler->setEnabled(enabled);
}

void GGameLevelScene::setClockStopped(bool stopped) {
    ClockStopped = stopped;
    if (LevelConfiguration && LevelConfiguration->RandomEvents)
        LevelConfiguration->RandomEvents->setSuspended(stopped);
}

GObjectNode* GGameLevelScene::findObjectByName(SNameId name) const {
    for (GObjectNode* location : OnRoadLocations)
        if (location->getName() == name)
            return location;
    for (auto group = HiddenOnRoadByGroup.getIterator(); !group.atEnd(); ++group)
        for (GObjectNode* location : group->getValue())
            if (location->getName() == name)
                return location;
    return nullptr;
}

// --- Walking -------------------------------------------------------------------------

bool GGameLevelScene::findWalkPath(const core::vector2df& from,
                                   const core::vector2df& to,
                                   GPointPath& path,
                                   bool smooth) {
    return findWorldPath(Grid, PathFinder, from, to, path, smooth);
}

s32 GGameLevelScene::getPathLength(const core::vector2df& from, const core::vector2df& to) {
    return findPathLength(Grid, PathFinder, from, to);
}

void GGameLevelScene::rebuildWalkCosts() {
    if (!Grid)
        return;
    PathFinder.fillCost(GWalkPathFinder::kBlocked);
    const s32 columns = Grid->getColumns();
    const s32 rows = Grid->getRows();
    if (Grid->getCells().size() < static_cast<u32>(columns * rows))
        return;
    for (s32 r = 0; r < rows; ++r)
        for (s32 c = 0; c < columns; ++c)
            if (Grid->isRoadCell(c, r))
                PathFinder.setCost(c, r, 0);
    for (GObjectNode* location : OnRoadLocations) {
        const IWalkSite* site = walkSiteOf(location);
        if (!site || (site->getWorkState() == IWalkSite::kWorkStateCompleted && site->hidesUnreachableAfterBuild()))
            continue;
        if (location->isVisible() && location->isEnabled())
            setFootprintCells(*Grid, PathFinder, site->getFootprintPoints(), GWalkPathFinder::kBlocked);
    }
    for (GObjectNode* location : OnRoadLocations)
        if (IWalkSite* site = walkSiteOf(location))
            site->updateReachability();
    for (GObjectNode* place : getWorkingPlaces())
        if (IWalkSite* site = walkSiteOf(place))
            site->updateReachability();
    updateHighlights();
}

} // namespace qen
