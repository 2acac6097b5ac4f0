/*
 * Pins down the engine's string type for narrow, UTF-16 and wide characters: where text is stored,
 * how storage grows, how characters change width, and how strings compare, search and edit. Short
 * text lives inside the object and longer text in a heap block, and many tests read allocatedSize
 * to see how much room there is. That number includes the terminator, while size() leaves it out.
 * Several tests pass a string its own text, where the order of copying and freeing matters.
 */
#include "core/containers/String.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using qen::s32;
using qen::u32;
using qen::core::string16;
using qen::core::stringc;
using qen::core::stringw;

namespace {

// --- capacity --------------------------------------------------------------

TEST(String, DefaultStringIsEmptyAndInline) {
    const stringc narrow;
    const stringw wide;
    const string16 utf16;
    EXPECT_EQ(narrow.size(), 0u);
    EXPECT_TRUE(narrow.empty());
    EXPECT_EQ(narrow.c_str()[0], 0);
    // The three counts fit one inline buffer of 8 bytes: 8 narrow characters, 4 of UTF-16, or 2
    // wide ones where wchar_t takes 4 bytes. One place in each goes to the terminator.
    EXPECT_EQ(narrow.allocatedSize(), 8u);
    EXPECT_EQ(utf16.allocatedSize(), 4u);
    EXPECT_EQ(wide.allocatedSize(), 2u);
}

TEST(String, TextUpToInlineCapacityStaysInlineAndLongerGetsExactHeapBlock) {
    struct Case {
        const char* text;
        u32 allocated;
    };
    // Seven letters and the terminator just fill the inline 8. The eighth letter moves the text to
    // a heap block of 8 + 1 = 9, with no rounding up.
    const Case cases[] = {
        {"", 8},
        {"abcdefg", 8},
        {"abcdefgh", 9},
        {"abcdefghijklmnop", 17},
    };
    for (const Case& c : cases) {
        const stringc s(c.text);
        EXPECT_EQ(s.allocatedSize(), c.allocated) << c.text;
        EXPECT_STREQ(s.c_str(), c.text);
        EXPECT_EQ(s.size(), std::strlen(c.text));
    }
    EXPECT_EQ(stringw(L"a").allocatedSize(), 2u);
    EXPECT_EQ(stringw(L"ab").allocatedSize(), 3u);
    EXPECT_EQ(string16(u"abc").allocatedSize(), 4u);
    EXPECT_EQ(string16(u"abcd").allocatedSize(), 5u);
}

TEST(String, AssignmentNeverShrinksTheBlock) {
    stringc s("a fairly long text of thirty-two");
    const u32 allocated = s.allocatedSize();
    s = "short";
    EXPECT_STREQ(s.c_str(), "short");
    EXPECT_EQ(s.allocatedSize(), allocated);
    // Assigning from a temporary with inline text must keep the larger block as well.
    s = stringc("x");
    EXPECT_STREQ(s.c_str(), "x");
    EXPECT_EQ(s.allocatedSize(), allocated);
}

TEST(String, CopyTakesExactlyTheUsedCharacters) {
    stringc source("0123456789");
    source = "abc"; // block of 11 kept, 4 used
    // The copy is sized by the 4 characters in use and not by the source's block of 11, so it fits
    // inline and reports 8.
    const stringc copy(source);
    EXPECT_STREQ(copy.c_str(), "abc");
    EXPECT_EQ(copy.allocatedSize(), 8u);
}

TEST(String, SetCapacityKeepsThePrefixAndStaysTerminated) {
    stringc s("0123456789");
    s.setCapacity(40);
    EXPECT_EQ(s.allocatedSize(), 40u);
    EXPECT_STREQ(s.c_str(), "0123456789");
    s.setCapacity(5); // inline: first 5 characters kept, the last becomes the terminator
    EXPECT_EQ(s.allocatedSize(), 8u);
    EXPECT_STREQ(s.c_str(), "0123");
    EXPECT_EQ(s.size(), 4u);
    // Even a capacity of 0 has to leave a terminator, so that c_str() can still be read.
    s.setCapacity(0);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.c_str()[0], 0);
}

