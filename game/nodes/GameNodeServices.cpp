#include "game/nodes/GameNodeServices.h"

#include "core/properties/Reflection.h"
#include "game/nodes/GSplineMovableNode.h"
#include "game/nodes/GSplineNode.h"
#include "game/nodes/GVideoNode.h"
#include "scene/CNodeFactory.h"

namespace qen {

namespace {

template <class T>
void registerNodeClass(CNodeFactory& factory) {
    factory.registerNode(T::staticTypeName(), &core::createInstance<T, BaseNode, const SContentKey&>);
}

} // namespace

void registerGameNodeClasses(CNodeFactory& factory) {
    registerNodeClass<GSplineNode>(factory);
    registerNodeClass<GSplineMovableNode>(factory);
    registerNodeClass<GVideoNode>(factory);
}

} // namespace qen
