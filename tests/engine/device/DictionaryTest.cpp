#include "device/CDictionary.h"

#include "core/CEngineServices.h"
#include "device/DeviceServices.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;

namespace {

std::wstring text(const core::stringw& s) {
    return std::wstring(s.c_str(), s.size());
}

// A dictionary holding NAME = Bob and A = alpha.
class DictionaryTest : public testing::Test {
protected:
    void SetUp() override {
        Dictionary.set("NAME", L"Bob");
        Dictionary.set("A", L"alpha");
    }

    std::wstring expand(const wchar_t* input) { return text(Dictionary.expand(input)); }

    CDictionary Dictionary;
};

struct ExpandCase {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST_F(DictionaryTest, ExpandsReferencesAndEscapes) {
    const ExpandCase cases[] = {
        {L"Hello %NAME%!", L"Hello Bob!"},
        {L"end %NAME%", L"end Bob"},
        {L"%NAME%", L"Bob"},
        {L"%NAME%%A%", L"Bobalpha"},
        {L"no references", L"no references"},
        {L"", L""},
        // %% is one literal percent sign.
        {L"100%% sure", L"100% sure"},
        {L"%%", L"%"},
        {L"a%%", L"a%"},
        {L"%%%%", L"%%"},
        {L"%%NAME%%", L"%NAME%"},
        // A percent sign in the last position never opens a reference.
        {L"%", L"%"},
        {L"50%", L"50%"},
        {L"abc%", L"abc%"},
        // An opening mark without a closing one drops itself and the rest.
        {L"abc%def", L"abc"},
        {L"%A% and %NAME", L"alpha and "},
        {L"%a", L""},
        // Missing keys are written back as they were.
        {L"%X%y", L"%X%y"},
        {L"%A%%B%", L"alpha%B%"},
        // Keys are case-sensitive.
        {L"%name%", L"%name%"},
    };
    for (const ExpandCase& c : cases) {
        EXPECT_EQ(expand(c.input), c.expected) << "input: " << c.input;
    }
}

TEST_F(DictionaryTest, LookedUpTextsAreNotExpandedAgain) {
    // A self-reference and a reference chain: each resolves one level only,
    // so neither can loop.
    Dictionary.set("SELF", L"[%SELF%]");
    Dictionary.set("OUTER", L"<%NAME%>");
    EXPECT_EQ(expand(L"%SELF%"), L"[%SELF%]");
    EXPECT_EQ(expand(L"%OUTER%"), L"<%NAME%>");
    EXPECT_EQ(expand(L"%SELF%%SELF%"), L"[%SELF%][%SELF%]");
}

TEST_F(DictionaryTest, ReferenceKeysKeepTheLowByteOfEachCharacter) {
    Dictionary.set("\xE9t\xE9", L"summer");
    EXPECT_EQ(expand(L"%\u00E9t\u00E9%"), L"summer");
    // 0x141 keeps its low byte 0x41, 'A'.
    EXPECT_EQ(expand(L"%\u0141%"), L"alpha");
    // A missing key with bytes above 127 reads back unchanged.
    EXPECT_EQ(expand(L"%\u00FCber%"), L"%\u00FCber%");
}

TEST_F(DictionaryTest, LookupGivesTheTextOrTheReference) {
    EXPECT_EQ(text(Dictionary.lookup("NAME")), L"Bob");
    EXPECT_EQ(text(Dictionary.lookup("K")), L"%K%");
    EXPECT_EQ(text(Dictionary.lookup("")), L"%%");
}

TEST_F(DictionaryTest, SetReplacesAndClearEmpties) {
    Dictionary.set("NAME", L"Alice");
    EXPECT_EQ(text(Dictionary.lookup("NAME")), L"Alice");
    Dictionary.set("EMPTY", L"");
    EXPECT_EQ(text(Dictionary.lookup("EMPTY")), L"");
    EXPECT_EQ(Dictionary.size(), 3u);

    Dictionary.clear();
    EXPECT_EQ(Dictionary.size(), 0u);
    EXPECT_EQ(text(Dictionary.lookup("NAME")), L"%NAME%");
}

struct FormatCase {
    const wchar_t* entry;
    const wchar_t* arguments[4];
    const wchar_t* expected;
};

TEST_F(DictionaryTest, FormatFillsTheFirstFourMarkers) {
    const FormatCase cases[] = {
        {L"#P of #P", {L"3", L"7", L"", L""}, L"3 of 7"},
        {L"#p and #P", {L"x", L"y", L"", L""}, L"x and y"},
        {L"#P#P#P#P#P", {L"1", L"2", L"3", L"4"}, L"1234#P"},
        {L"#P #P #P #P #P #P", {L"a", L"b", L"c", L"d"}, L"a b c d #P #P"},
        // Fewer markers than arguments: the rest are unused.
        {L"only #P", {L"one", L"two", L"three", L"four"}, L"only one"},
        {L"none", {L"one", L"", L"", L""}, L"none"},
        // A '#' in the last position, or before anything but P, is text.
        {L"cost #", {L"9", L"", L"", L""}, L"cost #"},
        {L"#1 #P", {L"9", L"", L"", L""}, L"#1 9"},
        {L"##P", {L"9", L"", L"", L""}, L"#9"},
        {L"#", {L"9", L"", L"", L""}, L"#"},
        {L"", {L"9", L"", L"", L""}, L""},
        // An argument is inserted as it is, never scanned for markers.
        {L"#P|#P", {L"#P", L"z", L"", L""}, L"#P|z"},
        // Percent references in the entry stay.
        {L"%NAME% #P", {L"x", L"", L"", L""}, L"%NAME% x"},
    };
    for (const FormatCase& c : cases) {
        Dictionary.set("F", c.entry);
        EXPECT_EQ(text(Dictionary.format("F", c.arguments[0], c.arguments[1], c.arguments[2],
                                         c.arguments[3])),
                  c.expected)
            << "entry: " << c.entry;
    }
}

TEST_F(DictionaryTest, FormatOfAMissingKeyGivesItsReference) {
    EXPECT_EQ(text(Dictionary.format("NOPE", L"x", L"", L"", L"")), L"%NOPE%");
}

// A dictionary whose lookup is replaced: expand and format must go through it.
class UpperDictionary : public CDictionary {
public:
    core::stringw lookup(const core::stringc& key) override {
        return core::stringw("<") + core::stringw(key) + core::stringw(">#P");
    }
};

TEST(DictionaryOverride, ExpandAndFormatUseTheOverriddenLookup) {
    UpperDictionary dictionary;
    CDictionary& base = dictionary;
    EXPECT_EQ(text(base.expand(L"a%k%b")), L"a<k>#Pb");
    EXPECT_EQ(text(base.format("k", L"1", L"", L"", L"")), L"<k>1");
}

TEST(DictionaryServices, TheServicesHoldOneDictionary) {
    ASSERT_TRUE(registerDeviceServices());
    EXPECT_TRUE(registerDeviceServices());
    CDictionary* dictionary = getDictionary();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary, getDictionary());
    EXPECT_EQ(dictionary, CEngineServices::instance()->get<CDictionary>(CEngineServices::ESS_DICTIONARY));
}

} // namespace
