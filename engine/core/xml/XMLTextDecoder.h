#pragma once

#include "core/Types.h"

#include <memory>

namespace qen {
namespace core {

// How the bytes of an XML file were taken.
enum EXML_TEXT_ENCODING : s32 {
    EXTE_8BIT = 0, // each byte one character (UTF-8 without a mark reads as Latin-1)
    EXTE_UTF8,
    EXTE_UTF16_LE,
    EXTE_UTF16_BE,
    EXTE_UTF32_LE,
    EXTE_UTF32_BE,
};

// Replacement for a malformed or truncated UTF-8 sequence.
constexpr wchar_t ReplacementCharacter = 0xFFFD;
// Stand-in for a four-byte UTF-8 sequence: the reader's text keeps to 16 bits.
constexpr wchar_t BeyondSixteenBitsCharacter = L'?';

// The engine's reader text: UTF-32 characters that end at the first zero
// character or at the end of the data, with a zero after them. `begin` points
// into `block`, after any byte-order mark left in place.
struct SXMLText {
    std::unique_ptr<wchar_t[]> block;
    const wchar_t* begin = nullptr;
    u32 size = 0;
    EXML_TEXT_ENCODING encoding = EXTE_8BIT;
};

// Converts the raw bytes of a file to reader text. The encoding comes from a
// byte-order mark (UTF-32 LE/BE, UTF-16 LE/BE, UTF-8); without one, a first
// character in the ASCII range followed by zero bytes shows UTF-16 or UTF-32
// of that byte order, and anything else is 8-bit. `raw` holds `byteCount`
// bytes and is consumed: UTF-32 text is converted in its own block.
// Trailing bytes that do not fill a whole UTF-16 or UTF-32 unit are ignored.
SXMLText decodeXMLText(std::unique_ptr<wchar_t[]> raw, u32 byteCount);

// Decodes at most `count` bytes of UTF-8, stopping at a zero byte, into `out`
// (room for `count` characters) and returns the characters written. Each
// continuation byte is checked before it is used: a sequence cut short or
// overlong gives one U+FFFD and decoding resumes at the byte that broke it; a
// stray continuation byte is skipped; lead bytes F8 to FF give U+FFFD.
u32 decodeUtf8(const u8* bytes, u32 count, wchar_t* out);

} // namespace core
} // namespace qen
