#pragma once

#include "video/CVideoContentProcessor.h"

namespace qen {

class BaseNode;
class CNodeFactory;
class IFileSystem;
class IXMLReader;

// Loads scene files as content of type 'snod': creates the root node that
// the first "SceneNode" element names and lets it read the rest of the file
// with the file on the content manager's folder stack, so that relative
// paths inside resolve against it. A file that is already being read (a
// sub-scene that includes itself, directly or through others) is refused.
// Saves a node tree back as a scene file. Owned by the content processors
// manager; the file system, the node factory and the video driver are
// grabbed, the driver replaced on driver events.
class CContentProcessorSceneNode : public CVideoContentProcessor {
public:
    CContentProcessorSceneNode(IFileSystem* fileSystem, IVideoDriver* videoDriver, CNodeFactory* factory);
    ~CContentProcessorSceneNode() override;

    u32 getContentType() const override;
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContent* content, IWriteFile* file, void* userData) override;
    // Scene trees hold no driver resources of their own.
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}

    CNodeFactory* getNodeFactory() const { return Factory; }

    CContentProcessorSceneNode(const CContentProcessorSceneNode&) = delete;
    CContentProcessorSceneNode& operator=(const CContentProcessorSceneNode&) = delete;

private:
    // The root built from the reader's elements, or null.
    BaseNode*
    readRoot(IContentManager* manager, IXMLReader* reader, const core::stringw& fileName, const SContentKey& key);

    IFileSystem* FileSystem;
    CNodeFactory* Factory;
};

} // namespace qen
