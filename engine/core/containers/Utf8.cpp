/*
 * Turns UTF-32 text into UTF-8 one code point at a time and passes the bytes to a C stream in
 * chunks from a stack buffer, so no heap memory is needed.
 */
#include "core/containers/Utf8.h"

namespace qen {
namespace core {

namespace {

constexpr u32 ReplacementCharacter = 0xFFFD;
constexpr u32 LastCodePoint = 0x10FFFF;
constexpr u32 FirstSurrogate = 0xD800;
constexpr u32 LastSurrogate = 0xDFFF;

// Bytes encoded before each write to the stream.
constexpr std::size_t WriteChunk = 256;

} // namespace

u32 encodeUtf8(u32 codePoint, char out[MaxUtf8SequenceLength]) {
    if (codePoint > LastCodePoint || (codePoint >= FirstSurrogate && codePoint <= LastSurrogate))
        codePoint = ReplacementCharacter;

    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    // Three bytes carry 4, 6 and 6 bits: 0x20AC gives 0xE2 0x82 0xAC.
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

void writeUtf8(std::FILE* stream, const wchar_t* text, std::size_t length) {
    // The fill level is tested after each character, so a character starts with at most 255 bytes
    // used and adds at most 4; the extra room holds a sequence that crosses the chunk size.
    char buffer[WriteChunk + MaxUtf8SequenceLength];
    std::size_t used = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // A negative wchar_t turns into a value above LastCodePoint here and is written as the
        // replacement character.
        used += encodeUtf8(static_cast<u32>(text[i]), buffer + used);
        if (used >= WriteChunk) {
            std::fwrite(buffer, 1, used, stream);
            used = 0;
        }
    }
    if (used)
        std::fwrite(buffer, 1, used, stream);
}

} // namespace core
} // namespace qen
