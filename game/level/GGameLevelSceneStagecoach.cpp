#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "game/level/GDilizhansNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/IResidentOffice.h"
#include "game/level/IWalkSite.h"
#include "game/level/events/GameEvents.h"

namespace qen {

namespace {

const SNameId kDestinationPoint("DestinationPoint");
const SNameId kSourcePoint("SourcePoint");

GObjectNode* firstOffice(const core::array<GObjectNode*>& places) {
    for (GObjectNode* place : places) {
        if (residentOfficeOf(place))
            return place;
    }
    return nullptr;
}

// Where the characters of a level's first visit appear: the destination's
// "SourcePoint" child, placed relative to it.
core::vector3df arrivalStart(const GObjectNode* destination) {
    core::vector3df start = destination->getPosition();
    if (const BaseNode* source = destination->findChildByName(kSourcePoint, 1))
        start += source->getPosition();
    return start;
}

} // namespace

void GGameLevelScene::spawnStagecoach(SNameId group) {
    GObjectNode* destination = nullptr;
    if (group == SNameId()) {
        for (GObjectNode* place : getWorkingPlaces()) {
            if (place->getName() == kDestinationPoint) {
                destination = place;
                break;
            }
        }
        if (!destination) {
            FinalDepartureDone = true;
            return;
        }
    } else {
        const auto* places = PlacesByGroup.find(group);
        destination = places ? firstOffice(places->getValue()) : nullptr;
        if (!destination) {
            // Nobody to bring the characters to: the stage goes on without
            // a visit rather than waiting paused for one.
            core::log(ELL_WARNING,
                      "Level: the stage group %s has no main office, the stage starts without the stagecoach",
                      group.getName().c_str());
            Paused = false;
            core::refptr<GEventStageReady> ready(new GEventStageReady());
            RouteEvent(this, ERM_BUBBLE, ready.get());
            return;
        }
    }
    if (IWalkSite* site = walkSiteOf(destination)) {
        site->updateReachability();
        // The office of the new stage takes over the running office's look.
        const IWalkSite* office = walkSiteOf(MainOffice.get());
        GBuildingConfiguration* record = office ? office->getConfiguration() : nullptr;
        if (group != SNameId() && record) {
            site->setConfiguration(record);
            destination->setTemplateName(MainOffice->getTemplateName());
            site->convertAnchorPoints(Grid, SceneLayer);
        }
    }

    // The stagecoach of the stage before must not take this stage's events.
    if (BaseNode* old = StagecoachNode.get()) {
        if (BaseNode* parent = old->getParent())
            parent->removeChild(old);
    }
    auto* coach = new GDilizhansNode(SContentKey(), this, getSceneManager());
    coach->setLevel(this);
    coach->releaseRef();
    Stagecoach = coach;
    StagecoachNode = coach;
    OwnStagecoach = true;
    if (StageIndex < 0)
        coach->startArrival(destination, arrivalStart(destination));
    else
        coach->startRelocation(destination, MainOffice.get());
    StagecoachStarted = true;
}

} // namespace qen
