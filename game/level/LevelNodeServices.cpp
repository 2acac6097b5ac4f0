#include "game/level/LevelNodeServices.h"

#include "game/level/GCharacterNode.h"
#include "game/level/GDilizhansNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWorkerNode.h"
#include "game/nodes/GameNodeServices.h"

namespace qen {

void registerLevelNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GGameLevelScene>(factory);
    registerNodeClass<GWGridNode>(factory);
    registerNodeClass<GCharacterNode>(factory);
    registerNodeClass<GWorkerNode>(factory);
    registerNodeClass<GDilizhansNode>(factory);
}

} // namespace qen
