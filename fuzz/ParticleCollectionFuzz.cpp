// Particle files of any content: the collection reads its emitters of every
// registered kind, with their properties, into a content manager's cache,
// and writes them back. Every emitter it keeps is cached under its name.
// The base emitter is registered as a kind of its own, so that emitters are
// read whichever kinds the engine registers.

#include "FuzzSupport.h"

#include "content/CContentManager.h"
#include "nodes/BaseEmitter.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/ParticleCollection.h"
#include "setup/EngineNodeServices.h"

#include "engine/core/properties/PropertyXmlHelpers.h"

#include <vector>

using namespace qen;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerEngineNodeServices();
    getEmitterFactory()->registerEmitter(BaseEmitter::staticTypeName(),
                                         [](const SContentKey& key) -> BaseEmitter* { return new BaseEmitter(key); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<CContentManager> manager(new CContentManager(nullptr, nullptr, nullptr));
    const core::refptr<ParticleCollection> collection(new ParticleCollection(SContentKey(manager.get(), L"fx.xml")));
    proptest::XmlInput input(std::vector<u8>(data, data + size));
    collection->readXml(input.reader());
    fuzz::require(manager->getCachedCount() == collection->getEmitterCount(), "every emitter kept is cached");

    proptest::XmlOutput output;
    collection->writeXml(output.writer());
    manager->clearCache();
    return 0;
}
