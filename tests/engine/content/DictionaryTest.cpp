/*
 * Exercises a text dictionary in memory through set, lookup, expand and format, then filled from
 * XML, then as the instance the engine services hand out. The fixture tests start from two
 * entries; the loading tests build an empty dictionary and send file bytes through loadFile, which
 * wraps them in a memory file and an XML reader. Most behaviour sits in tables of input and
 * expected text, so a new edge case is usually one more row. Two rules run through them: a missing
 * key reads back as its own reference, and inserted text is not scanned again.
 */
#include "content/CDictionary.h"

#include "content/ContentServices.h"
#include "core/CEngineServices.h"
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qen;

namespace {

// Copies by length instead of stopping at a null character, so the comparison covers the whole
// string, and std::wstring is a type the test framework can compare and print.
std::wstring text(const core::stringw& s) { return std::wstring(s.c_str(), s.size()); }

// A dictionary holding NAME = Bob and A = alpha.
class DictionaryTest : public testing::Test {
protected:
    void SetUp() override {
        Dictionary.set("NAME", L"Bob");
        Dictionary.set("A", L"alpha");
    }

    // Uses the fixture's own dictionary, so entries a test sets beforehand, such as SELF and
    // OUTER, take part in the expansion.
    std::wstring expand(const wchar_t* input) { return text(Dictionary.expand(input)); }

    // The framework builds a new fixture object for each test, so entries set, replaced or cleared
    // in one test never reach the next.
    CDictionary Dictionary;
};

struct ExpandCase {
    const wchar_t* input;
    const wchar_t* expected;
};

// Input is read from left to right, which decides how neighbouring percent signs pair up. In
// %%NAME%% the first two give one literal sign, NAME is then plain text and the last two give
// another, so no lookup happens. In %A%%B% the second sign closes A, so the third opens B and the
// middle pair is not an escape.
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
        // A failed row is reported with its input and the loop goes on, so one run shows the whole
        // set of broken rows.
        EXPECT_EQ(expand(c.input), c.expected) << "input: " << c.input;
    }
}

TEST_F(DictionaryTest, LookedUpTextsAreNotExpandedAgain) {
    // A self-reference and a reference chain: each resolves one level only,
    // so neither can loop.
    Dictionary.set("SELF", L"[%SELF%]");
    // If inserted text were expanded again, this entry would give Bob in angle brackets and the
    // check on OUTER below would fail.
    Dictionary.set("OUTER", L"<%NAME%>");
    EXPECT_EQ(expand(L"%SELF%"), L"[%SELF%]");
    EXPECT_EQ(expand(L"%OUTER%"), L"<%NAME%>");
    // The percent signs brought in by the first text must not pair with the mark that opens the
    // second reference, so both come out whole.
    EXPECT_EQ(expand(L"%SELF%%SELF%"), L"[%SELF%][%SELF%]");
}

TEST_F(DictionaryTest, ReferenceKeysKeepTheLowByteOfEachCharacter) {
    // The letter t is no hex digit and ends the first escape, so the key is the three bytes E9 74
    // E9. The wide reference in the next check reaches it because U+00E9 narrows to the byte E9.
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
    // The reference form of an empty key is two marks with nothing between them. In expand the
    // same two characters are an escape and give a single sign, so the two calls differ here.
    EXPECT_EQ(text(Dictionary.lookup("")), L"%%");
}

TEST_F(DictionaryTest, SetReplacesAndClearEmpties) {
    Dictionary.set("NAME", L"Alice");
    EXPECT_EQ(text(Dictionary.lookup("NAME")), L"Alice");
    Dictionary.set("EMPTY", L"");
    // An entry with an empty text is still present: lookup gives the empty text, not %EMPTY%,
    // which is kept for missing keys.
    EXPECT_EQ(text(Dictionary.lookup("EMPTY")), L"");
    // NAME was replaced in place, so the three are NAME, A and EMPTY; an entry with an empty text
    // counts too.
    EXPECT_EQ(Dictionary.size(), 3u);

    Dictionary.clear();
    EXPECT_EQ(Dictionary.size(), 0u);
    EXPECT_EQ(text(Dictionary.lookup("NAME")), L"%NAME%");
}

// The array length matches the four text parameters of format. Rows that need fewer fill the rest
// with empty strings, not null pointers.
struct FormatCase {
    const wchar_t* entry;
    const wchar_t* arguments[4];
    const wchar_t* expected;
};

