/*
 * Saves a file by writing a temporary beside it, flushing it and renaming it over the target, so
 * the steps in replaceFile must keep their order. The same naming pattern lets
 * removeStaleReplacements find leftovers of interrupted saves. Backup copies are made by hard
 * link, with a chunked byte copy as the fallback.
 */
#include "core/io/FileReplace.h"

#include "core/Log.h"
#include "core/io/Path.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qen {
namespace core {

namespace {

// Copy buffer of copyFileContents.
constexpr size_t CopyChunk = 64 * 1024;
// mkstemp replaces these six characters.
constexpr const char* TemporarySuffix = ".XXXXXX";
// What a new file may be at most, before the umask.
constexpr mode_t NewFileMode = 0666;
// Drops the file type bits of st_mode but keeps the set-id and sticky bits.
constexpr mode_t PermissionBits = 07777;
// The characters mkstemp puts in place of the X's.
constexpr size_t TemporaryRandomLength = 6;

ReplaceStepObserver StepObserver = nullptr;

void reachStep(EREPLACE_STEP step) {
    if (StepObserver)
        StepObserver(step);
}

// A name replaceFile's temporary for `base` could have: base, a dot and six
// letters or digits.
bool isTemporaryName(const std::string& name, const std::string& base) {
    // For base "save.xml", 8 characters long, only names of 15 characters go on to the character
    // check.
    if (name.size() != base.size() + 1 + TemporaryRandomLength || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// "a/b.xml" gives "a", "/b.xml" gives "/" and a bare "b.xml" gives ".", so the result can always
// be opened as a folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const u8* data, u64 size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // signal before any byte was written just means another try.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<u64>(written);
    }
    return true;
}

// The replacement gets the old file's permissions, or those of a new file.
void setPermissions(int fd, const std::string& target) {
    struct stat old;
    // mkstemp makes the file accessible to its owner only, so without this step each save would
    // narrow the permissions.
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & PermissionBits);
        return;
    }
    // The umask can only be read by setting it, hence the immediate restore. A mask of 022 turns
    // 0666 into 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, NewFileMode & ~mask);
}

// The rename itself lives in the folder: flush that too, so the new name
// survives a power cut. Failure here is not worth failing the save for.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFile(const stringw& path, const void* data, u64 size) {
    const stringc target = toSystemPath(path);
    if (target.empty())
        return false;
    std::string temporary = std::string(target.c_str()) + TemporarySuffix;
    // The template extends the target's own path, which keeps both names on one file system, as
    // rename requires. mkstemp writes the chosen name back into the string.
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        log(ELL_ERROR, "Could not write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    reachStep(ERS_TEMPORARY_MADE);
    setPermissions(fd, target.c_str());
    const u8* bytes = static_cast<const u8*>(data);
    // The split exists for the observer's halfway step. A size of 5 goes as 2 and 3 bytes, a size
    // of 0 as two empty writes.
    const u64 half = size / 2;
    bool written = writeAll(fd, bytes, half);
    if (written) {
        reachStep(ERS_HALF_WRITTEN);
        // The flush must come before the rename, or after a power cut the final name could stand
        // for bytes that never reached the disk.
        written = writeAll(fd, bytes + half, size - half) && ::fsync(fd) == 0;
    }
    // Saved at once because close may overwrite errno. The log uses it when writing failed, and
    // the current errno when close or rename did.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        reachStep(ERS_WRITTEN);
    // The order of the tests keeps rename from running unless the writes, the flush and the close
    // all succeeded.
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        log(ELL_ERROR,
            "Could not write %s, which is left as it was: %s",
            target.c_str(),
            std::strerror(written ? errno : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    reachStep(ERS_RENAMED);
    // The new file is already in place, so the result no longer depends on this.
    syncFolder(folderOf(target.c_str()));
    return true;
}

// Must not run during a replacement of the same path: the live temporary matches the pattern and
// would be removed too.
u32 removeStaleReplacements(const stringw& path) {
    const std::string target = toSystemPath(path).c_str();
    if (target.empty())
        return 0;
    const std::string folder = folderOf(target);
    const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return 0;
    u32 removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, base))
            continue;
        const std::string stale = folder + "/" + entry->d_name;
        if (::unlink(stale.c_str()) == 0) {
            log(ELL_INFORMATION, "Removed %s, left by a save that did not finish", stale.c_str());
            ++removed;
        }
    }
    ::closedir(listing);
    return removed;
}

void setReplaceStepObserver(ReplaceStepObserver observer) { StepObserver = observer; }

bool keepFileCopy(const stringw& path, const stringw& copyPath) {
    const stringc source = toSystemPath(path);
    const stringc copy = toSystemPath(copyPath);
    // link refuses an existing name by itself, so an earlier copy is not overwritten.
    if (::link(source.c_str(), copy.c_str()) == 0)
        return true;
    if (errno == EEXIST || errno == ENOENT)
        return false;
    // No hard links on this file system: copy the bytes instead.
    struct stat existing;
    // copyFileContents truncates its target, so an existing copy has to be refused before calling
    // it.
    if (::stat(copy.c_str(), &existing) == 0)
        return false;
    if (copyFileContents(source.c_str(), copy.c_str()))
        return true;
    // Takes away a partly written copy.
    std::remove(copy.c_str());
    return false;
}

bool copyFileContents(const char* from, const char* to) {
    std::FILE* source = std::fopen(from, "rb");
    if (!source)
        return false;
    std::FILE* target = std::fopen(to, "wb");
    if (!target) {
        std::fclose(source);
        return false;
    }
    std::unique_ptr<char[]> chunk(new (std::nothrow) char[CopyChunk]);
    bool ok = chunk != nullptr;
    while (ok) {
        const size_t got = std::fread(chunk.get(), 1, CopyChunk, source);
        if (got > 0 && std::fwrite(chunk.get(), 1, got, target) != got) {
            ok = false;
            break;
        }
        // A short chunk means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes takes a second pass that reads 0.
        if (got < CopyChunk) {
            ok = !std::ferror(source);
            break;
        }
    }
    std::fclose(source);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    if (std::fclose(target) != 0)
        ok = false;
    return ok;
}

} // namespace core
} // namespace qen
