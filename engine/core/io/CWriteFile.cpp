/*
 * Writes a disk file through one C stream opened in the constructor, with create turning a failed
 * open into null. Without a stream, writes return 0 and seeks fail.
 */
#include "core/io/CWriteFile.h"

#include "core/io/DiskFile.h"
#include "core/io/FileTransfer.h"

namespace qen {

CWriteFile* CWriteFile::create(const core::stringw& name, bool append) {
    CWriteFile* file = new CWriteFile(name, append);
    if (file->isOpen())
        return file;
    file->releaseRef();
    return nullptr;
}

CWriteFile::CWriteFile(const core::stringw& name, bool append) : FileName(name) { open(append); }

CWriteFile::~CWriteFile() {
    if (File)
        std::fclose(File);
}

void CWriteFile::open(bool append) {
    // Both modes make a missing file; "wb" empties an existing one, while "ab" keeps its bytes.
    File = disk::openFile(FileName, append ? "ab" : "wb");
    // Measuring also rewinds, so an appending file starts with position 0 although its first write
    // lands at the end.
    if (File)
        FileSize = disk::measureAndRewind(File);
}

s32 CWriteFile::write(const void* buffer, u32 count) {
    if (!File || !buffer)
        return 0;
    // This counts bytes the stream accepted; buffered ones may reach the disk as late as fclose.
    return static_cast<s32>(std::fwrite(buffer, 1, core::clampFileTransfer(count), File));
}

bool CWriteFile::seek(s64 position, bool relative) { return File && disk::seek(File, position, relative); }

s64 CWriteFile::getPos() const { return File ? disk::tell(File) : 0; }

const core::stringw& CWriteFile::getFileName() const { return FileName; }

bool CWriteFile::isOpen() const { return File != nullptr; }

s64 CWriteFile::getSizeAtOpening() const { return FileSize; }

} // namespace qen
