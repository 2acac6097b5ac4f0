#pragma once

#include "core/containers/Array.h"
#include "core/io/IReadFile.h"
#include "core/io/IWriteFile.h"

namespace qen {

// A memory file that grows as it is written, kept as a list of equal blocks so
// growing never moves the bytes already written (the profile service writes
// its XML into one with 64 KiB blocks). The size is the highest position
// written; reads and seeks stop there. Owns its blocks.
class CMemoryReadWriteFile : public IReadFile, public IWriteFile {
public:
    // Block size used when 0 is asked for.
    static constexpr u32 DefaultBlockSize = 65536;

    CMemoryReadWriteFile(const core::stringw& name, u32 blockSize);
    ~CMemoryReadWriteFile() override;

    CMemoryReadWriteFile(const CMemoryReadWriteFile&) = delete;
    CMemoryReadWriteFile& operator=(const CMemoryReadWriteFile&) = delete;

    s32 read(void* buffer, u32 count) override;
    // Returns 0 and logs when the blocks for the write cannot be allocated.
    s32 write(const void* buffer, u32 count) override;
    // Targets below 0 or beyond the size fail and keep the position.
    bool seek(s64 position, bool relative = false) override;
    s64 getSize() const override;
    s64 getPos() const override;
    const core::stringw& getFileName() const override;

    u32 getBlockCount() const { return Blocks.size(); }
    u32 getBlockSize() const { return BlockSize; }

private:
    // Appends blocks until the bytes below `end` fit (and one beyond when
    // `end` falls on a block boundary); false when memory runs out.
    bool reserveBlocks(s64 end);

    // The bytes at `position` and the length, at most `count`, that stay
    // inside its block.
    u8* spanAt(s64 position, u32 count, u32& length) const;

    core::array<u8*> Blocks;
    u32 BlockSize;
    s64 Len = 0;
    s64 Pos = 0;
    core::stringw FileName;
};

} // namespace qen
