#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/math/Vector2d.h"

namespace qen {

class GObjectNode;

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
};

// The object's walk site, or null for an object that has none.
IWalkSite* walkSiteOf(GObjectNode* object);
const IWalkSite* walkSiteOf(const GObjectNode* object);

} // namespace qen