// A marker is a '#' directly followed by P in either case, and the arguments are used up in order.
// In ##P the first '#' is followed by another '#', so it stays as text, and the second one starts
// the marker, giving #9. With five markers the fourth takes the last argument and the fifth stays
// as written.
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
        // Each row overwrites the same key, so the loop also relies on set replacing an earlier
        // text.
        Dictionary.set("F", c.entry);
        EXPECT_EQ(text(Dictionary.format("F", c.arguments[0], c.arguments[1], c.arguments[2], c.arguments[3])),
                  c.expected)
            << "entry: " << c.entry;
    }
}

TEST_F(DictionaryTest, FormatOfAMissingKeyGivesItsReference) {
    // The text being filled is then %NOPE%, which holds no '#', so the argument x finds no marker
    // and is dropped.
    EXPECT_EQ(text(Dictionary.format("NOPE", L"x", L"", L"", L"")), L"%NOPE%");
}

// A dictionary whose lookup is replaced: expand and format must go through it.
class UpperDictionary : public CDictionary {
public:
    // The result carries both the key and a marker, so one override serves both checks: expand
    // must leave the marker alone, while format must fill it.
    core::stringw lookup(const core::stringc& key) override {
        return core::stringw("<") + core::stringw(key) + core::stringw(">#P");
    }
};

TEST(DictionaryOverride, ExpandAndFormatUseTheOverriddenLookup) {
    UpperDictionary dictionary;
    // Calling through the base type shows that the base class's own code reaches the override. A
    // direct search of the stored entries would find nothing, since this dictionary is never
    // filled, and would give %k%.
    CDictionary& base = dictionary;
    EXPECT_EQ(text(base.expand(L"a%k%b")), L"a<k>#Pb");
    EXPECT_EQ(text(base.format("k", L"1", L"", L"", L"")), L"<k>1");
}

// Loads `bytes`, a dictionary file made by the test, through the engine's
// XML reader.
bool loadFile(CDictionary& dictionary, std::string bytes) {
    // The file reads from the buffer of bytes, which is a parameter taken by value and so outlives
    // both the file and the reader declared after it.
    core::refptr<CMemoryFile> file(
        new CMemoryFile(bytes.data(), static_cast<s64>(bytes.size()), L"Dictionary.xml", false));
    core::refptr<CXMLReader> reader(new CXMLReader(file.get()));
    const bool loaded = dictionary.load(reader.get());
    // The one reference is the smart pointer's own. A higher count would mean that load kept the
    // reader, a lower one that it released a reference it did not own.
    EXPECT_EQ(reader->getReferenceCount(), 1) << "the reader stays the caller's";
    return loaded;
}

// The name labels the row in failure messages. Keys are narrow and texts wide, as in the
// dictionary itself.
struct LoadCase {
    const char* name;
    const char* file;
    std::vector<std::pair<const char*, const wchar_t*>> entries; // exactly these
};

