#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/math/Vector2d.h"

namespace qen {

class BaseNode;
class GBuildingConfiguration;
class GObjectNode;
class GWGridNode;
class GWorkerNode;

// What the level reads of a building or an on-road object for its walks:
// where workers arrive, where the object stands on the road, and how its
// work stands. The classes of the buildings library implement it beside
// their node base; points are in the "Scene" node's space, like every walk
// point.
class IWalkSite {
public:
    // The work states the level tells apart.
    static constexpr s32 kWorkStateOpen = 1;
    static constexpr s32 kWorkStateCompleted = 7;

    virtual ~IWalkSite() = default;

    virtual s32 getArrivalPointCount(SNameId worker) const = 0;
    // Arrival point `index` for the worker template; -1 the usual one.
    virtual core::vector2df getWorkerArrivalPoint(SNameId worker, s32 index) const = 0;
    // Where an on-road object blocks the road; empty for buildings.
    virtual const core::array<core::vector2df>& getFootprintPoints() const = 0;
    virtual s32 getWorkState() const = 0;
    // Whether a worker from the main office can reach the object, as the
    // last updateReachability found.
    virtual bool isReachable() const = 0;
    // Measures the walks again: the level asks after every rebuild of its
    // walk costs.
    virtual void updateReachability() = 0;
    // A completed object that no longer blocks the road.
    virtual bool hidesUnreachableAfterBuild() const = 0;
    // A pickup of a stock resource lying on the road, which the level keeps
    // apart from the other on-road objects.
    virtual bool isResourcePickup() const { return false; }
    // Lets the pickups a building dropped on the road measure their walks
    // again.
    virtual void updateDroppedPickupsReachability() {}

    // --- The workers that come, work and leave -----------------------------
    //
    // Workers tell their targets as they are sent, redirected, arrive and
    // leave, and ask them for their place in the departure order and for
    // how far the worker that left before them has gone. The defaults
    // stand for a site that keeps no lists: nobody queues, and the one who
    // left before is long gone.

    static constexpr s32 kDefaultDepartureClock = 10000;
    static constexpr s32 kDefaultDepartedWorkerVelocity = 300;

    // A worker on its way here; the site gives it its queue slot.
    virtual void addIncomingWorker(GWorkerNode*) {}
    // A worker that was on its way here and goes elsewhere.
    virtual void removeIncomingWorker(GWorkerNode*) {}
    virtual void onWorkerArrived(GWorkerNode*) {}
    // Restarts the departure clock.
    virtual void onWorkerLeft(GWorkerNode*) {}
    // The queue slot whose worker leaves next; -1 for none.
    virtual s32 getDepartureTurn() const { return -1; }
    virtual void setDepartureTurn(s32) {}
    // How many workers the main office sent here.
    virtual s32 getExpectedWorkerCount() const { return 0; }
    // Milliseconds since a worker last left, and that worker's speed and
    // kind.
    virtual s32 getDepartureClock() const { return kDefaultDepartureClock; }
    virtual s32 getDepartedWorkerVelocity() const { return kDefaultDepartedWorkerVelocity; }
    virtual SNameId getDepartedWorkerTemplate() const { return SNameId(); }
    // The point working workers look at.
    virtual core::vector2df getWorkerLookPosition() const { return core::vector2df(); }
    // The text of the work states, joined to the direction ("WorkLeft" ...).
    virtual core::stringc getWorkerWorkStates() const { return core::stringc(); }
    // Whether the object takes part in the running stage; the stagecoach
    // sets it on the office it brings the characters to.
    virtual void setStageActive(bool) {}

    // --- What the level sets up --------------------------------------------
    //
    // The level hands each object its building configuration, places it
    // in the walk space once the scene is laid out, and keeps an object
    // that cannot be hit out of the highlights and random events.

    virtual void setConfiguration(GBuildingConfiguration*) {}
    virtual GBuildingConfiguration* getConfiguration() const { return nullptr; }
    // Converts the arrival, look and appear points into the grid's and
    // the scene node's space.
    virtual void convertAnchorPoints(GWGridNode*, BaseNode*) {}
    virtual void setInactive(bool) {}
};

// The object's walk site, or null for an object that has none.
IWalkSite* walkSiteOf(GObjectNode* object);
const IWalkSite* walkSiteOf(const GObjectNode* object);

} // namespace qen
