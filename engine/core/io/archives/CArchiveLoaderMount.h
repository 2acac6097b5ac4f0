#pragma once

#include "core/io/archives/IArchiveLoader.h"

namespace qen {

class IFileSystem;

// Mounts a folder of the disk as an archive: accepts any path without an
// extension that names a folder which can be entered. Probing the folder
// never changes the process's working directory. Keeps a plain pointer to
// the file system that owns it.
class CArchiveLoaderMount : public IArchiveLoader {
public:
    explicit CArchiveLoaderMount(IFileSystem* fileSystem);

    bool canLoadByExtension(const core::stringw& path) const override;
    // A folder has no content to recognise: always false.
    bool canLoadByContent(IReadFile* file) const override;
    // The password is not used; null when the path is no enterable folder.
    IFileArchive* createArchive(const core::stringw& path, const c8* password) const override;
    // Null: an open file is never a folder.
    IFileArchive* createArchive(IReadFile* file, const c8* password) const override;

private:
    IFileSystem* FileSystem;
};

} // namespace qen
