/*
 * Supplies plain functions that build a scene manager, an atlas collection processor or a scene
 * processor, and registers them with the device and the content processors manager. Registering
 * builds nothing yet.
 */
#include "scene/SceneServices.h"

#include "content/CContentProcessorsManager.h"
#include "core/CEngineServices.h"
#include "device/CQENDevice.h"
#include "scene/CContentProcessorAtlasTextureCollection.h"
#include "scene/CContentProcessorSceneNode.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"

namespace qen {

namespace {

IContentProcessor* createAtlasCollectionProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorAtlasTextureCollection(manager.getFileSystem());
}

// The factory is looked up each time a processor is made, so an engine service counts only if it
// is there by then. With no factory from either place the processor is given null.
IContentProcessor* createSceneProcessor(const CContentProcessorsManager& manager) {
    CNodeFactory* factory = manager.getNodeFactory();
    if (!factory) {
        CEngineServices* services = CEngineServices::instance();
        factory = services ? services->get<CNodeFactory>(CEngineServices::ESS_NODE_FACTORY) : nullptr;
    }
    return new CContentProcessorSceneNode(manager.getFileSystem(), manager.getVideoDriver(), factory);
}

// The manager starts with an empty content key and null for its other two arguments.
SceneManager* createSceneManager() { return new SceneManager(SContentKey(), nullptr, nullptr); }

} // namespace

void registerSceneServices() { CQENDevice::setSceneManagerCreator(&createSceneManager); }

void registerSceneContentProcessors() {
    using Manager = CContentProcessorsManager;
    Manager::registerProcessorCreator(Manager::EPS_ATLAS_COLLECTION, &createAtlasCollectionProcessor);
    Manager::registerProcessorCreator(Manager::EPS_SCENE_NODE, &createSceneProcessor);
}

} // namespace qen
