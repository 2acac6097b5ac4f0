#pragma once

#include "core/io/IWriteFile.h"

#include <cstdio>

namespace qen {

// A disk file opened for writing, truncated or for appending. Holds its C
// library handle from creation to destruction; create() hands out only files
// that opened, with one reference for the caller. In append mode every write
// goes to the end of the file whatever the position, as the C library does.
class CWriteFile : public IWriteFile {
public:
    // A new file on `name` when it opens, otherwise null (for instance when
    // its folder does not exist).
    static CWriteFile* create(const core::stringw& name, bool append);

    CWriteFile(const core::stringw& name, bool append);
    ~CWriteFile() override;

    s32 write(const void* buffer, u32 count) override;
    bool seek(s64 position, bool relative = false) override;
    s64 getPos() const override;
    const core::stringw& getFileName() const override;
    bool isOpen() const;
    // The size the file had right after opening (0 unless appending).
    s64 getSizeAtOpening() const;

private:
    void open(bool append);

    core::stringw FileName;
    std::FILE* File = nullptr;
    s64 FileSize = 0;
};

} // namespace qen
