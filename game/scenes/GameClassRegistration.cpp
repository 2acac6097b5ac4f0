#include "game/scenes/GameClassRegistration.h"

#include "core/properties/Reflection.h"
#include "game/nodes/GRectangleNode.h"
#include "game/nodes/GameNodeServices.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GLogosScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/GSelectPlayerInputNameScene.h"
#include "game/scenes/GSelectPlayerScene.h"
#include "nodes/EngineNodeServices.h"
#include "scene/CNodeFactory.h"

namespace qen {

namespace {

template <class T>
void registerNodeClass(CNodeFactory& factory) {
    factory.registerNode(T::staticTypeName(), &core::createInstance<T, BaseNode, const SContentKey&>);
}

void registerStartupClasses(CNodeFactory& factory) {
    registerNodeClass<GLogosScene>(factory);
    registerNodeClass<GIntroScene>(factory);
    registerNodeClass<GRectangleNode>(factory);
}

} // namespace

void registerGameClasses(CNodeFactory& factory) {
    registerStartupClasses(factory);
    registerNodeClass<GMainMenuScene>(factory);
    registerNodeClass<GSelectPlayerScene>(factory);
    registerNodeClass<GSelectPlayerInputNameScene>(factory);
    registerGameNodeClasses(factory);
}

void registerStartupGameClasses() {
    if (CNodeFactory* factory = getNodeFactory())
        registerStartupClasses(*factory);
}

} // namespace qen
