#pragma once

#include "content/IContentProcessor.h"

namespace qen {

class IFileSystem;

// Loads atlas descriptions as atlas texture collections ("atxc" content),
// reading them with the file on the content manager's folder stack so that
// their image paths resolve against the file's folder, and writes them back.
// Collections hold no driver resources of their own (their frames follow
// their image textures), so it wants no driver events. Grabs the file
// system it makes XML readers and writers with.
class CContentProcessorAtlasTextureCollection : public IContentProcessor {
public:
    explicit CContentProcessorAtlasTextureCollection(IFileSystem* fileSystem);
    ~CContentProcessorAtlasTextureCollection() override;

    CContentProcessorAtlasTextureCollection(const CContentProcessorAtlasTextureCollection&) = delete;
    CContentProcessorAtlasTextureCollection& operator=(const CContentProcessorAtlasTextureCollection&) = delete;

    u32 getContentType() const override { return ECT_ATLAS_COLLECTION; }
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContent* content, IWriteFile* file, void* userData) override;
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}

private:
    IFileSystem* FileSystem;
};

} // namespace qen