TEST(String, MoveLeavesSourceEmptyAndUsable) {
    stringc heap("a text long enough for the heap");
    // The address is kept from before the move. Finding it again in the new string shows that the
    // block was handed over and not copied.
    const char* block = heap.c_str();
    stringc moved(std::move(heap));
    EXPECT_EQ(moved.c_str(), block);
    EXPECT_TRUE(heap.empty());
    heap = "again";
    EXPECT_STREQ(heap.c_str(), "again");

    stringc inlineText("abc");
    stringc movedInline(std::move(inlineText));
    EXPECT_STREQ(movedInline.c_str(), "abc");
    // Inline text is part of the object itself, so a move has to copy it and the two addresses
    // differ.
    EXPECT_NE(movedInline.c_str(), inlineText.c_str());
}

// --- assignment from own text ----------------------------------------------

TEST(String, AssignFromInsideOwnBlockCopiesCorrectly) {
    stringc s("hello, wide world");
    const u32 allocated = s.allocatedSize();
    // The source starts 7 characters into the block being overwritten. The block must not be freed
    // first, and the copy must not overwrite characters it has yet to read.
    s = s.c_str() + 7;
    EXPECT_STREQ(s.c_str(), "wide world");
    EXPECT_EQ(s.allocatedSize(), allocated);

    stringc small("abcdef"); // inline
    // The same overlap, now within the inline buffer.
    small = small.c_str() + 2;
    EXPECT_STREQ(small.c_str(), "cdef");
}

TEST(String, AssignOwnPointerChangesNothingWhateverTheLength) {
    stringc s("unchanged text");
    // A source equal to the string's own start counts as self-assignment, and the length is then
    // ignored. Passing a string its own c_str() is therefore no way to shorten it.
    s.assign(s.c_str(), 3);
    EXPECT_STREQ(s.c_str(), "unchanged text");
    s = s.c_str();
    EXPECT_STREQ(s.c_str(), "unchanged text");
    const stringc& same = s;
    s = same;
    EXPECT_STREQ(s.c_str(), "unchanged text");
}

TEST(String, AssignWithLengthCutsAndNeverReadsPastTheTerminator) {
    stringc s;
    s.assign("abcdef", 3);
    EXPECT_STREQ(s.c_str(), "abc");
    // The length is only an upper limit: 50 are asked for, but copying ends at the terminator
    // after 2.
    s.assign("xy", 50);
    EXPECT_STREQ(s.c_str(), "xy");
    // Null counts as empty text and clears the "xy" left from before.
    s.assign(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.empty());
}

// --- width conversion ------------------------------------------------------

TEST(String, NarrowBytesWidenWithTheirSign) {
    // As a signed byte 0x80 is -128 and 0xE9 is 233 - 256 = -23, and widening keeps those values.
    // In 16 bits -128 becomes 0xFF80, not 0x0080.
    const char bytes[] = {'A', static_cast<char>(0x80), static_cast<char>(0xE9), static_cast<char>(0xFF), 0};
    const stringw wide(bytes);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(wide[1], static_cast<wchar_t>(-128));
    EXPECT_EQ(wide[2], static_cast<wchar_t>(-23));
    EXPECT_EQ(wide[3], static_cast<wchar_t>(-1));

    const string16 utf16(bytes);
    EXPECT_EQ(utf16[1], static_cast<char16_t>(0xFF80));
    EXPECT_EQ(utf16[3], static_cast<char16_t>(0xFFFF));
}

