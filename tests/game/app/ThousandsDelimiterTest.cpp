/*
 * Checks how delimiterFromDictionary reduces a dictionary text to one character: longer text gives
 * its first character, and a line break becomes a space.
 */
#include "game/app/GThousandsDelimiter.h"

#include "content/CDictionary.h"
#include "core/refptr.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

TEST(ThousandsDelimiterTest, ComesFromTheDictionaryWithItsFallbacks) {
    const struct {
        // Separates a missing entry, which gives a comma, from an empty one, which gives character
        // 0.
        bool present;
        const wchar_t* text;
        wchar_t expected;
    } cases[] = {
        {false, L"", L','},
        {true, L"", 0},
        {true, L" ", L' '},
        {true, L".", L'.'},
        {true, L"\n", L' '},
        {true, L"\r", L' '},
        {true, L"'x", L'\''},
    };
    for (const auto& c : cases) {
        // A new dictionary for each row keeps earlier entries out.
        core::refptr<CDictionary> dictionary(new CDictionary());
        if (c.present)
            dictionary->set("ThousandsDelimiter", c.text);
        EXPECT_EQ(delimiterFromDictionary(*dictionary), c.expected) << c.present << " " << int(c.expected);
    }
}

} // namespace
} // namespace qen
