#pragma once

#include "content/IContentProcessor.h"

namespace qen {

class IFileSystem;

// Loads sound pack files as content of type 'sndp' (see CSoundPack), with
// the file on the content manager's folder stack so that sound paths inside
// resolve against the pack's folder. Packs are not written. The file system
// is grabbed.
class CContentProcessorSoundPack : public IContentProcessor {
public:
    explicit CContentProcessorSoundPack(IFileSystem* fileSystem);
    ~CContentProcessorSoundPack() override;

    CContentProcessorSoundPack(const CContentProcessorSoundPack&) = delete;
    CContentProcessorSoundPack& operator=(const CContentProcessorSoundPack&) = delete;

    u32 getContentType() const override;
    // Null when no XML reader can be made for the file.
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    // Nothing is written, so the save reports failure.
    bool save(IContentManager*, IContent*, IWriteFile*, void*) override { return false; }
    // Packs hold no driver resources of their own.
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}

private:
    IFileSystem* FileSystem;
};

} // namespace qen
