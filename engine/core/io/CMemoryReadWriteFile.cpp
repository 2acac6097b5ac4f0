/*
 * Stores a growing file in equal blocks and finds a byte by dividing its position by the block
 * size. A write first reserves every block it needs, then copies span by span, and only then moves
 * the position and the size. A read walks the same spans but stops at the written size. The
 * position never passes the size, so no gap of unwritten bytes can arise.
 */
#include "core/io/CMemoryReadWriteFile.h"

#include "core/Log.h"
#include "core/io/FileTransfer.h"

#include <cstring>
#include <limits>
#include <new>

namespace qen {

namespace {

// The block list is indexed by u32; a file needing more blocks cannot exist.
constexpr s64 MaxBlockCount = std::numeric_limits<u32>::max();

} // namespace

CMemoryReadWriteFile::CMemoryReadWriteFile(const core::stringw& name, u32 blockSize)
    : BlockSize(blockSize > 0 ? blockSize : DefaultBlockSize), FileName(name) {}

CMemoryReadWriteFile::~CMemoryReadWriteFile() {
    for (u8* block : Blocks)
        delete[] block;
}

bool CMemoryReadWriteFile::reserveBlocks(s64 end) {
    const s64 have = Blocks.size();
    if (end < have * BlockSize)
        return true;
    // With blocks of 4 bytes, an end of 7 needs 2 blocks and an end of 8 needs 3, the last one
    // still empty.
    const s64 needed = end / BlockSize + 1;
    if (needed > MaxBlockCount)
        return false;
    for (s64 i = have; i < needed; ++i) {
        u8* block = new (std::nothrow) u8[BlockSize];
        // Blocks added before the failure stay in the list; a later write can use them and the
        // destructor frees them.
        if (!block)
            return false;
        Blocks.push_back(block);
    }
    return true;
}

// The block for the position must already be reserved, as the index is not checked here.
u8* CMemoryReadWriteFile::spanAt(s64 position, u32 count, u32& length) const {
    const u32 offset = static_cast<u32>(position % BlockSize);
    const u32 room = BlockSize - offset;
    length = count < room ? count : room;
    return Blocks[static_cast<u32>(position / BlockSize)] + offset;
}

s32 CMemoryReadWriteFile::write(const void* buffer, u32 count) {
    const u32 n = core::clampFileTransfer(count);
    if (n == 0 || !buffer)
        return 0;
    s64 end = 0;
    // The overflow test comes first because reserveBlocks needs a valid end. Reserving before
    // copying means a failed write changes neither bytes, position nor size.
    if (__builtin_add_overflow(Pos, static_cast<s64>(n), &end) || !reserveBlocks(end)) {
        core::log(
            core::ELL_ERROR, "Not enough memory for write data in virtualFile %s", core::stringc(FileName).c_str());
        return 0;
    }
    const u8* from = static_cast<const u8*>(buffer);
    // spanAt sets length on each pass. With blocks of 4, 5 bytes at position 6 go as 2 into block
    // 1 and 3 into block 2.
    for (u32 done = 0, length = 0; done < n; done += length) {
        u8* span = spanAt(Pos + done, n - done, length);
        std::memcpy(span, from + done, length);
    }
    Pos = end;
    // Overwriting earlier bytes leaves the size alone.
    if (Pos > Len)
        Len = Pos;
    return static_cast<s32>(n);
}

s32 CMemoryReadWriteFile::read(void* buffer, u32 count) {
    // The limit is the written size, not the reserved room: bytes beyond it were never
    // initialised.
    const u32 n = core::clampToRemaining(count, Pos, Len);
    if (n == 0 || !buffer)
        return 0;
    u8* to = static_cast<u8*>(buffer);
    for (u32 done = 0, length = 0; done < n; done += length) {
        const u8* span = spanAt(Pos + done, n - done, length);
        std::memcpy(to + done, span, length);
    }
    Pos += n;
    return static_cast<s32>(n);
}

bool CMemoryReadWriteFile::seek(s64 position, bool relative) {
    s64 target = 0;
    if (!core::resolveSeek(Pos, position, relative, Len, target))
        return false;
    Pos = target;
    return true;
}

s64 CMemoryReadWriteFile::getSize() const { return Len; }

s64 CMemoryReadWriteFile::getPos() const { return Pos; }

const core::stringw& CMemoryReadWriteFile::getFileName() const { return FileName; }

} // namespace qen
