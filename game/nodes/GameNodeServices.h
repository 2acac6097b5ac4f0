#pragma once

#include "core/properties/Reflection.h"
#include "scene/CNodeFactory.h"

namespace qen {

// Registers node class T with the factory under its class name, created
// with its content key.
template <class T>
void registerNodeClass(CNodeFactory& factory) {
    factory.registerNode(T::staticTypeName(), &core::createInstance<T, BaseNode, const SContentKey&>);
}

// Registers the game's node library classes with the node factory under
// their class names, in the library's order, after the engine's classes
// (registerEngineNodeClasses) so that an engine name is never taken. Names
// registered already keep their creators. Main thread only.
void registerGameNodeClasses(CNodeFactory& factory);

} // namespace qen