TEST(String, NarrowingKeepsLowBitsAndUtf16WidensWithZeros) {
    // Narrowing cuts off the high bits: 0x1F600 leaves 0x00 in a byte and 0xF600 in 16 bits, and
    // 0x141 leaves 0x41.
    const wchar_t wideText[] = {L'a', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0x141), 0};
    const stringc narrow(wideText);
    EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0x00u);
    EXPECT_EQ(static_cast<unsigned char>(narrow[2]), 0x41u);
    EXPECT_EQ(narrow.size(), 3u); // a zero low byte does not end the copy

    const string16 utf16(wideText);
    EXPECT_EQ(utf16[1], static_cast<char16_t>(0xF600));

    // UTF-16 units are unsigned, so 0xFFFF stays 0xFFFF when widened, whereas the narrow byte 0xFF
    // becomes -1.
    const char16_t high[] = {0xFFFF, 0x8000, 0};
    const stringw widened(high);
    EXPECT_EQ(widened[0], static_cast<wchar_t>(0xFFFF));
    EXPECT_EQ(widened[1], static_cast<wchar_t>(0x8000));

    const stringw fromString(stringc("path/file"));
    EXPECT_TRUE(fromString == L"path/file");
    const stringc back(fromString);
    EXPECT_STREQ(back.c_str(), "path/file");
}

TEST(String, WideStringPlusNarrowTextWidens) {
    const stringw result = stringw(L"name") + ".xml";
    EXPECT_TRUE(result == L"name.xml");
    EXPECT_TRUE((L"dir/" + result) == L"dir/name.xml");
}

// --- appending -------------------------------------------------------------

TEST(String, AppendGrowsToExactlyTheNeededCapacity) {
    stringc s("abcdef"); // inline, used 7
    s.append("gh");
    EXPECT_STREQ(s.c_str(), "abcdefgh");
    // Eight letters and the terminator make 9, and three more make 12. Append reserves nothing
    // ahead, unlike insert.
    EXPECT_EQ(s.allocatedSize(), 9u);
    s.append(stringc("ijk"));
    EXPECT_EQ(s.allocatedSize(), 12u);
    s.append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(s.c_str(), "abcdefghijk");
}

TEST(String, AppendOfItselfSurvivesReallocation) {
    stringc s("abcdefgh");
    // The text needs 17 places but the block has 9, so it is replaced while the source still
    // points into it. The old block must live until its text is copied.
    s.append(s);
    EXPECT_STREQ(s.c_str(), "abcdefghabcdefgh");
    // The source is now the tail "efgh" of the string's own block, which again has to grow, from
    // 17 to 21.
    s.append(s.c_str() + 12);
    EXPECT_STREQ(s.c_str(), "abcdefghabcdefghefgh");
}

TEST(String, AppendNumbersAndCharacters) {
    stringw s(L"x=");
    // Numbers are appended as their decimal text, while a character goes in as it is.
    s.append(-7);
    s += L',';
    s.append(42u);
    s += L',';
    s.append(1.5);
    EXPECT_TRUE(s == L"x=-7,42,1.5");

    stringc chars;
    // Adding one letter at a time passes from inline to heap storage at the eighth letter, and the
    // earlier letters must come along.
    for (char c = 'a'; c <= 'z'; ++c) {
        chars.append(c);
    }
    EXPECT_STREQ(chars.c_str(), "abcdefghijklmnopqrstuvwxyz");
}

// --- comparison ------------------------------------------------------------

TEST(String, EqualityWithStringsAndTexts) {
    const stringc s("abc");
    EXPECT_TRUE(s == stringc("abc"));
    EXPECT_FALSE(s == stringc("abcd"));
    EXPECT_TRUE(s == "abc");
    EXPECT_FALSE(s == "ab");
    EXPECT_FALSE(s == "abcd");
    // A null text compares as unequal and must not be read.
    EXPECT_FALSE(s == static_cast<const char*>(nullptr));
    EXPECT_TRUE(s != "abd");
    EXPECT_TRUE("abc" == s);
    EXPECT_TRUE(stringc() == "");
}

