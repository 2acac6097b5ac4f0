#include "core/xml/XMLTextDecoder.h"

#include <cstring>
#include <cwchar>

namespace qen {
namespace core {

namespace {

constexpr u32 Utf32Mark = 0xFEFF;
constexpr u32 Utf32SwappedMark = 0xFFFE0000;
constexpr u16 Utf16Mark = 0xFEFF;
constexpr u16 Utf16SwappedMark = 0xFFFE;
constexpr u8 Utf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr u32 Utf8MarkSize = sizeof(Utf8Mark);

// Bytes looked at together on the ASCII path, and the masks that find a byte
// at or above 0x80 or a zero byte among them.
constexpr u32 AsciiRun = 8;
constexpr u64 LowBits = 0x0101010101010101ull;
constexpr u64 HighBits = 0x8080808080808080ull;

bool isContinuation(u8 byte) { return (byte & 0xC0) == 0x80; }

bool isAscii(u8 byte) { return byte != 0 && byte < 0x80; }

u32 swap32(u32 v) { return __builtin_bswap32(v); }

u16 swap16(u16 v) { return __builtin_bswap16(v); }

// Characters before the first zero within `count`.
u32 lengthToZero(const wchar_t* text, u32 count) {
    const wchar_t* zero = std::wmemchr(text, 0, count);
    return zero ? static_cast<u32>(zero - text) : count;
}

// UTF-32 stays in its own block: swapped in place when big-endian.
SXMLText takeUtf32(std::unique_ptr<wchar_t[]> raw, u32 byteCount, u32 skipped, bool swapped) {
    SXMLText text;
    wchar_t* words = raw.get();
    const u32 count = byteCount / 4;
    if (swapped) {
        for (u32 i = 0; i < count; ++i)
            words[i] = static_cast<wchar_t>(swap32(static_cast<u32>(words[i])));
    }
    text.begin = words + skipped;
    text.size = lengthToZero(text.begin, count - skipped);
    // The raw block has a spare word after the data for this terminator.
    words[skipped + text.size] = 0;
    text.block = std::move(raw);
    text.encoding = swapped ? EXTE_UTF32_BE : EXTE_UTF32_LE;
    return text;
}

// UTF-16 units are zero-extended one by one, as the rest of the engine keeps
// characters to 16 bits; surrogate pairs are not combined.
SXMLText takeUtf16(const u8* bytes, u32 byteCount, u32 skipped, bool swapped) {
    SXMLText text;
    const u32 count = byteCount / 2 - skipped;
    text.block.reset(new wchar_t[count + 1]);
    wchar_t* out = text.block.get();
    const u8* in = bytes + 2 * skipped;
    u32 length = 0;
    for (; length < count; ++length) {
        u16 unit;
        std::memcpy(&unit, in + 2 * length, sizeof(unit));
        if (swapped)
            unit = swap16(unit);
        if (unit == 0)
            break;
        out[length] = unit;
    }
    out[length] = 0;
    text.begin = out;
    text.size = length;
    text.encoding = swapped ? EXTE_UTF16_BE : EXTE_UTF16_LE;
    return text;
}

SXMLText takeUtf8(const u8* bytes, u32 byteCount) {
    SXMLText text;
    const u32 count = byteCount - Utf8MarkSize;
    // Every character takes at least one byte, so the byte count bounds them.
    text.block.reset(new wchar_t[count + 1]);
    text.size = decodeUtf8(bytes + Utf8MarkSize, count, text.block.get());
    text.block[text.size] = 0;
    text.begin = text.block.get();
    text.encoding = EXTE_UTF8;
    return text;
}

bool hasZeroByte(u64 word) { return ((word - LowBits) & ~word & HighBits) != 0; }

// Widens eight bytes; through pointers and unrolled, since with 32-bit
// indices that might wrap the compiler widens byte by byte in a loop.
void widenRun(const u8* from, wchar_t* to) {
#pragma GCC unroll 8
    for (u32 k = 0; k < AsciiRun; ++k)
        to[k] = from[k];
}

SXMLText takeBytes(const u8* bytes, u32 byteCount) {
    SXMLText text;
    text.block.reset(new wchar_t[byteCount + 1]);
    wchar_t* out = text.block.get();
    u32 length = 0;
    // Eight bytes at a time while none of them is zero.
    while (byteCount - length >= AsciiRun) {
        u64 word;
        std::memcpy(&word, bytes + length, sizeof(word));
        if (hasZeroByte(word))
            break;
        widenRun(bytes + length, out + length);
        length += AsciiRun;
    }
    while (length < byteCount && bytes[length] != 0) {
        out[length] = bytes[length];
        ++length;
    }
    out[length] = 0;
    text.begin = out;
    text.size = length;
    text.encoding = EXTE_8BIT;
    return text;
}

} // namespace

u32 decodeUtf8(const u8* bytes, u32 count, wchar_t* out) {
    u32 i = 0;
    u32 written = 0;
    while (i < count) {
        // Most of a file is ASCII: widen eight bytes at a time while they are
        // all below 0x80 and none is zero.
        while (count - i >= AsciiRun) {
            u64 word;
            std::memcpy(&word, bytes + i, sizeof(word));
            if ((word & HighBits) != 0 || hasZeroByte(word))
                break;
            widenRun(bytes + i, out + written);
            i += AsciiRun;
            written += AsciiRun;
        }
        if (i >= count)
            break;
        const u8 lead = bytes[i];
        if (lead < 0x80) {
            if (lead == 0)
                break;
            out[written++] = lead;
            ++i;
            continue;
        }
        if (lead < 0xC0) {
            ++i;
            continue;
        }
        if (lead >= 0xF8) {
            out[written++] = ReplacementCharacter;
            ++i;
            continue;
        }
        // The continuation bytes a lead asks for, the value bits it carries
        // and the smallest value that needs that length.
        const u32 needed = lead < 0xE0 ? 1 : (lead < 0xF0 ? 2 : 3);
        u32 value = lead & (0x3F >> needed);
        const u32 smallest = needed == 1 ? 0x80 : (needed == 2 ? 0x800 : 0x10000);
        u32 taken = 0;
        while (taken < needed && i + 1 + taken < count && isContinuation(bytes[i + 1 + taken])) {
            value = (value << 6) | (bytes[i + 1 + taken] & 0x3F);
            ++taken;
        }
        i += 1 + taken;
        if (taken < needed || value < smallest)
            out[written++] = ReplacementCharacter;
        else if (needed == 3)
            out[written++] = BeyondSixteenBitsCharacter;
        else
            out[written++] = static_cast<wchar_t>(value);
    }
    return written;
}

SXMLText decodeXMLText(std::unique_ptr<wchar_t[]> raw, u32 byteCount) {
    const u8* b = reinterpret_cast<const u8*>(raw.get());
    if (byteCount >= 4) {
        u32 word;
        std::memcpy(&word, b, sizeof(word));
        if (word == Utf32Mark)
            return takeUtf32(std::move(raw), byteCount, 1, false);
        if (word == Utf32SwappedMark)
            return takeUtf32(std::move(raw), byteCount, 1, true);
    }
    if (byteCount >= 2) {
        u16 unit;
        std::memcpy(&unit, b, sizeof(unit));
        if (unit == Utf16Mark)
            return takeUtf16(b, byteCount, 1, false);
        if (unit == Utf16SwappedMark)
            return takeUtf16(b, byteCount, 1, true);
    }
    if (byteCount >= Utf8MarkSize && std::memcmp(b, Utf8Mark, Utf8MarkSize) == 0)
        return takeUtf8(b, byteCount);

    // No mark. Read as bytes, text with a zero second byte would end after its
    // first character, so such a start can only be wide text.
    if (byteCount >= 4 && isAscii(b[0]) && b[1] == 0 && b[2] == 0 && b[3] == 0)
        return takeUtf32(std::move(raw), byteCount, 0, false);
    if (byteCount >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && isAscii(b[3]))
        return takeUtf32(std::move(raw), byteCount, 0, true);
    if (byteCount >= 2 && isAscii(b[0]) && b[1] == 0)
        return takeUtf16(b, byteCount, 0, false);
    if (byteCount >= 2 && b[0] == 0 && isAscii(b[1]))
        return takeUtf16(b, byteCount, 0, true);
    return takeBytes(b, byteCount);
}

} // namespace core
} // namespace qen
