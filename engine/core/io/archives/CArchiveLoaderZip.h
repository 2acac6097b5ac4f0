#pragma once

#include "core/io/archives/IArchiveLoader.h"

namespace qen {

class IFileSystem;

// Recognises zip archives (also named .pk3) and creates their readers. The
// file system that owns the loader opens archives given by path; the loader
// keeps a plain pointer to it, as the file system outlives its loaders.
class CArchiveLoaderZip : public IArchiveLoader {
public:
    explicit CArchiveLoaderZip(IFileSystem* fileSystem);

    // True for the extensions "zip" and "pk3", in any case of A to Z.
    bool canLoadByExtension(const core::stringw& path) const override;
    // True when the four bytes at the file's position open a local header.
    bool canLoadByContent(IReadFile* file) const override;
    IFileArchive* createArchive(const core::stringw& path, const c8* password) const override;
    // Positions the file at 0; zip passwords are not supported, so the
    // password is ignored.
    IFileArchive* createArchive(IReadFile* file, const c8* password) const override;

private:
    IFileSystem* FileSystem;
};

} // namespace qen
