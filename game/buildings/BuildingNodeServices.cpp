/*
 * Hands the three building node classes to a node factory, one registerNodeClass call each, so
 * that it can create them by name.
 */
#include "game/buildings/BuildingNodeServices.h"

#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"
#include "game/nodes/GameNodeServices.h"

namespace qen {

void registerBuildingNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GBuildingNode>(factory);
    registerNodeClass<GMajorOfficeNode>(factory);
    registerNodeClass<GOnRoadLocationNode>(factory);
}

} // namespace qen
