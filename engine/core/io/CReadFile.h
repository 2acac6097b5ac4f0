#pragma once

#include "core/io/IReadFile.h"

#include <cstdio>

namespace qen {

// A disk file opened for reading. Holds its C library handle from creation to
// destruction; create() hands out only files that opened, with one reference
// for the caller. Each read and seek is one C library call.
class CReadFile : public IReadFile {
public:
    // A new file on `name` when it opens, otherwise null.
    static CReadFile* create(const core::stringw& name);

    // Opens `name` (each character cut to its low byte); see isOpen().
    explicit CReadFile(const core::stringw& name);
    ~CReadFile() override;

    s32 read(void* buffer, u32 count) override;
    bool seek(s64 position, bool relative = false) override;
    // The size found at opening.
    s64 getSize() const override;
    s64 getPos() const override;
    const core::stringw& getFileName() const override;
    virtual bool isOpen() const;

private:
    void open();

    core::stringw FileName;
    std::FILE* File = nullptr;
    s64 FileSize = 0;
};

} // namespace qen
