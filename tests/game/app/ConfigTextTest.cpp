/*
 * Runs one table of number texts through the integer range, random range and list parsers, so each
 * row shows how the three readings of the same text differ. Two further tests cover the fractions
 * of float ranges and the splitting of name lists. Just the random range parser is checked against
 * the log, because it is the one that reorders what it reads.
 */
#include "game/app/GConfigText.h"

#include "ConfigTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qen;

namespace {

struct SNumberTextCase {
    const wchar_t* text;
    SIntRange range;       // parseIntRange
    SIntRange randomRange; // parseRandomRange
    // A text with a single positive number counts as reversed as well, because the missing second
    // number reads as 0: "1000" gives 1000..0, which becomes 0..1000 with a warning. "-2.9" gives
    // -2..0, which is in order already.
    bool swapped;          // parseRandomRange logged a reversed range
    std::vector<s32> list; // parseIntList
};

// One table for every number text the configuration files hold: ranges keep
// the first two numbers, lists all of them, random ranges come out ordered.
const SNumberTextCase NumberTextCases[] = {
    {L"", {0, 0}, {0, 0}, false, {}},
    {L"1000, 3000", {1000, 3000}, {1000, 3000}, false, {1000, 3000}},
    {L"3000;6000", {3000, 6000}, {3000, 6000}, false, {3000, 6000}},
    {L"3000 6000", {3000, 6000}, {3000, 6000}, false, {3000, 6000}},
    {L"1000", {1000, 0}, {0, 1000}, true, {1000}},
    {L"-500;2.7", {-500, 2}, {-500, 2}, false, {-500, 2}},
    {L"10.9;20.2", {10, 20}, {10, 20}, false, {10, 20}},
    {L"250.9;-10", {250, -10}, {-10, 250}, true, {250, -10}},
    {L"-2.9", {-2, 0}, {-2, 0}, false, {-2}},
    // A '-' always begins a number.
    {L"3000-6000", {3000, -6000}, {-6000, 3000}, true, {3000, -6000}},
    {L"300;300;500", {300, 300}, {300, 300}, false, {300, 300, 500}},
    {L"x=7 y=8 z=9", {7, 8}, {7, 8}, false, {7, 8, 9}},
    {L"1e3;2E-1", {1000, 0}, {0, 1000}, true, {1000, 0}},
    // A lone '-' is a number too: 0.
    {L"-;5", {0, 5}, {0, 5}, false, {0, 5}},
    // Beyond the s32 range the numbers saturate.
    {L"1e20;-1e20", {2147483647, -2147483647 - 1}, {-2147483647 - 1, 2147483647}, true, {2147483647, -2147483647 - 1}},
};

TEST(ConfigText, NumberTextsReadAsRangesAndLists) {
    for (const SNumberTextCase& row : NumberTextCases) {
        SCOPED_TRACE(std::string(core::stringc(core::stringw(row.text)).c_str()));
        const core::stringw text(row.text);
        EXPECT_EQ(parseIntRange(text), row.range);

        // Made anew for each row, so the count covers this row's text alone.
        test::LogRecorder log;
        EXPECT_EQ(parseRandomRange(text, "Test range"), row.randomRange);
        EXPECT_EQ(log.count(ELL_WARNING, "Test range"), row.swapped ? 1u : 0u) << log.all();

        const core::array<s32> list = parseIntList(text);
        EXPECT_EQ(std::vector<s32>(list.begin(), list.end()), row.list);
    }
}

TEST(ConfigText, FloatRangesKeepTheirFractions) {
    const SFloatRange position = parseFloatRange(L"-5.5 x 10");
    EXPECT_FLOAT_EQ(position.Min, -5.5f);
    EXPECT_FLOAT_EQ(position.Max, 10.f);
    // With one number in the text Max stays 0, and the ends are not put in order.
    EXPECT_FLOAT_EQ(parseFloatRange(L"120").Max, 0.f);
}

TEST(ConfigText, NameListsSkipEmptyPiecesAndBlanks) {
    // The semicolons cut this into four pieces; the empty one and the one of tab and newline are
    // dropped, and the blank before each name is trimmed.
    const core::array<SNameId> names = parseNameList(L" Mill; Bakery;;\t\n");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], SNameId("Mill"));
    EXPECT_EQ(names[1], SNameId("Bakery"));
    EXPECT_TRUE(parseNameList(L"").empty());
    EXPECT_TRUE(parseNameList(L";;").empty());
}

} // namespace
