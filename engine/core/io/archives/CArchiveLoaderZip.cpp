/*
 * Picks out zip archives by extension or signature and wraps the opened file in a
 * CVirtualFilesReaderZip. Opening by path ends in the overload for open files, which leaves all
 * checks of the content to the reader.
 */
#include "core/io/archives/CArchiveLoaderZip.h"

#include "core/io/ByteOrder.h"
#include "core/io/IFileSystem.h"
#include "core/io/Path.h"
#include "core/io/archives/CVirtualFilesReaderZip.h"
#include "core/refptr.h"

namespace qen {

namespace {

// The bytes 'P', 'K', 3, 4 read as a little-endian number.
constexpr u32 LocalHeaderSignature = 0x04034b50;

} // namespace

CArchiveLoaderZip::CArchiveLoaderZip(IFileSystem* fileSystem) : FileSystem(fileSystem) {}

bool CArchiveLoaderZip::canLoadByExtension(const core::stringw& path) const {
    const core::stringw extension = core::getFileExtension(path);
    return extension.equalsIgnoreCase(L"zip") || extension.equalsIgnoreCase(L"pk3");
}

bool CArchiveLoaderZip::canLoadByContent(IReadFile* file) const {
    if (!file)
        return false;
    u8 bytes[4];
    if (file->read(bytes, sizeof(bytes)) != static_cast<s32>(sizeof(bytes)))
        return false;
    return core::readLE32(bytes) == LocalHeaderSignature;
}

IFileArchive* CArchiveLoaderZip::createArchive(const core::stringw& path, const c8* password) const {
    if (!FileSystem)
        return nullptr;
    // Holds the file until this function returns; by then the reader has its own share of it.
    const core::refptr<IReadFile> file(FileSystem->openRead(path));
    // A path that does not open gives null here, before any reader is made.
    return file ? createArchive(file.get(), password) : nullptr;
}

IFileArchive* CArchiveLoaderZip::createArchive(IReadFile* file, const c8* /*password*/) const {
    if (!file)
        return nullptr;
    file->seek(0, false);
    return new CVirtualFilesReaderZip(file);
}

} // namespace qen
