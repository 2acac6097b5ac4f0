/*
 * Converts between the engine's wide strings and the UTF-8 that SDL uses. Decoding goes one
 * sequence at a time: the lead byte fixes the length, the continuation bytes are folded in, and
 * the result is checked before it is accepted. Since a step takes at least one byte, bad input
 * cannot stall the loop.
 */
#include "device/sdl/SDLText.h"

#include "core/containers/Utf8.h"

#include <cstring>

namespace qen {

namespace {

constexpr u32 ReplacementCodePoint = 0xFFFD;
constexpr u32 MaxCodePoint = 0x10FFFF;

// How many continuation bytes follow a lead byte, -1 for a byte that cannot
// lead a sequence.
s32 continuationCount(u8 lead) {
    if (lead < 0x80)
        return 0;
    if (lead >= 0xC2 && lead < 0xE0)
        return 1;
    if (lead >= 0xE0 && lead < 0xF0)
        return 2;
    if (lead >= 0xF0 && lead < 0xF5)
        return 3;
    return -1;
}

// Decodes the sequence at `text` into `codePoint` and returns its length in
// bytes (at least 1, so a caller always moves on).
u32 decodeOne(const u8* text, u32& codePoint) {
    const s32 count = continuationCount(text[0]);
    if (count < 0) {
        codePoint = ReplacementCodePoint;
        return 1;
    }
    static const u8 LeadMasks[] = {0x7F, 0x1F, 0x0F, 0x07};
    u32 value = text[0] & LeadMasks[count];
    for (s32 i = 1; i <= count; ++i) {
        // The terminating zero fails this test too, so a sequence cut short by the end is not read
        // past it. The failing byte is left for the next call: E2 41 gives one replacement, then
        // 'A'.
        if ((text[i] & 0xC0) != 0x80) {
            codePoint = ReplacementCodePoint;
            return static_cast<u32>(i);
        }
        // Six bits join per byte: C3 A9 starts as 3, then 3 * 64 + 0x29 gives 0xE9.
        value = (value << 6) | (text[i] & 0x3F);
    }
    static const u32 SmallestOfLength[] = {0, 0x80, 0x800, 0x10000};
    // E0 80 80 has valid byte patterns but decodes to 0, below the 0x800 that three bytes must
    // reach, so it is refused.
    const bool overlong = value < SmallestOfLength[count];
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    codePoint = overlong || surrogate || value > MaxCodePoint ? ReplacementCodePoint : value;
    return static_cast<u32>(count + 1);
}

} // namespace

std::string toUtf8(const core::stringw& text) {
    std::string out;
    out.reserve(text.size());
    char bytes[core::MaxUtf8SequenceLength];
    for (u32 i = 0; i < text.size(); ++i) {
        const u32 length = core::encodeUtf8(static_cast<u32>(text[i]), bytes);
        out.append(bytes, length);
    }
    return out;
}

core::stringw fromUtf8(const char* text) {
    core::stringw out;
    if (!text)
        return out;
    const u8* bytes = reinterpret_cast<const u8*>(text);
    while (*bytes) {
        u32 codePoint = 0;
        bytes += decodeOne(bytes, codePoint);
        out.append(static_cast<wchar_t>(codePoint));
    }
    return out;
}

u32 firstCodePoint(const char* text) {
    if (!text || !*text)
        return 0;
    u32 codePoint = 0;
    decodeOne(reinterpret_cast<const u8*>(text), codePoint);
    return codePoint == ReplacementCodePoint ? 0 : codePoint;
}

} // namespace qen
