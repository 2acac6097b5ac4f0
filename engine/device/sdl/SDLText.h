#pragma once

#include "core/containers/String.h"

#include <string>

namespace qen {

// SDL speaks UTF-8; the engine's texts are UTF-32.

// Each character encoded as UTF-8; surrogates and values beyond U+10FFFF
// become U+FFFD.
std::string toUtf8(const core::stringw& text);
// One wide character per code point; malformed sequences become U+FFFD.
// Null gives the empty text.
core::stringw fromUtf8(const char* text);
// The first code point of the text, 0 when it is empty or malformed.
u32 firstCodePoint(const char* text);

} // namespace qen
