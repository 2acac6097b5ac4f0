#include "video/VideoServices.h"

#include "core/CEngineServices.h"
#include "device/CContentProcessorsManager.h"
#include "video/CContentProcessorAtlasTexture.h"
#include "video/CContentProcessorImage.h"
#include "video/CContentProcessorImageTexture.h"
#include "video/CImageCodecRegistry.h"

namespace qen {

namespace {

CRefCounted* createImageCodecRegistry() { return new CImageCodecRegistry(); }

IContentProcessor* createImageTextureProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorImageTexture(manager.getVideoDriver());
}

IContentProcessor* createAtlasTextureProcessor(const CContentProcessorsManager& manager) {
    return new CContentProcessorAtlasTexture(manager.getVideoDriver());
}

IContentProcessor* createImageProcessor(const CContentProcessorsManager&) { return new CContentProcessorImage(); }

} // namespace

void registerVideoServices() {
    CEngineServices::registerCreator(CEngineServices::ESS_IMAGE_CODECS, &createImageCodecRegistry);
}

void registerVideoContentProcessors() {
    using Manager = CContentProcessorsManager;
    Manager::registerProcessorCreator(Manager::EPS_IMAGE_TEXTURE, &createImageTextureProcessor);
    Manager::registerProcessorCreator(Manager::EPS_ATLAS_TEXTURE, &createAtlasTextureProcessor);
    Manager::registerProcessorCreator(Manager::EPS_IMAGE, &createImageProcessor);
}

CImageCodecRegistry* getImageCodecRegistry() {
    registerVideoServices();
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CImageCodecRegistry>(CEngineServices::ESS_IMAGE_CODECS) : nullptr;
}

} // namespace qen