// The two forms treat an entry without text differently. A self-closed phrase with a tag and no
// text attribute stores an empty text, but a self-closed s stores nothing; an s with a separate
// end tag and nothing inside does store an empty text. A reader that merges the two forms would
// break one of these rows.
TEST(DictionaryLoad, ReadsBothFormsAndTheirEdgeCases) {
    const LoadCase cases[] = {
        {"first form",
         "<Dictionary><s n=\"NAME\">Bob</s><s n=\"A\">alpha</s></Dictionary>",
         {{"NAME", L"Bob"}, {"A", L"alpha"}}},
        {"second form",
         "<texts><phrase tag=\"T\" text=\"Title\"/><phrase tag=\"E\"/></texts>",
         {{"T", L"Title"}, {"E", L""}}},
        {"indented document with header and comments",
         "<?xml version=\"1.0\"?>\r\n<root>\r\n\t<!-- English -->\r\n\t<Dictionary>\r\n"
         "\t\t<s n=\"Hi\">Hello there</s>\r\n\t\t<s n=\"Bye\">See you</s>\r\n\t</Dictionary>\r\n"
         "\t<texts>\r\n\t\t<phrase tag=\"Ok\" text=\"Fine\" />\r\n\t</texts>\r\n</root>\r\n",
         {{"Hi", L"Hello there"}, {"Bye", L"See you"}, {"Ok", L"Fine"}}},
        {"sections mixed and repeated",
         "<texts><phrase tag=\"A\" text=\"1\"/></texts><Dictionary><s n=\"B\">2</s></Dictionary>"
         "<texts><phrase tag=\"C\" text=\"3\"/></texts>",
         {{"A", L"1"}, {"B", L"2"}, {"C", L"3"}}},
        {"an entry read again replaces the earlier text",
         "<Dictionary><s n=\"K\">old</s></Dictionary><texts><phrase tag=\"K\" text=\"new\"/></texts>",
         {{"K", L"new"}}},
        {"entry without text is empty", "<Dictionary><s n=\"K\"></s></Dictionary>", {{"K", L""}}},
        {"entry with an empty key sets nothing", "<Dictionary><s n=\"\">text</s></Dictionary>", {}},
        {"only the first text of an entry counts",
         "<Dictionary><s n=\"K\">one<!-- note -->two</s></Dictionary>",
         {{"K", L"one"}}},
        {"text inside a nested element is the first text",
         "<Dictionary><s n=\"K\"><b>bold</b> rest</s></Dictionary>",
         {{"K", L"bold"}}},
        {"entities are replaced",
         "<Dictionary><s n=\"K\">Q&amp;A &lt;1&gt;</s></Dictionary>"
         "<texts><phrase tag=\"P\" text=\"&quot;x&quot;\"/></texts>",
         {{"K", L"Q&A <1>"}, {"P", L"\"x\""}}},
        {"text around the entries is passed over",
         "<Dictionary>stray text<s n=\"K\">v</s>more stray</Dictionary>",
         {{"K", L"v"}}},
        {"entries outside their section are passed over", "<s n=\"K\">v</s><phrase tag=\"P\" text=\"w\"/>", {}},
        {"phrases inside a first-form section are passed over",
         "<Dictionary><phrase tag=\"P\" text=\"w\"/><s n=\"K\">v</s></Dictionary>",
         {{"K", L"v"}}},
        {"a section without its end tag runs to the end of the file",
         "<Dictionary><s n=\"K\">v</s><s n=\"L\">w</s>",
         {{"K", L"v"}, {"L", L"w"}}},
        {"an entry cut off by the end of the file sets nothing", "<Dictionary><s n=\"K\">v", {}},
        {"keys and texts are case-sensitive",
         "<Dictionary><s n=\"key\">a</s><s n=\"KEY\">b</s></Dictionary>",
         {{"key", L"a"}, {"KEY", L"b"}}},
        {"no sections", "<root><other a=\"1\">x</other></root>", {}},
        {"empty file", "", {}},

        // A self-closed entry gives no entry, and the text that follows it
        // (here the indentation before the next entry) is not taken for it.
        {"self-closed entry", "<Dictionary><s n=\"A\"/><s n=\"B\">b</s></Dictionary>", {{"B", L"b"}}},
        {"self-closed entry followed by indentation",
         "<Dictionary>\r\n\t<s n=\"A\"/>\r\n\t<s n=\"B\">b</s>\r\n</Dictionary>",
         {{"B", L"b"}}},
        {"self-closed entry followed by an entry without a key",
         "<Dictionary><s n=\"A\"/><s n=\"\">x</s></Dictionary>",
         {}},
        // A self-closed section is empty and does not hide what follows it.
        {"self-closed sections",
         "<Dictionary/><texts/><texts><phrase tag=\"P\" text=\"w\"/></texts>"
         "<Dictionary><s n=\"K\">v</s></Dictionary>",
         {{"P", L"w"}, {"K", L"v"}}},
        // CDATA keeps markup characters in a text.
        {"CDATA text", "<Dictionary><s n=\"K\"><![CDATA[a <b> & c]]></s></Dictionary>", {{"K", L"a <b> & c"}}},
    };
    for (const LoadCase& c : cases) {
        // Puts the row's name on failures in this pass of the loop, including the reference count
        // check inside loadFile.
        SCOPED_TRACE(c.name);
        // Loading adds to what a dictionary already holds, so a shared one would carry entries
        // from row to row and spoil the size check.
        CDictionary dictionary;
        // Success does not mean that entries were found: the empty file and the file without
        // sections also load with true.
        EXPECT_TRUE(loadFile(dictionary, c.file));
        // The lookups below check just the listed keys, so this count is what catches an entry
        // that should have been passed over.
        EXPECT_EQ(dictionary.size(), c.entries.size());
        for (const auto& entry : c.entries) {
            EXPECT_EQ(text(dictionary.lookup(entry.first)), entry.second) << "key " << entry.first;
        }
    }
}

