#pragma once

#include "core/io/CReadFile.h"

namespace qen {

// A disk file of a mounted folder: opens the full path but reports the name
// it was asked for, relative to the folder, as its file name.
class CMountedReadFile : public CReadFile {
public:
    // A new file when `fullPath` opens, otherwise null.
    static CMountedReadFile* create(const core::stringw& fullPath, const core::stringw& displayName);

    CMountedReadFile(const core::stringw& fullPath, const core::stringw& displayName);

    const core::stringw& getFileName() const override;

private:
    core::stringw DisplayName;
};

} // namespace qen
