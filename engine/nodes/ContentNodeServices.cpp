/*
 * Connects the font and particle code to the engine's registries by handing over plain creator
 * functions, which build the objects when a registry calls them. Services and processors are
 * registered separately. The emitter factory registered here is the one `getEmitterFactory` later
 * fetches from its slot.
 */
#include "nodes/ContentNodeServices.h"

#include "content/CContentProcessorsManager.h"
#include "core/CEngineServices.h"
#include "core/properties/CPropertyDataFactory.h"
#include "nodes/CContentProcessorFont.h"
#include "nodes/CContentProcessorParticles.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/CPropertyDataFont.h"

namespace qen {

namespace {

// One named function gives the same address on every registration, so a repeated call offers the
// slot the same creator and not a different one.
CRefCounted* createEmitterFactory() { return new CEmitterFactory(); }

// The processor takes its own reference to the manager's file system, so it does not rely on the
// manager to keep it alive.
IContentProcessor* createFontProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorFont(manager.getFileSystem());
}

IContentProcessor* createParticleCollectionProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorParticleCollection(manager.getFileSystem());
}

IContentProcessor* createParticleEmitterProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorParticleEmitter(manager.getFileSystem());
}

} // namespace

bool registerContentNodeServices() {
    // Only this result is returned; the outcome of the property type's registration does not
    // affect it.
    const bool emitters = CEngineServices::registerCreator(CEngineServices::ESS_EMITTER_FACTORY, &createEmitterFactory);
    // A second registration of the same value type is refused harmlessly.
    registerEnginePropertyType(L"font", &createPropertyValueWithManager<CPropertyDataFont>);
    return emitters;
}

void registerContentNodeProcessors() {
    using Manager = CContentProcessorsManager;
    Manager::registerProcessorCreator(Manager::EPS_FONT, &createFontProcessor);
    Manager::registerProcessorCreator(Manager::EPS_PARTICLE_COLLECTION, &createParticleCollectionProcessor);
    Manager::registerProcessorCreator(Manager::EPS_PARTICLE_EMITTER, &createParticleEmitterProcessor);
}

CEmitterFactory* getEmitterFactory() {
    // The services object is checked on each call and nothing is cached here, so no stale pointer
    // survives its end.
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CEmitterFactory>(CEngineServices::ESS_EMITTER_FACTORY) : nullptr;
}

} // namespace qen
