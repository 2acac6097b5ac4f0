#include "device/linux/CFileSystemLinux.h"

#include "core/io/Path.h"
#include "device/linux/IPropertyTextSource.h"

#include <cstdlib>
#include <sys/stat.h>

namespace qen {

namespace {

// Folders made for the program's own data are private to the user.
constexpr mode_t DataFolderMode = 0700;

// The variable's value, else $HOME followed by `homeRelative`, else empty.
// As the XDG rules say, a value that is not an absolute path is ignored.
core::stringc xdgFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return core::stringc(value);
    const char* home = std::getenv("HOME");
    if (home && *home)
        return core::stringc(home) + homeRelative;
    return core::stringc();
}

// Makes the folder and every missing folder above it.
void makeFolders(const core::stringc& path) {
    core::stringc partial;
    for (u32 i = 0; i < path.size(); ++i) {
        if (path[i] == '/' && !partial.empty())
            mkdir(partial.c_str(), DataFolderMode);
        partial.append(path[i]);
    }
    if (!partial.empty())
        mkdir(partial.c_str(), DataFolderMode);
}

} // namespace

CFileSystemLinux::CFileSystemLinux(const IPropertyTextSource* properties) : Properties(properties) {}

core::stringw CFileSystemLinux::getUserFolder() const {
    const core::stringw& chosen = getUserFolderOverride();
    return chosen.empty() ? getDataFolder() : chosen;
}

core::stringw CFileSystemLinux::getCommonFolder() const {
    const core::stringw& chosen = getCommonFolderOverride();
    return chosen.empty() ? getDataFolder() : chosen;
}

core::stringw CFileSystemLinux::getTempFolder() const {
    const core::stringw& chosen = getTempFolderOverride();
    if (!chosen.empty())
        return chosen;
    const core::stringc cache = xdgFolder("XDG_CACHE_HOME", "/.cache");
    return cache.empty() ? core::stringw(L"tmp") : core::fromSystemPath(cache.c_str());
}

core::stringw CFileSystemLinux::getDataFolder() const {
    const core::stringc dataHome = xdgFolder("XDG_DATA_HOME", "/.local/share");
    if (dataHome.empty())
        return core::stringw();
    core::stringc folder = dataHome;
    folder += "/";
    if (Properties)
        folder += Properties->getPropertyText("PublisherName");
    folder += "/";
    if (Properties)
        folder += Properties->getPropertyText("TitleName");
    makeFolders(folder);
    return core::fromSystemPath(folder.c_str());
}

} // namespace qen
