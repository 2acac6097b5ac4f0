#pragma once

#include "core/Types.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "game/app/GResourceAmounts.h"

namespace qen {

class BaseNode;
class GBuildingConfiguration;
class GBuildingNode;
class GObjectNode;

// What the level's reactions to its events and requests ask of a building
// on one of its places (and of an on-road object, which is one too): its
// type, condition and running time, whether it stands idle or can produce,
// and the random resource piles it can put out. The buildings library
// implements it beside the node base; the operations carry the building's
// own names.
class ILevelPlace {
public:
    virtual ~ILevelPlace() = default;

    // The building type; null before one is set.
    virtual GBuildingConfiguration* getConfiguration() const = 0;
    virtual void setConfiguration(GBuildingConfiguration* configuration) = 0;
    // The condition codes of the buildings: -1 foreign, 0 normal, 1 busy,
    // 2 broken, 3 on fire. Setting one gives the building no task.
    virtual s32 getPlaceCondition() const = 0;
    virtual void setPlaceCondition(s32 condition) = 0;
    // Visible, built and in normal condition.
    virtual bool isIdle() const = 0;
    // Idle, reachable and with no produce left lying on the ground.
    virtual bool canProduce() const = 0;
    virtual bool isInactive() const = 0;
    virtual void setInactive(bool inactive) = 0;
    // Whether the building takes part in the running stage.
    virtual bool isStageActive() const = 0;
    // Milliseconds since its last build or repair while stage-active.
    virtual s32 getRunningTime() const = 0;
    virtual void setRunningTime(s32 ms) = 0;
    virtual s32 freeMainWorkerCount() const = 0;
    // Forgets the produce that was collected.
    virtual void removeCollectedDrops() = 0;

    // Makes a random resource pile of the template (an on-road object under
    // `layer` with the configuration, which may be null, and the amounts in
    // its store) and puts it out in the middle of the building's spawn
    // curve. False, with nothing left behind, when the building takes none.
    virtual bool spawnResourcePile(BaseNode* layer,
                                   GBuildingConfiguration* configuration,
                                   SNameId templateId,
                                   const GResourceAmounts& amounts) = 0;
    // Puts a pile made for the building out at that fraction of its spawn
    // curve. A building whose production cannot take piles answers false.
    virtual bool spawnRandomResource(GBuildingNode*, f32) { return false; }
};

// What the level asks of the main office of a stage when the stage is
// prepared and its groups run.
class IStageOffice {
public:
    virtual ~IStageOffice() = default;

    // New main workers inside the office.
    virtual void spawnMainWorkers(s32 count) = 0;
    // The level's starting characters and the player.
    virtual void spawnInitialCharacters() = 0;
    // New main workers until the office has as many as the other (the
    // office of the stage before); nothing for an object that is no office.
    virtual void matchWorkersOfOffice(GObjectNode* other) = 0;
    virtual void updateWorkerCounter() = 0;
    virtual void setCharacterJoy(bool cheer) = 0;
    virtual void setExpanded(bool expanded) = 0;
    // While set, the gameplay scene ignores clicks on the on-road objects
    // (the stage-complete group runs until the next stage is ready).
    virtual void setClickLock(bool locked) = 0;
    virtual bool isClickLock() const = 0;
    // Gives the office its compressing task: it turns busy, and the task
    // tells the level at once that the office compressed.
    virtual void startCompressing() = 0;
};

// What the level asks of an on-road object: showing, completing and the
// names of the objects its completion hides, reveals or manages.
class IOnRoadSite {
public:
    virtual ~IOnRoadSite() = default;

    virtual void appear() = 0;
    virtual void complete(bool notify) = 0;
    virtual void setFirstOnRoad(bool shown) = 0;
    virtual bool isResourcePickup() const = 0;
    // The ';' lists of names of a completed object's work.
    virtual const core::stringw& getObjectsToHide() const = 0;
    virtual const core::stringw& getAppearGroupName() const = 0;
    // The on-road object this one completes and unlocks.
    virtual const core::stringw& getManagedOnRoad() const = 0;
    virtual bool isLockRoadForManaged() const = 0;
    // A resource pickup collects itself at the end of a stage; objects that
    // are no pickup do nothing.
    virtual void autoPickUp() {}
};

// The object's seams, or null for an object that has none.
ILevelPlace* levelPlaceOf(GObjectNode* object);
const ILevelPlace* levelPlaceOf(const GObjectNode* object);
IStageOffice* stageOfficeOf(GObjectNode* object);
IOnRoadSite* onRoadSiteOf(GObjectNode* object);
// An object whose place is marked inactive (which objects without one
// never are).
bool isInactivePlace(const GObjectNode* object);

} // namespace qen
