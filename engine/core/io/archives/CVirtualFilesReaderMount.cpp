/*
 * Serves files straight from a disk folder by putting the folder's path before each name; nothing
 * is read at creation. As no entries are listed, the calls by index give null, and the 1 from
 * findFile means only that the file opened. It must not be used as an index.
 */
#include "core/io/archives/CVirtualFilesReaderMount.h"

#include "core/io/CMountedReadFile.h"

namespace qen {

namespace {

// Makes the folder end in "/" so that a name can be appended directly: "data\maps" becomes
// "data/maps/".
core::stringw folderPathOf(const core::stringw& folder) {
    core::stringw path;
    path.setCapacity(folder.size() + 2);
    for (u32 i = 0; i < folder.size(); ++i)
        path.append(folder[i] == L'\\' ? L'/' : folder[i]);
    if (path.empty() || path[path.size() - 1] != L'/')
        path.append(L'/');
    return path;
}

} // namespace

CVirtualFilesReaderMount::CVirtualFilesReaderMount(IFileSystem* fileSystem, const core::stringw& folder)
    : FileSystem(fileSystem), Type(L"mount"), Path(folderPathOf(folder)) {}

const core::stringw& CVirtualFilesReaderMount::getArchivePath() const { return Path; }

const core::stringw& CVirtualFilesReaderMount::getArchiveType() const { return Type; }

u32 CVirtualFilesReaderMount::getFileCount() const { return 0; }

IReadFile* CVirtualFilesReaderMount::openFile(const core::stringw& name) {
    return CMountedReadFile::create(Path + name, name);
}

IReadFile* CVirtualFilesReaderMount::openFileByIndex(u32) { return nullptr; }

s32 CVirtualFilesReaderMount::findFile(const core::stringw& name) const {
    IReadFile* file = CMountedReadFile::create(Path + name, name);
    if (!file)
        return -1;
    // The file was opened only to see whether it can be, so its reference is dropped at once.
    file->releaseRef();
    return 1;
}

const SArchiveEntry* CVirtualFilesReaderMount::getFileInfo(u32) const { return nullptr; }

void CVirtualFilesReaderMount::setBasePath(const core::stringw& path) { BasePath = path; }

} // namespace qen
