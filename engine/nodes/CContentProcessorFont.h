#pragma once

#include "content/IContentProcessor.h"

namespace qen {

class IFileSystem;

// Loads ".qfnt" files as bitmap fonts ("font" content): the first "Font"
// element whose Type is "Bitmap" makes the font, which reads the rest of the
// file with the file on the content manager's folder stack, so that its
// pages load relative to it. A file without such an element gives null.
// Fonts are not saved. Grabs the file system it reads XML through.
class CContentProcessorFont : public IContentProcessor {
public:
    explicit CContentProcessorFont(IFileSystem* fileSystem);
    ~CContentProcessorFont() override;

    CContentProcessorFont(const CContentProcessorFont&) = delete;
    CContentProcessorFont& operator=(const CContentProcessorFont&) = delete;

    u32 getContentType() const override { return ECT_FONT; }
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    bool save(IContentManager*, IContent*, IWriteFile*, void*) override { return false; }
    // A font's pages are atlas frames, which follow their own textures.
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}

private:
    IFileSystem* FileSystem;
};

} // namespace qen
