/*
 * Opens the full path through the base class, whose constructor does the opening, and keeps the
 * display name apart for getFileName. A file that did not open gives up its only reference in
 * create.
 */
#include "core/io/CMountedReadFile.h"

namespace qen {

CMountedReadFile* CMountedReadFile::create(const core::stringw& fullPath, const core::stringw& displayName) {
    CMountedReadFile* file = new CMountedReadFile(fullPath, displayName);
    if (file->isOpen())
        return file;
    file->releaseRef();
    return nullptr;
}

CMountedReadFile::CMountedReadFile(const core::stringw& fullPath, const core::stringw& displayName)
    : CReadFile(fullPath), DisplayName(displayName) {}

const core::stringw& CMountedReadFile::getFileName() const { return DisplayName; }

} // namespace qen
