/*
 * Picks out .qca archives by name or first bytes and wraps the opened file in a
 * CVirtualFilesReaderQCA. Creation does not repeat the content check, so a foreign file gives an
 * archive without entries, not null.
 */
#include "core/io/archives/CArchiveLoaderQCA.h"

#include "core/io/IFileSystem.h"
#include "core/io/Path.h"
#include "core/io/archives/CVirtualFilesReaderQCA.h"

#include <cstring>

namespace qen {

CArchiveLoaderQCA::CArchiveLoaderQCA(IFileSystem* fileSystem) : FileSystem(fileSystem) {}

bool CArchiveLoaderQCA::canLoadByExtension(const core::stringw& path) const {
    return core::getFileExtension(path).equalsIgnoreCase(L"qca");
}

bool CArchiveLoaderQCA::canLoadByContent(IReadFile* file) const {
    if (!file)
        return false;
    u8 header[qca::HeaderSize];
    file->seek(0);
    const s32 got = file->read(header, sizeof(header));
    file->seek(0);
    // Only the magic must have been read, so a file shorter than the full header can still match.
    return got >= static_cast<s32>(sizeof(qca::Magic)) && std::memcmp(header, qca::Magic, sizeof(qca::Magic)) == 0;
}

IFileArchive* CArchiveLoaderQCA::createArchive(const core::stringw& path, const c8* password) const {
    IReadFile* file = FileSystem->openRead(path);
    if (!file)
        return nullptr;
    IFileArchive* archive = createArchive(file, password);
    // The reader has grabbed its own reference, so this drops only the one from openRead.
    file->releaseRef();
    return archive;
}

IFileArchive* CArchiveLoaderQCA::createArchive(IReadFile* file, const c8* password) const {
    if (!file)
        return nullptr;
    file->seek(0);
    return new CVirtualFilesReaderQCA(file, password);
}

} // namespace qen
