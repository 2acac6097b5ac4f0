#pragma once

#include "core/io/CFileSystem.h"

namespace qen {

class IPropertyTextSource;

// The file system with the Linux folders. The user and the common folder are
// one and the same: the XDG data folder followed by the "PublisherName" and
// "TitleName" properties as folders, created when missing. The temporary
// folder is the XDG cache folder as it stands. The properties are read, and
// the environment consulted, at every call; the source is not owned and must
// outlive the file system (it may be null: both names are then empty).
class CFileSystemLinux : public CFileSystem {
public:
    explicit CFileSystemLinux(const IPropertyTextSource* properties);

    // The override, else the data folder (empty when neither
    // $XDG_DATA_HOME nor $HOME is set).
    core::stringw getUserFolder() const override;
    // The same data folder as getUserFolder, with its own override.
    core::stringw getCommonFolder() const override;
    // The override, else $XDG_CACHE_HOME, else $HOME/.cache, else "tmp".
    core::stringw getTempFolder() const override;

private:
    // <data home>/<publisher>/<title>, made on the disk when missing; a
    // failure to make it is ignored. Empty when there is no data home.
    core::stringw getDataFolder() const;

    const IPropertyTextSource* Properties;
};

} // namespace qen
