#include "game/nodes/GSpriteProxyNode.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "content/ContentTypes.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "video/textures/AtlasTextureResource.h"

namespace qen {

namespace {

const c8* const kProxyRow = "ProxyAtlasTexture";

CFilePathContent* filePathOf(const IPropertyData* value) {
    const auto* path = propertyCast<CPropertyDataFilePath>(value);
    IContent* content = path ? path->getContent() : nullptr;
    return content && content->getContentType() == ECT_FILE_PATH ? static_cast<CFilePathContent*>(content) : nullptr;
}

} // namespace

void GSpriteProxyNode::setProxyAtlasTexture(CFilePathContent* path) {
    ProxyPath.share(path);
    if (!path) {
        setAtlasTexture(nullptr);
        return;
    }
    CContentManager* manager = getContentKey().manager;
    if (!manager)
        return;
    // The value resolved the path against the folder of the file it was
    // read from, so it is asked for as it stands.
    AtlasTextureResource* frame =
        takeContentAs<AtlasTextureResource>(manager->getContent(ECT_ATLAS_TEXTURE, path->getPath(), false));
    setAtlasTexture(frame);
    if (frame)
        frame->releaseRef();
}

void GSpriteProxyNode::setProxyAtlasTextureValue(const IPropertyData* value) {
    setProxyAtlasTexture(filePathOf(value));
}

core::refptr<IPropertyData> GSpriteProxyNode::getProxyAtlasTextureValue() const {
    return core::refptr<IPropertyData>(new CPropertyDataFilePath(ProxyPath.get()));
}

void GSpriteProxyNode::writeProperties(CProperties& out) const {
    SpriteNode::writeProperties(out);
    if (ProxyPath)
        out.set(kProxyRow, getProxyAtlasTextureValue().get());
}

void GSpriteProxyNode::readProperties(const CProperties& in) {
    // The sprite reads its own rows; the path is read here, and the stored
    // frame the table no longer lists only matters when no path overrides it.
    SpriteNode::readProperties(in);
    const IPropertyData* path = nullptr;
    if (findPresent(in, kProxyRow, path)) {
        setProxyAtlasTextureValue(path);
        return;
    }
    AtlasTextureResource* frame = nullptr;
    if (readPresent(in, "AtlasTexture", frame))
        setAtlasTexture(frame);
}

void GSpriteProxyNode::copyValuesFrom(const BaseNode* source) {
    SpriteNode::copyValuesFrom(source);
    const GSpriteProxyNode* other = nodeCast<GSpriteProxyNode>(source);
    if (other && other != this)
        setProxyAtlasTexture(other->ProxyPath.get());
}

} // namespace qen
