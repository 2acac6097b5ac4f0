#pragma once

#include "core/CRefCounted.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"
#include "core/io/archives/IFileArchive.h"

namespace qen {

// Recognises one kind of archive, by its name or by its first bytes, and
// creates its reader. The password is narrow text, null or empty for none.
// A created archive carries one reference for the caller.
class IArchiveLoader : public virtual CRefCounted {
public:
    virtual bool canLoadByExtension(const core::stringw& path) const = 0;
    virtual bool canLoadByContent(IReadFile* file) const = 0;
    virtual IFileArchive* createArchive(const core::stringw& path, const c8* password) const = 0;
    virtual IFileArchive* createArchive(IReadFile* file, const c8* password) const = 0;
};

} // namespace qen
