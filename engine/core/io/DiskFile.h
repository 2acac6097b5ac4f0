#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

#include <cstdio>

namespace qen {
namespace disk {

// The C library calls shared by the disk read and write files, with 64-bit
// offsets whatever the width of long.

// fopen of `name` cut to bytes; null for an empty name, a failed open or a
// folder (which the C library would open for reading but never read).
std::FILE* openFile(const core::stringw& name, const char* mode);

// The size from the position at the end; the file is left at its start.
s64 measureAndRewind(std::FILE* file);

// From the start, or from the current position when relative; true on success.
bool seek(std::FILE* file, s64 position, bool relative);

s64 tell(std::FILE* file);

} // namespace disk
} // namespace qen
