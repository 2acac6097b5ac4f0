#include "game/app/GConfigText.h"

#include "core/Log.h"

#include <cmath>

namespace qen {

namespace {

// The largest float that still converts to s32 without overflow is just
// below 2^31; anything at or beyond it saturates.
constexpr f32 FirstFloatAboveS32 = 2147483648.f;
constexpr s32 LargestS32 = 2147483647;
constexpr s32 SmallestS32 = -LargestS32 - 1;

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
        p = next > p ? next : p + 1;
    }
}

s32 truncateToInt(f32 value) {
    if (std::isnan(value))
        return 0;
    if (value >= FirstFloatAboveS32)
        return LargestS32;
    if (value <= -FirstFloatAboveS32)
        return SmallestS32;
    return static_cast<s32>(value);
}

} // namespace

SFloatRange parseFloatRange(const core::stringw& text) {
    f32 numbers[2] = {0.f, 0.f};
    u32 count = 0;
    scanNumbers(text, [&](f32 number) {
        numbers[count++] = number;
        return count < 2;
    });
    return {numbers[0], numbers[1]};
}

SIntRange parseIntRange(const core::stringw& text) {
    const SFloatRange range = parseFloatRange(text);
    return {truncateToInt(range.Min), truncateToInt(range.Max)};
}

SIntRange parseRandomRange(const core::stringw& text, const c8* what) {
    SIntRange range = parseIntRange(text);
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
        numbers.push_back(truncateToInt(number));
        return true;
    });
    return numbers;
}

core::array<SNameId> parseNameList(const core::stringw& text) { return parseNameIdList(core::stringc(text), true); }

SNameId nameIdOf(const core::stringw& text) { return SNameId(core::stringc(text)); }

} // namespace qen
