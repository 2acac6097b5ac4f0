/*
 * Turns the type word of a saved value into a new empty value object. The constructor fills a map
 * from word to creator function with core's own classes, create looks a word up and calls the
 * function it finds, and registerType extends the same map. Libraries above core reach the shared
 * factory through registerEnginePropertyType.
 */
#include "core/properties/CPropertyDataFactory.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataProperties.h"

namespace qen {

namespace {

// Gives each plain value class a function of the PropertyDataCreator type; T must be constructible
// without arguments.
template <typename T>
IPropertyData* createEmpty(CContentManager*) {
    return new T();
}

} // namespace

// Each word must equal the getTypeName of its class: writeXml names the element by it, and create
// needs the same word on reading.
CPropertyDataFactory::CPropertyDataFactory() {
    registerType(L"bool", &createEmpty<CPropertyDataBool>);
    registerType(L"int", &createEmpty<CPropertyDataInt>);
    registerType(L"float", &createEmpty<CPropertyDataFloat>);
    registerType(L"color", &createEmpty<CPropertyDataColor>);
    registerType(L"colorf", &createEmpty<CPropertyDataColorf>);
    registerType(L"vector2d", &createEmpty<CPropertyDataVector2d>);
    registerType(L"vector3d", &createEmpty<CPropertyDataVector3d>);
    registerType(L"rect", &createEmpty<CPropertyDataRect>);
    registerType(L"string", &createEmpty<CPropertyDataString>);
    registerType(L"stringw", &createEmpty<CPropertyDataStringW>);
    registerType(L"stringwArray", &createEmpty<CPropertyDataStringWArray>);
    // The nested container never resolves content: it ignores the manager.
    registerType(L"properties", &createEmpty<CPropertyDataProperties>);
}

IPropertyData* CPropertyDataFactory::create(const core::stringw& typeName, CContentManager* contentManager) const {
    const auto* node = Creators.find(typeName);
    return node ? node->getValue()(contentManager) : nullptr;
}

bool CPropertyDataFactory::registerType(const core::stringw& typeName, PropertyDataCreator creator) {
    if (!creator) {
        core::log(ELL_WARNING, L"Property value type %ls refused: no creator", typeName.c_str());
        return false;
    }
    return Creators.insert(typeName, creator).inserted;
}

bool CPropertyDataFactory::isRegistered(const core::stringw& typeName) const {
    return Creators.find(typeName) != nullptr;
}

bool registerEnginePropertyType(const core::stringw& typeName, PropertyDataCreator creator) {
    CEngineServices* services = CEngineServices::instance();
    // Without services the call ends in false before the factory is touched.
    return services && services->getPropertyDataFactory()->registerType(typeName, creator);
}

} // namespace qen
