#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {
namespace core {

// Replaces the disk file at `path` with `size` bytes so that the file is at
// every moment either the old one whole or the new one whole: the bytes go
// into a new file in the same folder, which is flushed to the disk and then
// renamed over the old one. A crash, a kill or a full disk during the write
// leaves the old file as it was (and at worst a stray "<name>.XXXXXX" file
// beside it). The old file's permissions carry over. False, with a log line,
// when any step fails.
bool replaceFile(const stringw& path, const void* data, u64 size);

// Removes what replacements of `path` cut short by a kill or a power cut
// left beside it: the "<name>.XXXXXX" files of replaceFile's own pattern.
// Returns how many were removed; each removal is logged.
u32 removeStaleReplacements(const stringw& path);

// The moments of a replacement, in order: the temporary file exists and is
// empty, half the bytes are in it, all of them are on the disk, it has the
// final name. Tests stop a replacement at each of them; the observer runs
// in the saving thread.
enum EREPLACE_STEP : u32 { ERS_TEMPORARY_MADE, ERS_HALF_WRITTEN, ERS_WRITTEN, ERS_RENAMED };
using ReplaceStepObserver = void (*)(EREPLACE_STEP step);
void setReplaceStepObserver(ReplaceStepObserver observer);

// Gives the disk file at `path` a second name, `copyPath`, which must not
// exist yet: a hard link where the file system has them, else a copy. False
// when neither can be made; nothing is left at `copyPath` then.
bool keepFileCopy(const stringw& path, const stringw& copyPath);

// Copies the bytes of one disk file into another, made or truncated; false
// when either cannot be opened or a read or write fails (the target may
// then hold part of the bytes).
bool copyFileContents(const char* from, const char* to);

} // namespace core
} // namespace qen
