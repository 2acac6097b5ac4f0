#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

// A writable stream of bytes: a disk file or a memory file. Handed out with one
// reference for the caller.
class IWriteFile : public virtual CRefCounted {
public:
    // Writes up to count bytes; the number actually written.
    virtual s32 write(const void* buffer, u32 count) = 0;
    virtual bool seek(s64 position, bool relative = false) = 0;
    virtual s64 getPos() const = 0;
    virtual const core::stringw& getFileName() const = 0;
};

} // namespace qen