TEST(String, LessIsMapKeyOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // A text sorts before any longer one it begins. "\x80" is -128 as a signed byte and so comes
    // before 'a', which is 97; comparing whole words of memory as unsigned numbers would turn that
    // round. The literals are split after \x80 because the e and f that follow would be read as
    // more hex digits of the escape.
    const Case cases[] = {
        {"ab", "abc", true},
        {"abc", "abd", true},
        {"b", "abc", false},
        {"abc", "abc", false},
        {"abc", "ab", false},
        {"", "a", true},
        {"\x80", "a", true}, // narrow characters compare as signed bytes
        {"abc\x80"
         "efghij",
         "abcAefghij",
         true}, // ... also inside a long common run
        {"abcAefghij",
         "abc\x80"
         "efghij",
         false},
        {"content/scenes/b", "content/scenes/a", false},
        {"content/scenes/a", "content/scenes/b", true},
        {"content/scenes/", "content/scenes/a", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringc(c.a) < stringc(c.b), c.less) << c.a << " < " << c.b;
        // The wide strings must give the same order, which works because narrow bytes are widened
        // with their sign.
        EXPECT_EQ(stringw(c.a) < stringw(c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST(String, WorksAsMapKey) {
    std::map<stringc, int> names;
    names[stringc("beta")] = 2;
    names[stringc("alpha")] = 1;
    names[stringc("alphabet")] = 3;
    // Iteration follows operator<, so "alpha" comes before "alphabet", which it begins.
    auto it = names.begin();
    EXPECT_STREQ(it->first.c_str(), "alpha");
    EXPECT_STREQ((++it)->first.c_str(), "alphabet");
    EXPECT_EQ(names[stringc("beta")], 2);
}

TEST(String, EqualsIgnoreCaseFoldsOnlyAtoZ) {
    EXPECT_TRUE(stringw(L"Hello World").equalsIgnoreCase(stringw(L"hELLO wORLD")));
    EXPECT_FALSE(stringw(L"Hello").equalsIgnoreCase(stringw(L"Hell")));
    EXPECT_FALSE(stringw(L"\u00C9").equalsIgnoreCase(stringw(L"\u00E9")));
    // '[' and '{' are 32 apart, just as 'A' and 'a' are, so folding by that bit alone would
    // wrongly make them equal.
    EXPECT_FALSE(stringw(L"[").equalsIgnoreCase(stringw(L"{")));
}

// --- searching -------------------------------------------------------------

TEST(String, Find) {
    struct Case {
        const wchar_t* text;
        const char* needle;
        s32 index;
    };
    // An empty needle is not found and gives -1, where std::string would answer 0.
    const Case cases[] = {
        {L"content/scene.xml", "scene", 8},
        {L"abcabc", "bc", 1},
        {L"abc", "abcd", -1},
        {L"abc", "", -1},
        {L"abc", "x", -1},
        {L"abc", "abc", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringw(c.text).find(c.needle), c.index) << c.needle;
    }
    EXPECT_EQ(stringw(L"abc").find(static_cast<const char*>(nullptr)), -1);
}

TEST(String, FindFirstAndLast) {
    const stringw path(L"a/b/c.txt");
    EXPECT_EQ(path.findFirst(L'/'), 1);
    EXPECT_EQ(path.findLast(L'/'), 3);
    // The second argument is the index where the backward search starts, and that index is
    // included: 2 misses the slash at 3 and finds the one at 1. A start past the end, such as 100,
    // falls back to the last character.
    EXPECT_EQ(path.findLast(L'/', 2), 1);
    EXPECT_EQ(path.findLast(L'/', 3), 3);
    EXPECT_EQ(path.findLast(L'/', 0), -1);
    EXPECT_EQ(path.findLast(L'/', 100), 3);
    EXPECT_EQ(path.findFirst(L'#'), -1);
    EXPECT_EQ(stringw().findLast(L'/'), -1);
}

TEST(String, FindNotOf) {
    const stringw s(L"  \tword \r\n");
    // The 4 is the number of characters in the set. The word fills indexes 3 to 6, so these are
    // the first and last hits outside the set.
    EXPECT_EQ(s.findFirstNotOf(" \t\r\n", 4), 3);
    EXPECT_EQ(s.findLastNotOf(" \t\r\n", 4), 6);
    EXPECT_EQ(stringw(L" \t").findFirstNotOf(" \t", 2), -1);
    EXPECT_EQ(stringw(L" \t").findLastNotOf(" \t", 2), -1);
}

TEST(String, SubString) {
    struct Case {
        u32 index;
        s32 count;
        const char* expected;
    };
    // The count is cut to what is left, so 10 from index 3 gives "de". A start at or past the end,
    // or a count of 0 or less, gives an empty string.
    const Case cases[] = {
        {3, 10, "de"},
        {5, 1, ""},
        {0, 5, "abcde"},
        {1, 2, "bc"},
        {2, 0, ""},
        {2, -1, ""},
        {9, 2, ""},
    };
    const stringc text("abcde");
    for (const Case& c : cases) {
        EXPECT_STREQ(text.subString(c.index, c.count).c_str(), c.expected) << c.index << "," << c.count;
    }
}

// --- editing ---------------------------------------------------------------

TEST(String, Trim) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    // Only the ends are trimmed, so the blank between a and b stays, and a text of nothing but
    // blanks becomes empty.
    const Case cases[] = {
        {L"  a b \t", L"a b"},
        {L"\r\n\t ", L""},
        {L"", L""},
        {L"word", L"word"},
        {L"\nx", L"x"},
    };
    for (const Case& c : cases) {
        stringw s(c.text);
        EXPECT_TRUE(s.trim() == c.expected);
    }
}

TEST(String, InsertGrowsToTwiceUsedPlusOne) {
    stringw s(L"a"); // inline, used 2 of 2
    s.insert(L'b', 0);
    EXPECT_TRUE(s == L"ba");
    // The letter and its terminator used 2 places, so the new capacity is 2 * 2 + 1 = 5. That
    // holds the next two inserts; the fifth letter needs 6 places and makes the string grow again.
    EXPECT_EQ(s.allocatedSize(), 5u);
    s.insert(L'c', 2);
    s.insert(L'd', 1);
    EXPECT_TRUE(s == L"bdac");
    s.insert(L'e', 99); // past the end: appended
    EXPECT_TRUE(s == L"bdace");
}

TEST(String, Erase) {
    stringw s(L"abcdef");
    s.erase(0);
    EXPECT_TRUE(s == L"bcdef");
    s.erase(1, 2);
    EXPECT_TRUE(s == L"bef");
    // A count past the end removes only what is there, here "ef".
    s.erase(1, 50);
    EXPECT_TRUE(s == L"b");
    // Index 5 lies behind the one letter left, and a count of 0 removes nothing, so neither call
    // changes the text.
    s.erase(5);
    s.erase(0, 0);
    EXPECT_TRUE(s == L"b");
}

TEST(String, MakeLowerTouchesOnlyAtoZ) {
    // '[' comes right after 'Z', so a range check that is off by one would turn it into '{'.
    stringw s(L"ABC xyz [\u00C9]");
    s.makeLower();
    EXPECT_TRUE(s == L"abc xyz [\u00C9]");
    stringc n("Scene.XML");
    EXPECT_STREQ(n.makeLower().c_str(), "scene.xml");
}

TEST(String, EmptyStringIsOneSharedInstance) {
    // Equal addresses mean that callers get a reference to one lasting object and not a temporary.
    EXPECT_EQ(&stringc::emptyString(), &stringc::emptyString());
    EXPECT_TRUE(stringc::emptyString().empty());
    EXPECT_TRUE(stringw::emptyString().empty());
}

} // namespace
