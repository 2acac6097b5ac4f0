#include "game/buildings/BuildingNodeServices.h"

#include "game/buildings/GBuildingNode.h"
#include "game/nodes/GameNodeServices.h"

namespace qen {

void registerBuildingNodeClasses(CNodeFactory& factory) { registerNodeClass<GBuildingNode>(factory); }

} // namespace qen
