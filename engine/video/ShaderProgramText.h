#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"

namespace qen {

class IReadFile;

// Shader programs are text files of a few kilobytes; a file reporting more
// is refused rather than read into memory, as the XML reader does.
constexpr s64 MaxShaderProgramFileSize = 16 * 1024 * 1024;

// The whole file as a zero-terminated text; empty for a missing or empty
// file, one larger than MaxShaderProgramFileSize, or one that cannot be
// read (the last two with a log line).
core::array<c8> readProgramText(IReadFile* file);

} // namespace qen
