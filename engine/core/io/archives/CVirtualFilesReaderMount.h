#pragma once

#include "core/io/archives/IFileArchive.h"

namespace qen {

class IFileSystem;

// A folder of the disk seen as an archive. It lists no entries: every
// openFile opens folder + name anew from the disk, so files added to the
// folder later are found. Holds no open file. The archive path is the
// folder's real path ending in "/".
class CVirtualFilesReaderMount : public IFileArchive {
public:
    CVirtualFilesReaderMount(IFileSystem* fileSystem, const core::stringw& folder);

    const core::stringw& getArchivePath() const override;
    const core::stringw& getArchiveType() const override;
    // 0: the folder is not listed.
    u32 getFileCount() const override;
    // A disk file that reports `name` as its file name; null when it does
    // not open.
    IReadFile* openFile(const core::stringw& name) override;
    IReadFile* openFileByIndex(u32 index) override;
    // 1 when the file opens, -1 otherwise: there are no indices.
    s32 findFile(const core::stringw& name) const override;
    const SArchiveEntry* getFileInfo(u32 index) const override;
    // Kept, but names are always relative to the folder itself.
    void setBasePath(const core::stringw& path) override;

private:
    // The file system the folder was mounted through; nothing reads it yet.
    [[maybe_unused]] IFileSystem* FileSystem;
    core::stringw Type;
    core::stringw Path;
    core::stringw BasePath;
};

} // namespace qen
