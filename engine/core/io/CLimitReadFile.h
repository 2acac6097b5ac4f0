#pragma once

#include "core/io/IReadFile.h"
#include "core/refptr.h"

namespace qen {

// A read-only window [start, start + size) onto another file, as archive
// readers hand out for stored entries. Keeps one reference to its source.
// Every read positions the source first, so several windows on one source
// work independently; the cost is one seek per read.
class CLimitReadFile : public IReadFile {
public:
    // A null source gives an empty window. Negative values count as 0, and
    // the window is kept inside the source's size.
    CLimitReadFile(IReadFile* source, s64 start, s64 size, const core::stringw& name);

    s32 read(void* buffer, u32 count) override;
    // Clamps the target into [0, size]; always succeeds.
    bool seek(s64 position, bool relative = false) override;
    s64 getSize() const override;
    s64 getPos() const override;
    const core::stringw& getFileName() const override;

private:
    core::stringw FileName;
    s64 AreaStart = 0;
    s64 AreaEnd = 0;
    s64 Pos = 0;
    core::refptr<IReadFile> File;
};

} // namespace qen
