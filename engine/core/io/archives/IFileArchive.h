#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"

namespace qen {

// What every archive records of one entry. Archive readers keep their own
// richer records (a zip entry keeps its headers) deriving from this one.
struct SArchiveEntry {
    core::stringw Name;
    u32 Offset = 0;
    u32 Size = 0;
};

// A mounted archive: a list of named entries that open as read files.
// Files it opens carry one reference for the caller and stay valid after
// the archive is released.
class IFileArchive : public virtual CRefCounted {
public:
    virtual const core::stringw& getArchivePath() const = 0;
    // "qca", "zip" or "mount".
    virtual const core::stringw& getArchiveType() const = 0;
    virtual u32 getFileCount() const = 0;
    virtual IReadFile* openFile(const core::stringw& name) = 0;
    virtual IReadFile* openFileByIndex(u32 index) = 0;
    // Index of the entry of exactly that name, -1 when absent.
    virtual s32 findFile(const core::stringw& name) const = 0;
    // The entry record, null when the index is out of range.
    virtual const SArchiveEntry* getFileInfo(u32 index) const = 0;
    virtual void setBasePath(const core::stringw& path) = 0;
};

} // namespace qen
