#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

// A readable stream of bytes: a disk file, a block of memory or a window onto
// another file. Handed out with one reference for the caller.
class IReadFile : public virtual CRefCounted {
public:
    // Reads up to count bytes; the number actually read.
    virtual s32 read(void* buffer, u32 count) = 0;
    // Moves to position, from the start or relative to the current position.
    virtual bool seek(s64 position, bool relative = false) = 0;
    virtual s64 getSize() const = 0;
    virtual s64 getPos() const = 0;
    virtual const core::stringw& getFileName() const = 0;
};

} // namespace qen
