#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {
namespace core {

// Free functions on wide path texts. Both "/" and "\" separate components on
// input; paths built here use "/". No path has a drive prefix, and a single
// leading "/" does not root a path: only network paths ("//server/share...")
// count as rooted. A base path names a file; relative paths are relative to
// the folder holding it.

// The two recognised separators. A constant array rather than a string object,
// so that static initialisers elsewhere may use the path functions safely.
inline constexpr wchar_t pathSeparators[] = L"/\\";
inline constexpr u32 PathSeparatorCount = 2;

inline bool isPathSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Text after the last "." when that "." stands after the last separator;
// empty otherwise (no ".", a "." in a folder name, or a trailing "."). Callers
// compare it with equalsIgnoreCase.
stringw getFileExtension(const stringw& path);

// Index of the last character of `text` equal to one of the first `count`
// characters of `list`; -1 when there is none or the list is null.
s32 findLastOf(const stringw& text, const wchar_t* list, u32 count);

// "//server/share" of a network path (separators of either kind); empty for
// every other path.
stringw getNetworkRoot(const stringw& path);

// At least three characters of which the first two are separators.
bool isNetworkPath(const stringw& path);

// `path`, relative to the folder of `basePath`, made relative to the working
// folder instead. Only leading "../" and "./" are folded into the folder.
stringw resolveRelativePath(const stringw& basePath, const stringw& path);

// `path` (relative to the working folder) made relative to the folder of
// `basePath`; the result uses "/" throughout.
stringw makeRelativePath(const stringw& basePath, const stringw& path);

// Operating-system paths: each wide character cut to its low byte on the way
// out, each byte widened (as the engine's strings widen) on the way back.
stringc toSystemPath(const stringw& path);
stringw fromSystemPath(const c8* path);

// chdir for the whole process; true on success.
bool changeWorkingDirectory(const stringw& path);

// The current working folder; empty when it cannot be read.
stringw getWorkingDirectory();

// The canonical absolute form of an existing path; the path unchanged when
// the system cannot resolve it.
stringw getRealPath(const stringw& path);

} // namespace core
} // namespace qen
