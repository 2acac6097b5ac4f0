/*
 * Makes the level's node types creatable through the node factory, with one registration call per
 * class. The includes supply the class definitions the registration template is instantiated with.
 */
#include "game/level/LevelNodeServices.h"

#include "game/level/GCharacterNode.h"
#include "game/level/GCraftWindowNode.h"
#include "game/level/GDilizhansNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GHintNode.h"
#include "game/level/GHoleNode.h"
#include "game/level/GInventoryNode.h"
#include "game/level/GMultipleHolesNode.h"
#include "game/level/GOptimizedViewNode.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWorkerNode.h"
#include "game/nodes/GameNodeServices.h"

namespace qen {

// Nothing here gathers classes by itself: a further level node class needs both its include above
// and its own line in this list. The factory is only borrowed for the calls.
void registerLevelNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GGameLevelScene>(factory);
    registerNodeClass<GWGridNode>(factory);
    registerNodeClass<GCharacterNode>(factory);
    registerNodeClass<GCraftWindowNode>(factory);
    registerNodeClass<GHintNode>(factory);
    registerNodeClass<GInventoryNode>(factory);
    registerNodeClass<GHoleNode>(factory);
    registerNodeClass<GMultipleHolesNode>(factory);
    registerNodeClass<GOptimizedViewNode>(factory);
    registerNodeClass<GWorkerNode>(factory);
    registerNodeClass<GDilizhansNode>(factory);
}

} // namespace qen
