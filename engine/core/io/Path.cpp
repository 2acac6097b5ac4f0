/*
 * Scans path texts character by character to split, join and relate them, and converts them to
 * byte strings for the operating system. The text functions work on the characters alone and never
 * check whether a file exists. resolveRelativePath and makeRelativePath go opposite ways between
 * the folder of a base file and the working folder. The last few functions ask the system, and
 * what they return for a relative path depends on the working folder that changeWorkingDirectory
 * sets.
 */
#include "core/io/Path.h"

#include <cstdlib>
#include <unistd.h>

namespace qen {
namespace core {

namespace {

// getcwd's buffer; longer working folders read as empty.
constexpr u32 WorkingDirectoryBufferSize = 1024;

// Index of the last separator of `text` before `end`; -1 when there is none.
s32 lastSeparatorBefore(const stringw& text, u32 end) {
    // The counter stays one above the index it tests, so an unsigned value can end the loop at 0
    // without wrapping. In "a/b/c" with end 3 the result is 1.
    for (u32 i = end; i > 0; --i) {
        if (isPathSeparator(text[i - 1]))
            return static_cast<s32>(i - 1);
    }
    return -1;
}

// A separator must follow the prefix, so "..data/x" is not taken for a step up, and neither is a
// bare "..".
bool startsWithSeparated(const stringw& text, const wchar_t* prefix, u32 prefixLength) {
    if (text.size() <= prefixLength)
        return false;
    for (u32 i = 0; i < prefixLength; ++i) {
        if (text[i] != prefix[i])
            return false;
    }
    return isPathSeparator(text[prefixLength]);
}

// Roots match character for character, with "/" and "\" counted equal.
bool sameRoot(const stringw& a, const stringw& b) {
    if (a.size() != b.size())
        return false;
    for (u32 i = 0; i < a.size(); ++i) {
        const bool bothSeparators = isPathSeparator(a[i]) && isPathSeparator(b[i]);
        if (!bothSeparators && a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

s32 findLastOf(const stringw& text, const wchar_t* list, u32 count) {
    if (list == nullptr)
        return -1;
    // The text is the outer loop, so the rightmost match wins whatever its place in the list.
    for (u32 i = text.size(); i > 0; --i) {
        for (u32 j = 0; j < count; ++j) {
            if (text[i - 1] == list[j])
                return static_cast<s32>(i - 1);
        }
    }
    return -1;
}

stringw getFileExtension(const stringw& path) {
    const s32 dot = path.findLast(L'.');
    const s32 separator = findLastOf(path, pathSeparators, PathSeparatorCount);
    // With no separator the index is -1, so ".cfg" has the extension "cfg". In "a.b/c" the dot at
    // 1 lies before the separator at 3 and does not count.
    if (dot < 0 || separator >= dot)
        return stringw();
    return path.subString(static_cast<u32>(dot + 1), static_cast<s32>(path.size()) - dot - 1);
}

stringw getNetworkRoot(const stringw& path) {
    if (path.size() < 2 || !isPathSeparator(path[0]) || !isPathSeparator(path[1]))
        return stringw();
    // The root covers the server name, the separator after it and the share
    // name; the next separator (or the end) closes it.
    u32 end = 2;
    u32 separatorsSeen = 0;
    // In "//srv/data/x" the separator at 5 is counted first and the one at 10 ends the root
    // "//srv/data".
    while (end < path.size()) {
        if (isPathSeparator(path[end]) && ++separatorsSeen == 2)
            break;
        ++end;
    }
    return path.subString(0, static_cast<s32>(end));
}

bool isNetworkPath(const stringw& path) {
    return path.size() >= 3 && isPathSeparator(path[0]) && isPathSeparator(path[1]);
}

stringw resolveRelativePath(const stringw& basePath, const stringw& path) {
    if (basePath.empty() || isNetworkPath(path))
        return path;
    const s32 separator = lastSeparatorBefore(basePath, basePath.size());
    // Such a base lies in the working folder itself, so the path already fits.
    if (separator < 0)
        return path;

    u32 folderLength = static_cast<u32>(separator);
    u32 restStart = 0;
    // With base "a/b/c.txt" and path "../x.png" the folder length starts at 3 ("a/b"), the step up
    // cuts it to 1 ("a"), and the result is "a/x.png".
    for (;;) {
        const stringw rest = path.subString(restStart, static_cast<s32>(path.size() - restStart));
        if (startsWithSeparated(rest, L"..", 2)) {
            restStart += 3;
            const s32 up = lastSeparatorBefore(basePath, folderLength);
            folderLength = up < 0 ? 0 : static_cast<u32>(up);
        } else if (startsWithSeparated(rest, L".", 1)) {
            restStart += 2;
        } else {
            break;
        }
    }

    const stringw rest = path.subString(restStart, static_cast<s32>(path.size() - restStart));
    // Length 0 stands for the working folder; adding the slash here would put a "/" at the front
    // of the result.
    if (folderLength == 0)
        return rest;
    stringw result = basePath.subString(0, static_cast<s32>(folderLength));
    result.append(L'/');
    result.append(rest);
    return result;
}

stringw makeRelativePath(const stringw& basePath, const stringw& path) {
    if (basePath.empty())
        return path;
    // No "../" leads from one share to another. Two local paths both have an empty root and pass.
    if (!sameRoot(getNetworkRoot(basePath), getNetworkRoot(path)))
        return path;

    // The last common separator counts, not the last common character: "data/map" and "data/magic"
    // share only "data/".
    s32 lastCommonSeparator = -1;
    for (u32 i = 0; i < basePath.size() && i < path.size(); ++i) {
        if (isPathSeparator(basePath[i]) && isPathSeparator(path[i])) {
            lastCommonSeparator = static_cast<s32>(i);
        } else if (basePath[i] != path[i]) {
            break;
        }
    }
    const u32 start = static_cast<u32>(lastCommonSeparator + 1);

    // For base "a/b/c.txt" and path "a/d/x.png" the differing parts start at 2. The one separator
    // left in the base gives one "../", and the result is "../d/x.png".
    stringw result;
    for (u32 i = start; i < basePath.size(); ++i) {
        if (isPathSeparator(basePath[i]))
            result.append(L"../");
    }
    for (u32 i = start; i < path.size(); ++i)
        result.append(path[i] == L'\\' ? L'/' : path[i]);
    return result;
}

stringc toSystemPath(const stringw& path) { return stringc(path); }

stringw fromSystemPath(const c8* path) { return stringw(path); }

bool changeWorkingDirectory(const stringw& path) { return chdir(toSystemPath(path).c_str()) == 0; }

stringw getWorkingDirectory() {
    c8 buffer[WorkingDirectoryBufferSize];
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return stringw();
    return fromSystemPath(buffer);
}

stringw getRealPath(const stringw& path) {
    // Let realpath allocate: a fixed PATH_MAX buffer is not guaranteed to fit.
    c8* resolved = realpath(toSystemPath(path).c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    // The text is copied before the buffer that realpath allocated is freed.
    stringw result = fromSystemPath(resolved);
    std::free(resolved);
    return result;
}

} // namespace core
} // namespace qen
