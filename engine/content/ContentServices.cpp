/*
 * Registers a creator for the dictionary slot and the file-path value type, and later fetches the
 * dictionary through the same slot.
 */
#include "content/ContentServices.h"

#include "content/CDictionary.h"
#include "content/CPropertyDataFilePath.h"
#include "core/CEngineServices.h"
#include "core/properties/CPropertyDataFactory.h"

namespace qen {

namespace {

CRefCounted* createDictionary() { return new CDictionary(); }

} // namespace

bool registerContentServices() {
    const bool dictionary = CEngineServices::registerCreator(CEngineServices::ESS_DICTIONARY, &createDictionary);
    // A second registration of the same value type is refused harmlessly.
    registerEnginePropertyType(L"filePath", &createPropertyValueWithManager<CPropertyDataFilePath>);
    // Only the dictionary's registration decides the result; the property type's outcome does not
    // affect it.
    return dictionary;
}

CDictionary* getDictionary() {
    CEngineServices* services = CEngineServices::instance();
    return services != nullptr ? services->get<CDictionary>(CEngineServices::ESS_DICTIONARY) : nullptr;
}

} // namespace qen
