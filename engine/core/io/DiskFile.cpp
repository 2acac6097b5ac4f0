/*
 * Holds the stdio calls behind the disk files: opening with folders refused, measuring, seeking
 * and telling. Callers must pass an open stream to everything but openFile.
 */
#include "core/io/DiskFile.h"

#include "core/io/Path.h"

#include <sys/stat.h>

namespace qen {
namespace disk {

namespace {

bool isFolder(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::FILE* openFile(const core::stringw& name, const char* mode) {
    if (name.empty())
        return nullptr;
    std::FILE* file = std::fopen(core::toSystemPath(name).c_str(), mode);
    // Asking the open handle rather than the path checks the very file that was opened.
    if (file && isFolder(file)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

s64 measureAndRewind(std::FILE* file) {
    s64 size = 0;
    if (fseeko(file, 0, SEEK_END) == 0)
        size = tell(file);
    fseeko(file, 0, SEEK_SET);
    // A failed seek leaves size at 0 and a failed tell gives -1; both end up as 0.
    return size < 0 ? 0 : size;
}

bool seek(std::FILE* file, s64 position, bool relative) {
    return fseeko(file, static_cast<off_t>(position), relative ? SEEK_CUR : SEEK_SET) == 0;
}

s64 tell(std::FILE* file) { return static_cast<s64>(ftello(file)); }

} // namespace disk
} // namespace qen
