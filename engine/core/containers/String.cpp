#include "core/containers/String.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace qen {
namespace core {

namespace {

constexpr s32 LargestInt = 2147483647;

// Below this the next digit still fits an unsigned 32-bit accumulator
// (429496719 * 10 + 9 < 2^32); from here on digits go on in float.
constexpr u32 IntegerDigitsLimit = 429496719;

// Scale of a fraction of n digits. Fractions of more digits than the table
// holds keep their first MaxFractionDigits digits; the rest are read and
// dropped, being far below a float's precision.
constexpr u32 MaxFractionDigits = 16;
constexpr f32 FractionScale[MaxFractionDigits + 1] = {
    0.f,
    1e-1f,
    1e-2f,
    1e-3f,
    1e-4f,
    1e-5f,
    1e-6f,
    1e-7f,
    1e-8f,
    1e-9f,
    1e-10f,
    1e-11f,
    1e-12f,
    1e-13f,
    1e-14f,
    1e-15f,
    1e-16f,
};

template <typename C>
bool isDigit(C c) {
    return c >= C('0') && c <= C('9');
}

template <typename C>
u32 digitOf(C c) {
    return static_cast<u32>(c - C('0'));
}

// Reads decimal digits, at most `maxDigits` of them into the value, the rest
// only skipped. Whole numbers accumulate exactly while they fit in 32 bits,
// then in float until the value passes the largest float.
template <typename C>
const C* readDigits(const C* p, f32& value, u32& digitsRead, u32 maxDigits) {
    u32 whole = 0;
    digitsRead = 0;
    while (isDigit(*p) && whole < IntegerDigitsLimit && digitsRead < maxDigits) {
        whole = whole * 10 + digitOf(*p);
        ++p;
        ++digitsRead;
    }
    value = static_cast<f32>(whole);
    while (isDigit(*p) && digitsRead < maxDigits) {
        value = value * 10.f + static_cast<f32>(digitOf(*p));
        ++p;
        ++digitsRead;
        if (value > FLT_MAX) {
            return p;
        }
    }
    while (isDigit(*p)) {
        ++p;
    }
    return p;
}

// Exponent digits into a signed 32-bit value; on overflow the exponent
// becomes the largest int and reading stops.
template <typename C>
const C* readExponent(const C* p, s32& exponent) {
    s64 value = 0;
    while (isDigit(*p)) {
        value = value * 10 + digitOf(*p);
        ++p;
        if (value > LargestInt) {
            exponent = LargestInt;
            return p;
        }
    }
    exponent = static_cast<s32>(value);
    return p;
}

// Rounds to float; values past the float range become infinities.
f32 toFloat(f64 value) {
    if (value > FLT_MAX) {
        return HUGE_VALF;
    }
    if (value < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<f32>(value);
}

template <typename C>
const C* parseFloatText(const C* text, f32& out) {
    out = 0.f;
    if (text == nullptr) {
        return nullptr;
    }
    const C* p = text;
    const bool negative = *p == C('-');
    if (negative) {
        ++p;
    }
    f32 value = 0.f;
    u32 digits = 0;
    p = readDigits(p, value, digits, ~0u);
    if (*p == C('.')) {
        f32 fraction = 0.f;
        p = readDigits(p + 1, fraction, digits, MaxFractionDigits);
        value += fraction * FractionScale[digits];
    }
    if (*p == C('e') || *p == C('E')) {
        ++p;
        const bool negativeExponent = *p == C('-');
        if (*p == C('-') || *p == C('+')) {
            ++p;
        }
        s32 exponent = 0;
        p = readExponent(p, exponent);
        if (negativeExponent) {
            exponent = -exponent;
        }
        // Zero and infinity stay as they are: a huge exponent must not make
        // 0 * inf or inf * 0 of them.
        if (value != 0.f && std::isfinite(value)) {
            value = toFloat(static_cast<f64>(value) * std::pow(10.0, exponent));
        }
    }
    out = negative ? -value : value;
    return p;
}

template <typename C>
s32 toIntText(const C* p) {
    if (p == nullptr) {
        return 0;
    }
    const bool negative = *p == C('-');
    if (*p == C('-') || *p == C('+')) {
        ++p;
    }
    s64 value = 0;
    while (isDigit(*p)) {
        value = value * 10 + digitOf(*p);
        if (value > LargestInt) {
            value = LargestInt;
            break;
        }
        ++p;
    }
    return static_cast<s32>(negative ? -value : value);
}

} // namespace

namespace detail {

u32 formatUnsigned(u64 value, c8* out) {
    c8 digits[IntegerTextCapacity];
    u32 count = 0;
    do {
        digits[count++] = static_cast<c8>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (u32 i = 0; i < count; ++i) {
        out[i] = digits[count - 1 - i];
    }
    return count;
}

u32 formatInteger(s64 value, c8* out) {
    if (value >= 0) {
        return formatUnsigned(static_cast<u64>(value), out);
    }
    // Negated in unsigned arithmetic so that the most negative value works.
    out[0] = '-';
    return 1 + formatUnsigned(0 - static_cast<u64>(value), out + 1);
}

u32 formatFloat(f64 value, c8* out) {
    const int written = std::snprintf(out, FloatTextCapacity, "%0f", value);
    if (written <= 0) {
        out[0] = '0';
        return 1;
    }
    u32 length = static_cast<u32>(written) < FloatTextCapacity ? static_cast<u32>(written) : FloatTextCapacity - 1;
    if (std::memchr(out, '.', length) == nullptr) {
        return length; // "inf", "nan": nothing to trim
    }
    while (length > 0 && out[length - 1] == '0') {
        --length;
    }
    if (length > 0 && out[length - 1] == '.') {
        --length;
    }
    return length;
}

} // namespace detail

s32 toInt(const stringw& text) { return toIntText(text.c_str()); }

s32 toInt(const stringc& text) { return toIntText(text.c_str()); }

template <typename C>
u32 readNumberListText(const C* text, f32* out, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        out[i] = 0.f;
    }
    u32 filled = 0;
    for (const C* p = text; p != nullptr && *p != 0 && filled < count;) {
        if (*p != C('-') && !(*p >= C('0') && *p <= C('9'))) {
            ++p;
            continue;
        }
        f32 number = 0.f;
        const C* next = parseFloatText(p, number);
        out[filled++] = std::isfinite(number) && number != 0.f ? number : 0.f;
        // A lone '-' reads as nothing: step over it rather than stall.
        p = next > p ? next : p + 1;
    }
    return filled;
}

const wchar_t* parseFloat(const wchar_t* text, f32& out) { return parseFloatText(text, out); }

const c8* parseFloat(const c8* text, f32& out) { return parseFloatText(text, out); }

u32 readNumberList(const wchar_t* text, f32* out, u32 count) { return readNumberListText(text, out, count); }

u32 readNumberList(const c8* text, f32* out, u32 count) { return readNumberListText(text, out, count); }

stringw formatThousands(s32 value, wchar_t separator) {
    constexpr s32 SmallestGrouped = 1000;
    if ((value > -SmallestGrouped && value < SmallestGrouped) || separator == 0) {
        return stringw(value);
    }
    c8 digits[detail::IntegerTextCapacity];
    const u64 magnitude = value < 0 ? 0 - static_cast<u64>(static_cast<s64>(value)) : static_cast<u64>(value);
    const u32 count = detail::formatUnsigned(magnitude, digits);

    // Sign, digits and one separator per full group of three on the left.
    wchar_t text[2 * detail::IntegerTextCapacity];
    u32 length = 0;
    if (value < 0) {
        text[length++] = L'-';
    }
    for (u32 i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            text[length++] = separator;
        }
        text[length++] = static_cast<wchar_t>(digits[i]);
    }
    return stringw(text, static_cast<s32>(length));
}

} // namespace core
} // namespace qen
