/*
 * Reads a disk file through one C stream that is opened and measured in the constructor. The
 * constructor cannot report failure, so create asks isOpen and releases a file without a stream.
 * On such a file reads give 0, seeks fail, and size and position are 0.
 */
#include "core/io/CReadFile.h"

#include "core/io/DiskFile.h"
#include "core/io/FileTransfer.h"

namespace qen {

CReadFile* CReadFile::create(const core::stringw& name) {
    CReadFile* file = new CReadFile(name);
    if (file->isOpen())
        return file;
    file->releaseRef();
    return nullptr;
}

CReadFile::CReadFile(const core::stringw& name) : FileName(name) { open(); }

CReadFile::~CReadFile() {
    if (File)
        std::fclose(File);
}

void CReadFile::open() {
    File = disk::openFile(FileName, "rb");
    if (File)
        FileSize = disk::measureAndRewind(File);
}

s32 CReadFile::read(void* buffer, u32 count) {
    if (!File || !buffer)
        return 0;
    // An element size of 1 makes the result a byte count, so a short read at the end of the file
    // reports exactly what arrived.
    return static_cast<s32>(std::fread(buffer, 1, core::clampFileTransfer(count), File));
}

bool CReadFile::seek(s64 position, bool relative) { return File && disk::seek(File, position, relative); }

s64 CReadFile::getSize() const { return FileSize; }

s64 CReadFile::getPos() const { return File ? disk::tell(File) : 0; }

const core::stringw& CReadFile::getFileName() const { return FileName; }

bool CReadFile::isOpen() const { return File != nullptr; }

} // namespace qen
