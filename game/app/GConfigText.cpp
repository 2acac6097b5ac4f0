/*
 * Turns setting texts into numbers, ranges and name ids. The number forms share one scanner that
 * hands each number found to a callback, which stores it and says whether to go on. The integer
 * range is built on the float range, and the range for random draws on the integer range.
 */
#include "game/app/GConfigText.h"

#include "core/Log.h"
#include "core/math/Rounding.h"

#include <cmath>

namespace qen {

namespace {

bool startsNumber(wchar_t c) { return c == L'-' || (c >= L'0' && c <= L'9'); }

// Calls `take` with each number of the text, in order, until it returns
// false or the text ends.
template <typename Take>
void scanNumbers(const core::stringw& text, Take take) {
    const wchar_t* p = text.c_str();
    while (*p != 0) {
        if (!startsNumber(*p)) {
            ++p;
            continue;
        }
        f32 number = 0.f;
        const wchar_t* next = core::parseFloat(p, number);
        if (!take(number))
            return;
        // If the parser took no characters, as may happen for a lone '-', the scan still steps on
        // by one, or it would never end.
        p = next > p ? next : p + 1;
    }
}

} // namespace

SFloatRange parseFloatRange(const core::stringw& text) {
    f32 numbers[2] = {0.f, 0.f};
    u32 count = 0;
    scanNumbers(text, [&](f32 number) {
        // Stopping at the second number keeps the index inside the array: "1;2;3" stores 1 and 2
        // and never reaches 3.
        numbers[count++] = number;
        return count < 2;
    });
    return {numbers[0], numbers[1]};
}

SIntRange parseIntRange(const core::stringw& text) {
    const SFloatRange range = parseFloatRange(text);
    return {core::saturatingTruncate(range.Min), core::saturatingTruncate(range.Max)};
}

SIntRange parseRandomRange(const core::stringw& text, const c8* what) {
    SIntRange range = parseIntRange(text);
    // "500" arrives as 500 and 0 and leaves as 0 to 500. Equal bounds pass unchanged and unlogged.
    if (range.Min > range.Max) {
        core::log(ELL_WARNING,
                  "%s \"%s\": minimum %d is above maximum %d, bounds swapped",
                  what ? what : "Random range",
                  core::stringc(text).c_str(),
                  range.Min,
                  range.Max);
        const s32 minimum = range.Max;
        range.Max = range.Min;
        range.Min = minimum;
    }
    return range;
}

core::array<s32> parseIntList(const core::stringw& text) {
    core::array<s32> numbers;
    scanNumbers(text, [&](f32 number) {
        numbers.push_back(core::saturatingTruncate(number));
        return true;
    });
    return numbers;
}

core::array<SNameId> parseNameList(const core::stringw& text) { return parseNameIdList(core::stringc(text), true); }

SNameId nameIdOf(const core::stringw& text) { return SNameId(core::stringc(text)); }

} // namespace qen
