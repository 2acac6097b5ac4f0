#include "game/level/LevelNodeServices.h"

#include "game/level/GCharacterNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GHoleNode.h"
#include "game/level/GMultipleHolesNode.h"
#include "game/level/GOptimizedViewNode.h"
#include "game/level/GWGridNode.h"
#include "game/nodes/GameNodeServices.h"

namespace qen {

void registerLevelNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GGameLevelScene>(factory);
    registerNodeClass<GWGridNode>(factory);
    registerNodeClass<GCharacterNode>(factory);
    registerNodeClass<GHoleNode>(factory);
    registerNodeClass<GMultipleHolesNode>(factory);
    registerNodeClass<GOptimizedViewNode>(factory);
}

} // namespace qen
