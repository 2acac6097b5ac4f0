/*
 * Maps type names to creator functions and calls the matching one to make an emitter. The
 * constructor fills the map with the built-in kinds, so they take their names before outside code
 * can register any.
 */
#include "nodes/CEmitterFactory.h"

#include "core/properties/Reflection.h"
#include "nodes/BaseEmitter.h"
#include "nodes/PointEmitter.h"
#include "nodes/RectangleEmitter.h"

namespace qen {

CEmitterFactory::CEmitterFactory() {
    registerEmitter(PointEmitter::staticTypeName(),
                    &core::createInstance<PointEmitter, BaseEmitter, const SContentKey&>);
    registerEmitter(RectangleEmitter::staticTypeName(),
                    &core::createInstance<RectangleEmitter, BaseEmitter, const SContentKey&>);
}

bool CEmitterFactory::registerEmitter(const core::stringw& typeName, EmitterCreator creator) {
    if (!creator)
        return false;
    // The insert result tells a new name from a taken one, so no separate lookup is needed.
    return Creators.insert(typeName, creator).inserted;
}

BaseEmitter* CEmitterFactory::createEmitter(const core::stringw& typeName, const SContentKey& key) const {
    const auto* found = Creators.find(typeName);
    // The creator is called on every request, so two calls with one name give two separate
    // emitters.
    return found ? found->getValue()(key) : nullptr;
}

bool CEmitterFactory::isRegistered(const core::stringw& typeName) const { return Creators.find(typeName) != nullptr; }

} // namespace qen
