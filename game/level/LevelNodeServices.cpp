#include "game/level/LevelNodeServices.h"

#include "core/properties/Reflection.h"
#include "game/level/GCharacterNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "scene/CNodeFactory.h"

namespace qen {

namespace {

template <class T>
void registerNodeClass(CNodeFactory& factory) {
    factory.registerNode(T::staticTypeName(), &core::createInstance<T, BaseNode, const SContentKey&>);
}

} // namespace

void registerLevelNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GGameLevelScene>(factory);
    registerNodeClass<GWGridNode>(factory);
    registerNodeClass<GCharacterNode>(factory);
}

} // namespace qen
