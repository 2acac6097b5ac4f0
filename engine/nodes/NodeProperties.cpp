#include "nodes/NodeProperties.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/properties/CPropertyDataFactory.h"
#include "core/properties/IPropertyData.h"
#include "device/CContentManager.h"
#include "device/ContentCast.h"
#include "video/AtlasTextureResource.h"

#include <utility>

namespace qen {

namespace {

const wchar_t* const kAtlasTextureTypeName = L"atlasTexture";

} // namespace

bool readRandomRange(const CProperties& in, const c8* name, core::vector2df& range, const core::stringc& owner) {
    if (!readPresent(in, name, range))
        return false;
    if (range.x > range.y) {
        core::log(ELL_WARNING,
                  "%s: %s has its minimum %g above its maximum %g; the bounds are swapped",
                  owner.c_str(),
                  name,
                  static_cast<double>(range.x),
                  static_cast<double>(range.y));
        std::swap(range.x, range.y);
    }
    return true;
}

core::refptr<AtlasTextureResource> atlasTextureFromValue(const IPropertyData* value, CContentManager* manager) {
    if (!value || !manager || value->getTypeId() != EPT_ATLAS_TEXTURE)
        return nullptr;
    const core::stringw path = value->toStringW();
    if (path.empty())
        return nullptr;
    return core::refptr<AtlasTextureResource>(
        takeContentAs<AtlasTextureResource>(manager->getContent(ECT_ATLAS_TEXTURE, path, true)));
}

core::refptr<IPropertyData> makeAtlasTextureValue(const AtlasTextureResource* texture, CContentManager* manager) {
    CEngineServices* services = CEngineServices::instance();
    CPropertyDataFactory* factory = services ? services->getPropertyDataFactory() : nullptr;
    if (!texture || !factory)
        return nullptr;
    core::refptr<IPropertyData> value(factory->create(kAtlasTextureTypeName, manager));
    if (value) {
        const core::stringw& name = texture->getContentKey().getName();
        value->fromStringW(manager ? manager->makePathRelative(name) : name);
    }
    return value;
}

} // namespace qen
