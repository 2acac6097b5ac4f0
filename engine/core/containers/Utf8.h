#pragma once

#include "core/Types.h"

#include <cstddef>
#include <cstdio>

namespace qen {
namespace core {

// Longest UTF-8 encoding of one code point.
constexpr u32 MaxUtf8SequenceLength = 4;

// Encodes one UTF-32 code point into `out` and returns the number of bytes.
// Surrogates and values above U+10FFFF become U+FFFD.
u32 encodeUtf8(u32 codePoint, char out[MaxUtf8SequenceLength]);

// Writes `length` wide characters to `stream` as UTF-8. Callers that need the
// text to stay together with other output hold the stream's lock (flockfile).
void writeUtf8(std::FILE* stream, const wchar_t* text, std::size_t length);

} // namespace core
} // namespace qen
