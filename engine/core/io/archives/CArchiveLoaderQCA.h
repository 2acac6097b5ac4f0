#pragma once

#include "core/io/archives/IArchiveLoader.h"

namespace qen {

class IFileSystem;

// Recognises the engine's own ".qca" archives, by extension or by their
// "QCA\0" magic, and creates their readers. Keeps a plain pointer to the file
// system that owns it, through which it opens archives given by path.
class CArchiveLoaderQCA : public IArchiveLoader {
public:
    explicit CArchiveLoaderQCA(IFileSystem* fileSystem);

    bool canLoadByExtension(const core::stringw& path) const override;
    // Reads the first bytes and rewinds the file again.
    bool canLoadByContent(IReadFile* file) const override;
    IFileArchive* createArchive(const core::stringw& path, const c8* password) const override;
    IFileArchive* createArchive(IReadFile* file, const c8* password) const override;

private:
    IFileSystem* FileSystem;
};

} // namespace qen
