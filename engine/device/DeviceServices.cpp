#include "device/DeviceServices.h"

#include "core/CEngineServices.h"
#include "device/CDictionary.h"
#include "device/CPropertyDataFilePath.h"

namespace qen {

namespace {

CRefCounted* createDictionary() { return new CDictionary(); }

} // namespace

bool registerDeviceServices() {
    const bool dictionary = CEngineServices::registerCreator(CEngineServices::ESS_DICTIONARY, &createDictionary);
    registerFilePathPropertyValue();
    return dictionary;
}

CDictionary* getDictionary() {
    CEngineServices* services = CEngineServices::instance();
    return services != nullptr ? services->get<CDictionary>(CEngineServices::ESS_DICTIONARY) : nullptr;
}

} // namespace qen
