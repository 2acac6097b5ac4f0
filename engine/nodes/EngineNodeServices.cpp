/*
 * Registers a creator for the emitter factory in its service slot and fetches the factory from
 * that same slot, giving null when there is no services object.
 */
#include "nodes/EngineNodeServices.h"

#include "core/CEngineServices.h"
#include "nodes/CEmitterFactory.h"

namespace qen {

namespace {

CRefCounted* createEmitterFactory() { return new CEmitterFactory(); }

} // namespace

bool registerEngineNodeServices() {
    return CEngineServices::registerCreator(CEngineServices::ESS_EMITTER_FACTORY, &createEmitterFactory);
}

CEmitterFactory* getEmitterFactory() {
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CEmitterFactory>(CEngineServices::ESS_EMITTER_FACTORY) : nullptr;
}

} // namespace qen
