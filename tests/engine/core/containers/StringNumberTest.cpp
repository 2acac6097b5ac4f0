/*
 * Checks the conversions between numbers and the engine's strings: integers and floating point
 * values to text, text to int and float, and digits grouped by thousands. Most tests run a table
 * of inputs and expected results through one loop, and where both narrow and wide text are tried
 * they must agree. parseFloat also returns the place where reading ended, which is checked along
 * with the value.
 */
#include "core/containers/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using qen::f32;
using qen::s32;
using qen::core::formatThousands;
using qen::core::parseFloat;
using qen::core::stringc;
using qen::core::stringw;
using qen::core::toInt;

namespace {

TEST(StringNumbers, IntegerTexts) {
    struct Case {
        long long value;
        const char* text;
    };
    // LLONG_MIN has no positive counterpart in long long, so the digits cannot be made by simply
    // negating the value first.
    const Case cases[] = {
        {-7, "-7"},
        {0, "0"},
        {42, "42"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(stringc(c.value).c_str(), c.text);
        EXPECT_TRUE(stringw(c.value) == c.text) << c.text;
    }
    EXPECT_STREQ(stringc(INT_MIN).c_str(), "-2147483648");
    // This value is above INT_MAX and would print as -1 if it passed through a signed 32-bit
    // integer.
    EXPECT_STREQ(stringc(4294967295u).c_str(), "4294967295");
    EXPECT_STREQ(stringc(0u).c_str(), "0");
}

TEST(StringNumbers, FloatTextsDropTrailingZerosThenThePoint) {
    struct Case {
        double value;
        const char* text;
    };
    // The results match a text with six decimals that is then shortened: 1.500000 becomes 1.5, and
    // 1e-7 rounds to 0.000000 and ends as 0. Zeros before the point stay, as in 100.
    const Case cases[] = {
        {1.5, "1.5"},
        {2.0, "2"},
        {0.0, "0"},
        {100.0, "100"},
        {0.25, "0.25"},
        {-3.125, "-3.125"},
        {1e-7, "0"},
        {10.5, "10.5"},
        {1.0 / 3.0, "0.333333"},
        {1e20, "100000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(stringc(c.value).c_str(), c.text) << c.value;
    }
    EXPECT_STREQ(stringc(1.5f).c_str(), "1.5");
    // 1e300 has 301 digits before the point, so the text can be far longer than usual numbers
    // need.
    EXPECT_EQ(stringc(1e300).size(), 301u);
    EXPECT_STREQ(stringc(INFINITY).c_str(), "inf");
}

TEST(StringNumbers, ToInt) {
    struct Case {
        const wchar_t* text;
        s32 value;
    };
    // Values out of range stop at plus or minus 2147483647, so even the text of INT_MIN comes back
    // one higher than INT_MIN. Reading ends at the first character that is no digit, and a leading
    // blank is not skipped, so " 5" gives 0.
    const Case cases[] = {
        {L"+42", 42},
        {L"-12abc", -12},
        {L"abc", 0},
        {L"99999999999", 2147483647},
        {L"-99999999999", -2147483647},
        {L"2147483647", 2147483647},
        {L"-2147483648", -2147483647},
        {L"", 0},
        {L"-", 0},
        {L" 5", 0},
        {L"007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toInt(stringw(c.text)), c.value) << stringc(c.text).c_str();
    }
    EXPECT_EQ(toInt(stringc("-31")), -31);
}

struct FloatCase {
    const char* text;
    f32 value;
    int consumed;
};

// A leading plus is not accepted, so "+3" reads nothing, although toInt takes "+42". In "1e" the e
// counts as read even with no digits after it, which makes 2 characters.
const FloatCase FloatCases[] = {
    {"-1.5e2", -150.f, 6},
    {"+3", 0.f, 0},
    {".5", 0.5f, 2},
    {"7.", 7.f, 2},
    {"42abc", 42.f, 2},
    {"abc", 0.f, 0},
    {"0.125", 0.125f, 5},
    {"1e3", 1000.f, 3},
    {"2.5E-1", 0.25f, 6},
    {"3e+2", 300.f, 4},
    {"4294967295", 4294967295.f, 10},
    {"12345678901234567890", 12345678901234567890.f, 20},
    {"1e", 1.f, 2},
    {"1e99", INFINITY, 4},
    {"-1e99", -INFINITY, 5},
    {"1e-99", 0.f, 5},
    {"0e99999999999", 0.f, 12},                    // exponent overflow stops reading, zero stays zero
    {"0.1234567890123456789", 0.12345678901f, 21}, // digits past 16 read and dropped
    // The digits reach the largest float exactly, then one more overflows it.
    {"3402823500000000000000000000000000000000", INFINITY, 40},
};

template <typename C>
void checkFloatCase(const FloatCase& c, const C* text) {
    // No case expects -1, so a parse that leaves the value untouched fails.
    f32 value = -1.f;
    const C* end = parseFloat(text, value);
    // Infinity minus infinity is not a number, so a tolerance cannot judge these cases and they
    // are compared exactly. Below, the tolerance scales with the value: 150 allows about 0.00015,
    // and an expected 0 allows nothing.
    if (std::isinf(c.value)) {
        EXPECT_EQ(value, c.value) << c.text;
    } else {
        EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-6f) << c.text;
    }
    EXPECT_EQ(end - text, c.consumed) << c.text;
}

TEST(StringNumbers, ParseFloatNarrowAndWide) {
    for (const FloatCase& c : FloatCases) {
        checkFloatCase(c, c.text);
        const stringw wide(c.text);
        checkFloatCase(c, wide.c_str());
    }
}

TEST(StringNumbers, ParseFloatNullAndOverlongInteger) {
    // Starts away from 0 to show that null input still writes a result.
    f32 value = 5.f;
    EXPECT_EQ(parseFloat(static_cast<const wchar_t*>(nullptr), value), nullptr);
    EXPECT_EQ(value, 0.f);

    // Digits stop being read once the value passes the largest float.
    const stringc huge(std::string(45, '9').c_str());
    // The largest float is about 3.4e38. 38 nines stay below it and 39 exceed it, so reading has
    // to end before all 45 are used.
    const char* end = parseFloat(huge.c_str(), value);
    EXPECT_TRUE(std::isinf(value));
    EXPECT_LT(end - huge.c_str(), 45);
}

TEST(StringNumbers, FloatTextsParseBack) {
    // These values have at most three decimals and are exact in binary, so the shortened text
    // loses nothing.
    const double values[] = {0.5, -2.75, 1234.125, 100.0};
    for (double v : values) {
        f32 parsed = 0.f;
        const stringc text(v);
        parseFloat(text.c_str(), parsed);
        EXPECT_FLOAT_EQ(parsed, static_cast<f32>(v)) << text.c_str();
    }
}

TEST(StringNumbers, FormatThousands) {
    struct Case {
        s32 value;
        wchar_t separator;
        const wchar_t* text;
    };
    // Groups are counted from the right and the sign is no digit, so -999 gets no separator while
    // -1000 gets one. A separator of 0 turns grouping off. INT_MIN is here because its magnitude
    // does not fit in s32.
    const Case cases[] = {
        {1234, L',', L"1,234"},
        {-999, L',', L"-999"},
        {999, L',', L"999"},
        {1000000, L'.', L"1.000.000"},
        {1234567, L',', L"1,234,567"},
        {-1000, L' ', L"-1 000"},
        {123456, L',', L"123,456"},
        {1234567, 0, L"1234567"},
        {INT_MIN, L',', L"-2,147,483,648"},
        {INT_MAX, L',', L"2,147,483,647"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(formatThousands(c.value, c.separator) == c.text) << c.value;
    }
}

} // namespace
