#include "nodes/SpriteNode.h"

#include "video/AtlasTextureResource.h"

namespace qen {

SpriteNode::SpriteNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {}

SpriteNode::~SpriteNode() { setAtlasTexture(nullptr); }

void SpriteNode::setAtlasTexture(AtlasTextureResource* texture) {
    if (texture == AtlasTexture)
        return;
    if (texture)
        texture->grab();
    if (AtlasTexture)
        AtlasTexture->releaseRef();
    AtlasTexture = texture;
}

} // namespace qen