TEST(DictionaryLoad, KeysKeepTheLowByteOfEachCharacter) {
    // 8-bit file: the byte E9 is the character U+00E9 and the key byte E9.
    CDictionary dictionary;
    EXPECT_TRUE(loadFile(dictionary, "<texts><phrase tag=\"\xE9t\xE9\" text=\"summer\"/></texts>"));
    // The lookup key is given as raw bytes, so it matches only if loading narrowed each character
    // to one byte instead of storing a longer encoding.
    EXPECT_EQ(text(dictionary.lookup("\xE9t\xE9")), L"summer");

    // UTF-8 file with a mark: U+0141 (C5 81) keeps its low byte 0x41, 'A';
    // the text keeps the whole character.
    EXPECT_TRUE(loadFile(dictionary, "\xEF\xBB\xBF<Dictionary><s n=\"\xC5\x81\">\xC5\x81\xC3\xA9!</s></Dictionary>"));
    EXPECT_EQ(text(dictionary.lookup("A")), L"\u0141\u00E9!");
    // Both files are in play here: the first reference comes from the 8-bit file, which the second
    // load left in place, and the second one from the UTF-8 file.
    EXPECT_EQ(text(dictionary.expand(L"%\u00E9t\u00E9% %A%")), L"summer \u0141\u00E9!");
}

TEST(DictionaryLoad, ASecondFileAddsToTheFirst) {
    CDictionary dictionary;
    // Stops the test if the file does not load, since the counts and texts below depend on both
    // loads.
    ASSERT_TRUE(loadFile(dictionary, "<Dictionary><s n=\"ONLY1\">one</s><s n=\"BOTH\">first</s></Dictionary>"));
    ASSERT_TRUE(loadFile(dictionary, "<Dictionary><s n=\"BOTH\">second</s><s n=\"ONLY2\">two</s></Dictionary>"));
    // Two entries per file with BOTH shared: 2 + 2 - 1 = 3.
    EXPECT_EQ(dictionary.size(), 3u);
    EXPECT_EQ(text(dictionary.lookup("ONLY1")), L"one");
    EXPECT_EQ(text(dictionary.lookup("BOTH")), L"second");
    EXPECT_EQ(text(dictionary.lookup("ONLY2")), L"two");
}

TEST(DictionaryLoad, ANullReaderIsRefusedAndChangesNothing) {
    CDictionary dictionary;
    // An entry is set first so that the refusal can be told apart from a load that clears the
    // dictionary before it looks at the reader.
    dictionary.set("K", L"v");
    EXPECT_FALSE(dictionary.load(nullptr));
    EXPECT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(text(dictionary.lookup("K")), L"v");
}

TEST(DictionaryLoad, ALoadedFileExpandsAndFormats) {
    CDictionary dictionary;
    ASSERT_TRUE(loadFile(dictionary,
                         "<Dictionary><s n=\"Score\">#P scored #P points</s>"
                         "<s n=\"Title\">Game</s></Dictionary>"));
    // The score text has two markers, so Ann and 12 fill it in that order and the two empty
    // arguments go unused.
    EXPECT_EQ(text(dictionary.format("Score", L"Ann", L"12", L"", L"")), L"Ann scored 12 points");
    EXPECT_EQ(text(dictionary.expand(L"%Title%: 100%%")), L"Game: 100%");
}

TEST(DictionaryServices, TheServicesHoldOneDictionary) {
    ASSERT_TRUE(registerContentServices());
    // Registering again also succeeds, so a test can call this without knowing whether the
    // services are already there.
    EXPECT_TRUE(registerContentServices());
    CDictionary* dictionary = getDictionary();
    // Two null pointers would pass the equality checks below, so null is ruled out first.
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary, getDictionary());
    // The shortcut function and the typed lookup by service id must lead to the same object;
    // otherwise texts loaded through one would be missing through the other.
    EXPECT_EQ(dictionary, CEngineServices::instance()->get<CDictionary>(CEngineServices::ESS_DICTIONARY));
}

} // namespace
