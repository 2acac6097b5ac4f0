/*
 * Copies between the caller's buffer and one fixed block, after cutting each request to the bytes
 * between the position and the length. Reads, writes and seeks share that position, so a read
 * after a write goes on where the write ended. Seeking keeps it within 0 and the length, which is
 * what keeps every copy inside the block.
 */
#include "core/io/CMemoryFile.h"

#include "core/io/FileTransfer.h"

#include <cstring>

namespace qen {

CMemoryFile::CMemoryFile(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped)
    : Buffer(data), Len(data != nullptr && size > 0 ? size : 0), FileName(name),
      DeleteMemoryWhenDropped(deleteWhenDropped) {}

CMemoryFile::~CMemoryFile() {
    if (DeleteMemoryWhenDropped)
        delete[] static_cast<u8*>(Buffer);
}

s32 CMemoryFile::read(void* buffer, u32 count) {
    // With 10 bytes and the position at 8, a count of 5 gives n = 2; the next call then returns 0.
    const u32 n = buffer ? core::clampToRemaining(count, Pos, Len) : 0;
    if (n == 0)
        return 0;
    std::memcpy(buffer, static_cast<const u8*>(Buffer) + Pos, n);
    Pos += n;
    return static_cast<s32>(n);
}

s32 CMemoryFile::write(const void* buffer, u32 count) {
    const u32 n = buffer ? core::clampToRemaining(count, Pos, Len) : 0;
    if (n == 0)
        return 0;
    std::memcpy(static_cast<u8*>(Buffer) + Pos, buffer, n);
    Pos += n;
    return static_cast<s32>(n);
}

bool CMemoryFile::seek(s64 position, bool relative) {
    s64 target = 0;
    if (!core::resolveSeek(Pos, position, relative, Len, target))
        return false;
    Pos = target;
    return true;
}

s64 CMemoryFile::getSize() const { return Len; }

s64 CMemoryFile::getPos() const { return Pos; }

const core::stringw& CMemoryFile::getFileName() const { return FileName; }

} // namespace qen
