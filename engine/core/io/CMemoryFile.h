#pragma once

#include "core/io/IReadFile.h"
#include "core/io/IWriteFile.h"

namespace qen {

// A readable and writable file over a fixed block of memory the caller
// supplies; it never copies the data and never grows: reads and writes past
// the end are cut. Frees the block with array delete when told to (archive
// readers hand over buffers they allocated with new[]). One position serves
// both interfaces.
class CMemoryFile : public IReadFile, public IWriteFile {
public:
    // A null block or a negative size gives an empty file.
    CMemoryFile(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped);
    ~CMemoryFile() override;

    s32 read(void* buffer, u32 count) override;
    s32 write(const void* buffer, u32 count) override;
    // Targets below 0 or beyond the size fail and keep the position.
    bool seek(s64 position, bool relative = false) override;
    s64 getSize() const override;
    s64 getPos() const override;
    const core::stringw& getFileName() const override;

private:
    void* Buffer;
    s64 Len;
    s64 Pos = 0;
    core::stringw FileName;
    bool DeleteMemoryWhenDropped;
};

} // namespace qen
