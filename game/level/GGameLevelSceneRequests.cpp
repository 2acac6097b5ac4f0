/*
 * Answers requests by filtering the working places and, where one building is needed, drawing one
 * of the matches at random. Breaks and fires share one routine and differ in the condition they
 * set, 2 or 3, and in the modifier that permits them. Modifier requests feed a recomputation that
 * also clears conditions no longer permitted, so a change of modifiers can end a break or a fire.
 * The pause and time-stop requests only switch state, and the building query writes its answer
 * into the event.
 */
#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/math/CRandomGenerator.h"
#include "core/threads/CScheduler.h"
#include "game/app/GRandomEventList.h"
#include "game/app/events/GEventBuildingRequest.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/ILevelPlace.h"
#include "game/level/IWalkSite.h"
#include "game/level/events/GameEvents.h"

// The requests of random events, tutorials and windows: breaking a
// building, setting one on fire, putting out a resource pile, pausing,
// stopping the time, changing a level modifier and asking whether a
// building stands; and the level modifiers they recompute.

namespace qen {

namespace {

// Only buildings that have run this long since their last build or repair
// break or catch fire.
constexpr s32 kMinimumRunningTime = 9999;

CRandomGenerator* randomGenerator() {
    CEngineServices* services = CEngineServices::instance();
    return services ? services->getRandomGenerator() : nullptr;
}

// One of `count` candidates, by the engine's multiply-with-carry pair.
u32 chooseIndex(u32 count) {
    // The count must not be zero, so callers leave first when they have no candidates. A draw of
    // 17 among 5 gives index 2; without a generator the first candidate is taken.
    CRandomGenerator* random = randomGenerator();
    return random ? random->nextMWC() % count : 0;
}

const GBuildingConfiguration* configurationOf(GObjectNode* object) {
    const ILevelPlace* place = levelPlaceOf(object);
    return place ? place->getConfiguration() : nullptr;
}

bool isProduceBuilding(GObjectNode* object) {
    const GBuildingConfiguration* configuration = configurationOf(object);
    return configuration && configuration->Kind == GBK_PRODUCE;
}

} // namespace

// An empty list sets no condition, and a place must satisfy both lists. An object without a
// configuration fails as soon as types are given, even if its name is listed.
bool GGameLevelScene::matchesRequest(GObjectNode* place,
                                     const core::array<SNameId>& types,
                                     const core::array<SNameId>& names) {
    const GBuildingConfiguration* configuration = configurationOf(place);
    if (!types.empty() && !(configuration && types.linearSearch(configuration->Name) >= 0))
        return false;
    return names.empty() || names.linearSearch(place->getName()) >= 0;
}

// --- Level modifiers ---------------------------------------------------------------------

void GGameLevelScene::applyLevelModifiers() {
    if (!LevelConfiguration)
        return;
    // Only idle working places contribute. The pointers are borrowed from the configurations, so
    // the list is good for this call alone.
    core::array<const GLevelModifierList*> standing;
    for (GObjectNode* object : getWorkingPlaces()) {
        const ILevelPlace* place = levelPlaceOf(object);
        const GBuildingConfiguration* configuration = place ? place->getConfiguration() : nullptr;
        if (configuration && configuration->LevelModifiers && place->isIdle())
            standing.push_back(configuration->LevelModifiers.get());
    }
    // The end-stage modifiers count between the completion of the stage in its final group and the
    // moment StageFinishing is set.
    const bool endOfStage = FinalTutorialGroup && StageCompleted && !StageFinishing && GlobalConfig;
    SLevelModifierValues& values = LevelConfiguration->ModifierValues;
    recomputeLevelModifiers(
        values, ModifierRequests, standing, endOfStage ? &GlobalConfig->endStageModifiers : nullptr);

    // Runs after the recomputation because it reads the new values through the reference. A
    // building in condition 2 returns to 0 when breaking is now forbidden, one in condition 3 when
    // fires are.
    for (GObjectNode* object : getWorkingPlaces()) {
        ILevelPlace* place = levelPlaceOf(object);
        if (!place)
            continue;
        const s32 condition = place->getPlaceCondition();
        if ((condition == 2 && !values.CanBuildingsBroke) || (condition == 3 && !values.CanBuildingsFire))
            place->setPlaceCondition(0);
    }
}

bool GGameLevelScene::onModifierRequest(GEventLevelModifierRequest* event) {
    // A name that is no modifier type is logged and changes nothing, but the
    // modifiers are still recomputed.
    ModifierRequests.request(core::stringw(event->Modifier.getName()), event->Value);
    applyLevelModifiers();
    return true;
}

// --- Breaks and fires ----------------------------------------------------------------------

void GGameLevelScene::breakRandomBuilding(const GEventBuildingRequest& request, s32 condition) {
    if (!LevelConfiguration)
        return;
    const SLevelModifierValues& values = LevelConfiguration->ModifierValues;
    // Condition 2 asks the modifier for breaking; 3 asks the one for fires.
    if (!(condition == 2 ? values.CanBuildingsBroke : values.CanBuildingsFire))
        return;
    // Only the running stage's standing buildings: hidden places, the
    // places of later stages and foreign buildings are left alone.
    core::array<GObjectNode*> candidates;
    // The running time must exceed the minimum, so 9999 is too short and 10000 is enough.
    // Completing or repairing a building sets it back to 0.
    for (GObjectNode* object : getWorkingPlaces()) {
        const ILevelPlace* place = levelPlaceOf(object);
        if (place && place->isIdle() && isProduceBuilding(object) && place->getRunningTime() > kMinimumRunningTime &&
            matchesRequest(object, request.BuildingTypes, request.PlaceNames))
            candidates.push_back(object);
    }
    if (candidates.empty())
        return;
    GObjectNode* chosen = candidates[chooseIndex(candidates.size())];
    levelPlaceOf(chosen)->setPlaceCondition(condition);
    // Recomputed after the new condition is set, so that the modifiers reflect it.
    applyLevelModifiers();
}

bool GGameLevelScene::onBreakRequest(GEventBreakBuildingRequest* event) {
    breakRandomBuilding(*event, 2);
    return true;
}

bool GGameLevelScene::onFireRequest(GEventFireBuildingRequest* event) {
    breakRandomBuilding(*event, 3);
    return true;
}

// --- Resource piles --------------------------------------------------------------------------

bool GGameLevelScene::onResourcesRequest(GEventResourcesRequest* event) {
    if (!OnRoadNode)
        return false;
    core::array<GObjectNode*> candidates;
    // Unlike a break, a pile needs a building that workers can reach, and its running time does
    // not matter.
    for (GObjectNode* object : getWorkingPlaces()) {
        const ILevelPlace* place = levelPlaceOf(object);
        const IWalkSite* site = walkSiteOf(object);
        if (place && place->isIdle() && isProduceBuilding(object) && site && site->isReachable() &&
            matchesRequest(object, event->BuildingTypes, event->PlaceNames))
            candidates.push_back(object);
    }
    if (candidates.empty())
        return true;
    // The building is chosen before canProduce is asked, so an unsuitable choice ends the request
    // and no other candidate is tried.
    ILevelPlace* chosen = levelPlaceOf(candidates[chooseIndex(candidates.size())]);
    // A building whose last produce still lies on the ground gets no pile.
    if (!chosen->canProduce())
        return true;
    // The template may be missing; the pile is then requested with a null configuration and the
    // template's name.
    GBuildingConfiguration* configuration =
        ObjectsConfiguration ? ObjectsConfiguration->findBuildingTemplate(event->Template) : nullptr;
    GResourceAmounts amounts;
    CRandomGenerator* random = randomGenerator();
    for (auto range = event->Resources.getIterator(); !range.atEnd(); ++range) {
        const SIntRange& bounds = range->getValue();
        // Bounds of 3 and 7 are drawn at random, while 5 and 5 give 5 without a draw. Without a
        // generator the minimum is used. The casts to unsigned expect bounds that are not
        // negative.
        const s32 amount =
            random && bounds.Max > bounds.Min
                ? static_cast<s32>(random->randomInRange(static_cast<u32>(bounds.Min), static_cast<u32>(bounds.Max)))
                : bounds.Min;
        amounts[range->getKey()] += amount;
    }
    chosen->spawnResourcePile(OnRoadNode, configuration, event->Template, amounts);
    return true;
}

// --- Pause, time stop and queries -------------------------------------------------------------

bool GGameLevelScene::onPauseRequest(GEventPauseRequest* event) {
    // The level's flags, the random events and the scheduler switch together, so no scheduled work
    // runs on while the level stands still. Paused is shared with onStagePrepared, and a request
    // to resume lifts that pause too.
    const bool pause = event->Pause;
    Paused = pause;
    ModalPause = pause;
    if (LevelConfiguration && LevelConfiguration->RandomEvents)
        LevelConfiguration->RandomEvents->setSuspended(pause);
    if (CScheduler* scheduler = SceneNode::getScheduler())
        scheduler->setEnabled(!pause);
    return false;
}

bool GGameLevelScene::onTimeStopRequest(GEventTimeStopRequest* event) {
    TimeStopRequested = event->Stop;
    return false;
}

bool GGameLevelScene::onBuildingExistsQuery(GEventBuildingExistsQuery* event) {
    // The answer starts as false and turns true at the first match. An empty list of types finds
    // nothing here, whereas in matchesRequest it admits any place.
    event->Answer = false;
    for (GObjectNode* object : getWorkingPlaces()) {
        const GBuildingConfiguration* configuration = configurationOf(object);
        if (configuration && event->BuildingTypes.linearSearch(configuration->Name) >= 0) {
            event->Answer = true;
            break;
        }
    }
    return true;
}

} // namespace qen
