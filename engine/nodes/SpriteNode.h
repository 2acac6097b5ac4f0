#pragma once

#include "scene/BaseNode.h"

namespace qen {

class AtlasTextureResource;

// Shows one frame of an atlas texture as a single textured quad. Holds one
// reference on its atlas texture.
class SpriteNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(SpriteNode, BaseNode, 3, L"SpriteNode")
    QEN_NODE_CLONE(SpriteNode)

public:
    explicit SpriteNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);
    ~SpriteNode() override;

    // Releases the frame held and holds the new one (null: none).
    void setAtlasTexture(AtlasTextureResource* texture);
    // The frame held, or null; no reference for the caller.
    AtlasTextureResource* getAtlasTexture() const { return AtlasTexture; }

private:
    AtlasTextureResource* AtlasTexture = nullptr;
};

} // namespace qen
