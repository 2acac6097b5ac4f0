#include "video/VideoServices.h"

#include "core/CEngineServices.h"
#include "video/CImageCodecRegistry.h"

namespace qen {

namespace {

CRefCounted* createImageCodecRegistry() { return new CImageCodecRegistry(); }

} // namespace

void registerVideoServices() {
    CEngineServices::registerCreator(CEngineServices::ESS_IMAGE_CODECS, &createImageCodecRegistry);
}

CImageCodecRegistry* getImageCodecRegistry() {
    registerVideoServices();
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CImageCodecRegistry>(CEngineServices::ESS_IMAGE_CODECS) : nullptr;
}

} // namespace qen
