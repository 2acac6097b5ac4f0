/*
 * Turns a folder path into an archive: the path is resolved, checked to be a folder the process
 * can enter, and handed on to a CVirtualFilesReaderMount. Requests that start from an open file
 * are refused.
 */
#include "core/io/archives/CArchiveLoaderMount.h"

#include "core/io/Path.h"
#include "core/io/archives/CVirtualFilesReaderMount.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qen {

namespace {

// True for a folder the process could enter (search permission granted).
bool isEnterableFolder(const core::stringw& path) {
    const core::stringc systemPath = core::toSystemPath(path);
    struct stat info;
    if (stat(systemPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return access(systemPath.c_str(), X_OK) == 0;
}

} // namespace

CArchiveLoaderMount::CArchiveLoaderMount(IFileSystem* fileSystem) : FileSystem(fileSystem) {}

bool CArchiveLoaderMount::canLoadByExtension(const core::stringw& path) const {
    // A folder with a dot in its last name, such as "maps.old", is therefore not accepted.
    return core::getFileExtension(path).empty();
}

bool CArchiveLoaderMount::canLoadByContent(IReadFile*) const { return false; }

IFileArchive* CArchiveLoaderMount::createArchive(const core::stringw& path, const c8*) const {
    // Resolving first ties the mount to an absolute path, so later changes of the working folder
    // do not move it.
    const core::stringw real = core::getRealPath(path);
    if (!isEnterableFolder(real))
        return nullptr;
    return new CVirtualFilesReaderMount(FileSystem, real);
}

IFileArchive* CArchiveLoaderMount::createArchive(IReadFile*, const c8*) const { return nullptr; }

} // namespace qen
