#pragma once

#include "content/CPropertyDataFilePath.h"
#include "core/refptr.h"
#include "nodes/SpriteNode.h"

namespace qen {

// A sprite whose frame is named by a path ("ProxyAtlasTexture"): setting the
// path loads the frame through the node's content manager, so a scene names
// its frame by a path resolved against the folder of the file it is read
// from. The frame itself is reached by animators and tools only through the
// path (the table has no "AtlasTexture" row), though saving still writes
// the loaded frame as the sprite does. Holds one reference of the path and,
// as a sprite, one of the frame.
class GSpriteProxyNode : public SpriteNode {
    QEN_REFLECTIVE_CLASS(GSpriteProxyNode,
                         SpriteNode,
                         2027,
                         L"GSpriteProxyNode",
                         QEN_PROPERTY_REMOVED("AtlasTexture"),
                         QEN_PROPERTY("ProxyAtlasTexture", setProxyAtlasTextureValue, getProxyAtlasTextureValue))
    QEN_NODE_CLONE(GSpriteProxyNode)

public:
    using SpriteNode::SpriteNode;

    // Holds the path. Null clears the frame; without a content manager the
    // frame stays as it is; otherwise the frame becomes the 'atex' content
    // the path names, or none when it cannot be loaded (the path stays).
    void setProxyAtlasTexture(CFilePathContent* path);
    CFilePathContent* getProxyAtlasTexture() const { return ProxyPath.get(); }

    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;
    void copyValuesFrom(const BaseNode* source) override;

private:
    // The row's accessors: a file-path value's path; any other value is none.
    void setProxyAtlasTextureValue(const IPropertyData* value);
    core::refptr<IPropertyData> getProxyAtlasTextureValue() const;

    core::refptr<CFilePathContent> ProxyPath;
};

} // namespace qen
