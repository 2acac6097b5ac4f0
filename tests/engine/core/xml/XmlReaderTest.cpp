/*
 * Feeds byte blocks held in memory files to the XML reader and compares the nodes it returns with
 * expected lists of strings. Helpers encode wide text as UTF-8, UTF-16 or UTF-32, or copy plain
 * bytes; a reader is then opened over the bytes and each node is flattened into one line such as
 * "1:a x=1". The leading number is the node type, so the expectations depend on the enum's numeric
 * values. Byte vectors are passed by reference into the reader, so they belong to the test and
 * must stay in place while it is used.
 */
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qen::CMemoryFile;
using qen::CXMLReader;
using qen::EXML_NODE_TYPE;
using qen::s32;
using qen::s64;
using qen::u32;
using qen::u8;
using qen::core::refptr;
using qen::core::stringw;
using namespace qen::core;

namespace {

// Tells an encoder whether to put a byte order mark in front of the text.
enum class Mark { With, Without };

// --- encoders: the same wide text in every encoding the reader detects -------

std::vector<u8> utf8(const std::wstring& text, Mark mark) {
    std::vector<u8> out;
    if (mark == Mark::With)
        out = {0xEF, 0xBB, 0xBF};
    // There are branches for one, two and three bytes, so the text must stay within 16 bits per
    // character.
    for (wchar_t wc : text) {
        const u32 c = static_cast<u32>(wc);
        if (c < 0x80) {
            out.push_back(static_cast<u8>(c));
        } else if (c < 0x800) {
            // U+00E9 shows the split: E9 >> 6 is 3, giving C3, and the low six bits 29 give A9.
            out.push_back(static_cast<u8>(0xC0 | (c >> 6)));
            out.push_back(static_cast<u8>(0x80 | (c & 0x3F)));
        } else {
            // U+20AC gives E2 from its top four bits, 82 from the middle six and AC from the low
            // six.
            out.push_back(static_cast<u8>(0xE0 | (c >> 12)));
            out.push_back(static_cast<u8>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<u8>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Writes each character as one unit of unitSize bytes. The mark is simply U+FEFF placed in front,
// so it passes through the same loop and comes out as FF FE or FE FF according to the byte order.
// No surrogate pairs are formed, so with two-byte units the text must fit in 16 bits per
// character.
std::vector<u8> wide(const std::wstring& text, Mark mark, u32 unitSize, bool bigEndian) {
    std::wstring units = mark == Mark::With ? L"\uFEFF" + text : text;
    std::vector<u8> out;
    for (wchar_t wc : units) {
        const u32 c = static_cast<u32>(wc);
        for (u32 i = 0; i < unitSize; ++i) {
            // The shift picks the byte for position i. U+20AC in two bytes uses shifts 8 and 0 in
            // big-endian order, giving 20 AC, and shifts 0 and 8 in little-endian order, giving AC
            // 20. The cast drops the higher bits.
            const u32 shift = 8 * (bigEndian ? unitSize - 1 - i : i);
            out.push_back(static_cast<u8>(c >> shift));
        }
    }
    return out;
}

// The length comes from the string object, so zero characters inside it are carried over.
std::vector<u8> bytesOf(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// Takes a non-const reference because the file is handed a pointer into the vector's own buffer. A
// temporary would be gone by the time the caller reads. The local file pointer ends on return,
// which leaves the reader as the one holder the caller gets back.
refptr<CXMLReader> readerFor(std::vector<u8>& data) {
    refptr<CMemoryFile> file(new CMemoryFile(data.data(), static_cast<s64>(data.size()), L"test.xml", false));
    return refptr<CXMLReader>(new CXMLReader(file.get()));
}

// One line per node: type, name, attributes.
std::wstring describe(const CXMLReader& reader) {
    // A node without a name still gives its number and colon, which is why the XML declaration
    // appears as "6:" in the expected lists.
    std::wstring line = std::to_wstring(reader.getNodeType()) + L":" + reader.getNodeName().c_str();
    // Attributes are listed for elements alone, because the reader keeps the last element's
    // attributes while it stands on text, comments and CDATA. Listing them there would repeat them
    // on each such line.
    if (reader.getNodeType() == qen::EXNT_ELEMENT) {
        if (reader.isEmptyElement())
            line += L"/";
        for (u32 i = 0; i < reader.getAttributeCount(); ++i) {
            line += L" " + std::wstring(reader.getAttributeName(static_cast<s32>(i)).c_str()) + L"=" +
                    reader.getAttributeValue(static_cast<s32>(i)).c_str();
        }
    }
    return line;
}

// Reads to the end. A reader steps forward at least one character per node,
// so more reads than characters (plus the repeated last node) means a hang.
std::vector<std::wstring> readAll(CXMLReader& reader, size_t characterLimit) {
    std::vector<std::wstring> nodes;
    while (reader.read()) {
        nodes.push_back(describe(reader));
        // The check comes after the push, so an endless reader stops at characterLimit + 3 nodes
        // with a recorded failure instead of hanging the whole run. The nodes gathered so far are
        // still returned, so the caller's comparison runs too.
        if (nodes.size() > characterLimit + 2) {
            ADD_FAILURE() << "reader does not come to an end";
            break;
        }
    }
    return nodes;
}

// Takes the bytes by value, so the buffer outlives the local reader. The byte count serves as the
// character limit: no encoding used here yields more characters than bytes, which makes it a loose
// but valid bound.
std::vector<std::wstring> readAll(std::vector<u8> data) {
    refptr<CXMLReader> reader = readerFor(data);
    return readAll(*reader, data.size());
}

// --- one document in every encoding ----------------------------------------

const std::wstring SceneDocument = L"<?xml version=\"1.0\"?>\r<scene name=\"Main\" caf\u00e9=\"\u20ac5\">\r"
                                   L"\t<node id='1'/>\r\t<text>a &lt; b</text>\r\t<!-- note -->\r"
                                   L"\t<![CDATA[<raw> & ]]>\r</scene>\r";

// The layout between tags is "\r" or "\r\t", one or two characters, and such short runs give no
// node of their own. The entity in the text is already decoded, and the CDATA content keeps its
// brackets and ampersand as they stand.
const std::vector<std::wstring> SceneNodes = {
    L"6:",
    L"1:scene name=Main caf\u00e9=\u20ac5",
    L"1:node/ id=1",
    L"1:text",
    L"3:a < b",
    L"2:text",
    L"4: note ",
    L"5:<raw> & ",
    L"2:scene",
    L"2:scene", // the line break after the last tag repeats the last node once
};

// One encoded copy of the scene document, with the encoding that detection must report for it.
struct EncodingCase {
    const char* label;
    std::vector<u8> bytes;
    EXML_TEXT_ENCODING expected;
};

// UTF-8 without a mark is left out, since it is read as 8-bit characters and so gives different
// nodes. The other unmarked cases leave detection nothing but the text's own bytes, such as 3C 00
// 3F 00 for "<?" in UTF-16 LE or 00 00 00 3C for "<" in UTF-32 BE.
std::vector<EncodingCase> encodingCases() {
    const std::wstring& d = SceneDocument;
    return {
        {"UTF-8 with mark", utf8(d, Mark::With), EXTE_UTF8},
        {"UTF-16 LE with mark", wide(d, Mark::With, 2, false), EXTE_UTF16_LE},
        {"UTF-16 BE with mark", wide(d, Mark::With, 2, true), EXTE_UTF16_BE},
        {"UTF-32 LE with mark", wide(d, Mark::With, 4, false), EXTE_UTF32_LE},
        {"UTF-32 BE with mark", wide(d, Mark::With, 4, true), EXTE_UTF32_BE},
        {"UTF-16 LE without mark", wide(d, Mark::Without, 2, false), EXTE_UTF16_LE},
        {"UTF-16 BE without mark", wide(d, Mark::Without, 2, true), EXTE_UTF16_BE},
        {"UTF-32 LE without mark", wide(d, Mark::Without, 4, false), EXTE_UTF32_LE},
        {"UTF-32 BE without mark", wide(d, Mark::Without, 4, true), EXTE_UTF32_BE},
    };
}

TEST(XmlReaderEncoding, EveryEncodingGivesTheSameNodes) {
    for (EncodingCase& c : encodingCases()) {
        SCOPED_TRACE(c.label);
        refptr<CXMLReader> reader = readerFor(c.bytes);
        // The encoding is asked for before the first read, so detection has to be finished when
        // the constructor returns.
        EXPECT_EQ(reader->getEncoding(), c.expected);
        EXPECT_EQ(readAll(*reader, c.bytes.size()), SceneNodes);
    }
}

TEST(XmlReaderEncoding, Utf8WithoutMarkReadsAsEightBitCharacters) {
    std::vector<u8> data = utf8(SceneDocument, Mark::Without);
    refptr<CXMLReader> reader = readerFor(data);
    EXPECT_EQ(reader->getEncoding(), EXTE_8BIT);
    // Node 1 is the single one that changes, as the scene element holds all the non-ASCII
    // characters of the document.
    std::vector<std::wstring> expected = SceneNodes;
    // U+00E9 is C3 A9 and U+20AC is E2 82 AC, each byte one character.
    expected[1] = L"1:scene name=Main caf\u00c3\u00a9=\u00e2\u0082\u00ac5";
    EXPECT_EQ(readAll(*reader, data.size()), expected);
}

TEST(XmlReaderEncoding, TrailingBytesOfAnUnfinishedUnitAreIgnored) {
    for (EncodingCase& c : encodingCases()) {
        // UTF-8 units are one byte long, so an added "<" would be a complete character and not an
        // unfinished one.
        if (c.expected == EXTE_UTF8)
            continue;
        // One extra byte for UTF-16 and one to three for UTF-32, so the addition never completes a
        // unit. The comparison relies on both UTF-32 values standing after the UTF-16 ones in the
        // enum.
        for (u8 extra = 1; extra < (c.expected >= EXTE_UTF32_LE ? 4 : 2); ++extra) {
            SCOPED_TRACE(std::string(c.label) + " + " + std::to_string(extra));
            std::vector<u8> data = c.bytes;
            // The filler is "<" because a reader that took it for a character would report one
            // more element, which the comparison would show.
            data.insert(data.end(), extra, u8('<'));
            EXPECT_EQ(readAll(data), SceneNodes);
        }
    }
}

TEST(XmlReaderEncoding, TextEndsAtTheFirstZeroCharacter) {
    // Bytes after a zero are never parsed, whatever the encoding.
    std::vector<u8> eight = bytesOf(std::string("<a>\0<b>", 7));
    EXPECT_EQ(readAll(eight), std::vector<std::wstring>{L"1:a"});
    // The explicit length 7 brings the zero and the "<b>" after it into the data. Built from the
    // literal alone, the string would end after "<a>" and the test would prove nothing.
    std::vector<u8> utf32 = wide(std::wstring(L"<a>\0<b>", 7), Mark::With, 4, false);
    EXPECT_EQ(readAll(utf32), std::vector<std::wstring>{L"1:a"});
    std::vector<u8> utf16 = wide(std::wstring(L"<a>\0<b>", 7), Mark::With, 2, true);
    EXPECT_EQ(readAll(utf16), std::vector<std::wstring>{L"1:a"});
}

// Covers a missing file, no bytes, each mark with nothing behind it and a lone zero.
TEST(XmlReaderEncoding, NoTextMeansNoNodes) {
    EXPECT_FALSE(CXMLReader(nullptr).read());
    // FF FE 00 00 can be taken as the UTF-32 LE mark or as the UTF-16 LE mark followed by a zero
    // character; both views leave no text.
    const std::vector<std::vector<u8>> empties = {
        {},
        {0xEF, 0xBB, 0xBF},
        {0xFF, 0xFE},
        {0xFE, 0xFF},
        {0xFF, 0xFE, 0, 0},
        {0, 0, 0xFE, 0xFF},
        {0},
    };
    // Copies each entry, because the list is const and readerFor needs a vector it may point into
    // for writing.
    for (std::vector<u8> data : empties) {
        SCOPED_TRACE(data.size());
        refptr<CXMLReader> reader = readerFor(data);
        EXPECT_FALSE(reader->read());
        EXPECT_EQ(reader->getNodeType(), qen::EXNT_NONE);
    }
}

// --- UTF-8 decoding ----------------------------------------------------------

struct Utf8Case {
    // The raw input, passed straight to the decoder without a mark or any markup around it.
    std::vector<u8> bytes;
    std::wstring expected;
};

// A broken sequence costs one U+FFFD, and decoding goes on at the byte that broke it. C3 C3 A9
// shows this: the second C3 ends the first sequence but starts its own, which A9 completes. An
// overlong form is different: its bytes are consumed together, so E0 80 BC gives one replacement
// and not three.
TEST(XmlReaderUtf8, SequencesDecodeOrBecomeOneReplacement) {
    const std::vector<Utf8Case> cases = {
        {{0xC3, 0xA9}, L"\u00e9"},
        {{0xE2, 0x82, 0xAC}, L"\u20ac"},
        {{0xF0, 0x9F, 0x98, 0x80}, L"?"}, // beyond 16 bits: one stand-in
        {{0x80, 0xBF}, L""},              // stray continuation bytes are skipped
        {{0xC3, 'x'}, L"\uFFFDx"},        // cut short: resume at the breaking byte
        {{0xE2, 0x82, 'x'}, L"\uFFFDx"},
        {{0xF0, 0x9F, 0x98, 'x'}, L"\uFFFDx"},
        {{0xC3, 0xC3, 0xA9}, L"\uFFFD\u00e9"}, // a lead where a continuation belongs
        {{0xC0, 0x80}, L"\uFFFD"},             // overlong zero must not end the text
        {{0xE0, 0x80, 0xBC}, L"\uFFFD"},       // overlong "<"
        {{0xF8, 0xFF}, L"\uFFFD\uFFFD"},
        {{0xC3}, L"\uFFFD"}, // at the end of the data
        {{0xE2, 0x82}, L"\uFFFD"},
        {{0xF0, 0xF0, 0xF0}, L"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Exactly sized, so reading one byte too far shows under the sanitizer.
        std::vector<u8> input = c.bytes;
        // No expected string contains "#", so a returned count larger than what was really written
        // shows up as a mismatch.
        std::vector<wchar_t> out(input.size() + 1, L'#');
        const u32 n = decodeUtf8(input.data(), static_cast<u32>(input.size()), out.data());
        EXPECT_EQ(std::wstring(out.data(), n), c.expected);
    }
}

TEST(XmlReaderUtf8, DecodingStopsAtAZeroByteAndAtTheCount) {
    const u8 bytes[] = {'a', 0xC3, 0xA9, 0, 'b'};
    wchar_t out[5];
    // "a" and the pair C3 A9 make two characters; the zero then ends decoding before "b", although
    // the count would allow it.
    EXPECT_EQ(decodeUtf8(bytes, 5, out), 2u);
    EXPECT_EQ(decodeUtf8(bytes, 2, out), 2u); // the cut lead becomes U+FFFD
    EXPECT_EQ(out[1], ReplacementCharacter);

    // Long ASCII runs are taken in blocks; a zero or a lead byte inside a
    // block must still be seen where it is.
    for (size_t at = 0; at < 24; ++at) {
        // The special byte moves through all 24 positions, so it meets the start, middle and end
        // of a block whatever the block length is.
        std::vector<u8> text(24, 'x');
        std::vector<wchar_t> decoded(text.size());
        // With the zero at position 5, five characters come before it and the result must be 5; at
        // position 0 nothing is decoded.
        text[at] = 0;
        EXPECT_EQ(decodeUtf8(text.data(), 24, decoded.data()), at);
        text[at] = 0xC3;
        // The lead byte takes over the zero's place and its continuation is inserted behind it,
        // making 25 bytes that decode to 24 characters. With at = 3 that is three x, one U+00E9
        // and twenty x.
        text.insert(text.begin() + static_cast<long>(at) + 1, 0xA9);
        // Keeps one output slot per input byte after the text has grown.
        decoded.resize(text.size());
        ASSERT_EQ(decodeUtf8(text.data(), static_cast<u32>(text.size()), decoded.data()), 24u);
        EXPECT_EQ(decoded[at], L'\u00e9');
        // Checks that decoding went on correctly behind the two-byte character. When that
        // character is itself the last one, the first position is checked instead.
        EXPECT_EQ(decoded[at == 23 ? 0 : 23], L'x');
    }
}

TEST(XmlReaderUtf8, FourByteCharacterInTextReadsAsOneQuestionMark) {
    // The leading EF BB BF is needed: without it each of the four bytes F0 9F 98 80 would be read
    // as a character of its own.
    std::vector<u8> data = {0xEF, 0xBB, 0xBF, '<', 't', '>', 'a', 0xF0, 0x9F, 0x98, 0x80, 'b', '<', '/', 't', '>'};
    EXPECT_EQ(readAll(data), (std::vector<std::wstring>{L"1:t", L"3:a?b", L"2:t"}));
}

// --- nodes -------------------------------------------------------------------

struct NodeCase {
    // Read as 8-bit characters, since the cases carry no mark. The nodes are in the format that
    // describe produces.
    const char* text;
    std::vector<std::wstring> nodes;
};

TEST(XmlReaderNodes, NodeSequences) {
    // A document type is reported as a comment node and loses two characters at each end, where a
    // comment has its dashes. "DOCTYPE d [...'v'>]" thus drops "DO" in front and ">]" at the back,
    // leaving "CTYPE d [...'v'". Its inner "<" and ">" are counted, so the ">" of the ENTITY does
    // not end it.
    const std::vector<NodeCase> cases = {
        {"<a x=\"1\" y='a&amp;b'/>", {L"1:a/ x=1 y=a&b"}},
        {"<a/>", {L"1:a/"}},
        {"<a />", {L"1:a/"}},
        {"<a></a>", {L"1:a", L"2:a"}},
        {"<a>\r\n</a>", {L"1:a", L"2:a"}},                // two characters of layout
        {"<a>\r\n\t</a>", {L"1:a", L"3:\r\n\t", L"2:a"}}, // three are text
        {"<a>x</a>", {L"1:a", L"3:x", L"2:a"}},
        {"<!-- hi -->", {L"4: hi "}},
        {"<!>", {L"4:"}},
        {"<!-->", {L"4:"}},
        {"<!DOCTYPE d [<!ENTITY e 'v'>]><r/>", {L"4:CTYPE d [<!ENTITY e 'v'", L"1:r/"}},
        {"<![CDATA[x<y>]]><r/>", {L"5:x<y>", L"1:r/"}},
        {"<![CDATA[]]>", {L"5:"}},
        {"<![CDATA[x]>y]]>", {L"5:x]>y"}}, // only "]]>" ends it
        {"<?pi stuff?><r/>", {L"6:", L"1:r/"}},
        {"</a b >", {L"2:a b "}},        // closing names are not trimmed
        {"<a k = \"v\">", {L"1:a k=v"}}, // the name ends at the space
        {"<a\tx='1'\ny=\"2\"\r>", {L"1:a x=1 y=2"}},
        {"<a x='say \"hi\"' y=\"it's\">", {L"1:a x=say \"hi\" y=it's"}},
        {"<r>\n</r>\n", {L"1:r", L"2:r", L"2:r"}}, // one more read after the root
        {"<r/>trailing", {L"1:r/", L"1:r/"}},      // text after the last tag is dropped
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAll(bytesOf(c.text)), c.nodes);
    }
}

// Real files say things like "(< 8 ppem)" in comments: a comment ends at its
// first "-->", and the element after it must be read. Document types still
// count their brackets.
TEST(XmlReaderNodes, CommentsEndAtTheirFirstClosingWhateverBracketsTheyHold) {
    // An unclosed comment takes the rest of the text, including the element in it. In the document
    // type the brackets of the inner comment take part in the count: the depth runs 1, 2, 1, 2, 1,
    // 0, and the node ends at 0.
    const std::vector<NodeCase> cases = {
        {"<r><!-- hinting off (< 8 ppem) --><a x='1'/></r>",
         {L"1:r", L"4: hinting off (< 8 ppem) ", L"1:a/ x=1", L"2:r"}},
        {"<!-- a > b --><e/>", {L"4: a > b ", L"1:e/"}},
        {"<!--<b>bold</b>--><e/>", {L"4:<b>bold</b>", L"1:e/"}},
        {"<!-- << > -- ->--><e/>", {L"4: << > -- ->", L"1:e/"}},
        {"<!----><e/>", {L"4:", L"1:e/"}},
        {"<!-- never closed <e/>", {L"4: never closed <e/>"}},
        {"<!DOCTYPE d [<!-- c --><!ENTITY e 'v'>]><r/>", {L"4:CTYPE d [<!-- c --><!ENTITY e 'v'", L"1:r/"}},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAll(bytesOf(c.text)), c.nodes);
    }
}

TEST(XmlReaderNodes, EntitiesInTextAndValues) {
    // In the last case "&amp;" becomes "&", and that new "&" is not joined with the following
    // "amp;" for a second pass. The inputs hold no raw apostrophe, because each is also placed
    // inside a single-quoted value.
    const std::vector<std::pair<const char*, std::wstring>> cases = {
        {"a&amp;b", L"a&b"},
        {"&lt;&gt;&quot;&apos;", L"<>\"'"},
        {"x&#xD;&#xA;y", L"x\r\ny"},
        {"&#65;&foo;", L"&#65;&foo;"}, // only the table's references are decoded
        {"a&amp;", L"a&"},
        {"tail&am", L"tail&am"}, // too short to be an entity
        {"ab&", L"ab&"},
        {"&&amp;&", L"&&&"},
        {"&amp;amp;", L"&amp;"}, // replaced once, not again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string text = c.first;
        // Each input runs twice, as text and as an attribute value, so both paths must decode
        // alike. The text is node 1, behind the opening tag; the attribute belongs to node 0.
        EXPECT_EQ(readAll(bytesOf("<t>" + text + "</t>"))[1], L"3:" + c.second);
        EXPECT_EQ(readAll(bytesOf("<t v='" + text + "'/>"))[0], L"1:t/ v=" + c.second);
    }
}

TEST(XmlReaderNodes, AttributesStayUntilTheNextElementOrClosingTag) {
    std::vector<u8> data = bytesOf("<a x='1'>text<!--c--><![CDATA[d]]><?p?></a>");
    refptr<CXMLReader> reader = readerFor(data);
    ASSERT_TRUE(reader->read());
    // The four node types follow the order of the document, and the attribute of "a" must survive
    // each of these steps.
    for (EXML_NODE_TYPE type : {qen::EXNT_TEXT, qen::EXNT_COMMENT, qen::EXNT_CDATA, qen::EXNT_UNKNOWN}) {
        ASSERT_TRUE(reader->read());
        EXPECT_EQ(reader->getNodeType(), type);
        EXPECT_EQ(reader->getAttributeCount(), 1u);
        EXPECT_EQ(reader->getAttributeValue(L"x"), stringw(L"1"));
    }
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), qen::EXNT_ELEMENT_END);
    EXPECT_EQ(reader->getAttributeCount(), 0u);
    EXPECT_TRUE(reader->getAttributes().empty());
    // The data ends with the closing tag itself, so there is no extra read that repeats the last
    // node.
    EXPECT_FALSE(reader->read());
}

TEST(XmlReaderNodes, ManyElementsReuseNoStaleAttributes) {
    std::vector<u8> data = bytesOf("<a p='1' q='2' r='3'/><b s='4'/><c/><d t='5' u='6'/>");
    refptr<CXMLReader> reader = readerFor(data);
    // The attribute counts go 3, 1, 0, 2. An entry left over from a longer element would appear in
    // one of the shorter ones.
    EXPECT_EQ(readAll(*reader, data.size()),
              (std::vector<std::wstring>{L"1:a/ p=1 q=2 r=3", L"1:b/ s=4", L"1:c/", L"1:d/ t=5 u=6"}));
    // Closing tags between them show none, and take none from what follows.
    data = bytesOf("<a p='1' q='2'></a><b s='3'></b><c/></x><d t='4' u='5' v='6'/>");
    // A new reader is required after the vector's content has been replaced; the old one was set
    // up over the previous text.
    reader = readerFor(data);
    EXPECT_EQ(
        readAll(*reader, data.size()),
        (std::vector<std::wstring>{L"1:a p=1 q=2", L"2:a", L"1:b s=3", L"2:b", L"1:c/", L"2:x", L"1:d/ t=4 u=5 v=6"}));
}

// --- attribute getters ---------------------------------------------------------

class XmlReaderAttributes : public testing::Test {
protected:
    // Leaves the reader on the single element, so the tests can query attributes at once.
    // Index-based checks depend on the order here: i is 0, n is 1 and f is 6, so new attributes
    // belong behind those.
    void SetUp() override {
        data = bytesOf("<a i='42' n='-17' p='+7' w='abc' big='99999999999' nbig='-99999999999'"
                       " f='-2.5' e='' huge='123456789012345678901234' x='first' x='second' =\"nameless\"/>");
        reader = readerFor(data);
        ASSERT_TRUE(reader->read());
    }
    // Declared before the reader, and therefore destroyed after it.
    std::vector<u8> data;
    refptr<CXMLReader> reader;
};

// The default is returned when the attribute is missing or the index is out of range. An attribute
// that exists but holds no digits gives 0 instead. Values too large are clamped, and the lower
// limit is -2147483647, one above the smallest 32-bit integer.
TEST_F(XmlReaderAttributes, IntegersFollowTheTextRule) {
    EXPECT_EQ(reader->getAttributeValueAsInt(L"i", 5), 42);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"n", 5), -17);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"p", 5), 7);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"w", 5), 0); // present without digits
    EXPECT_EQ(reader->getAttributeValueAsInt(L"e", 5), 0);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"missing", 5), 5);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"big", 5), 2147483647);
    EXPECT_EQ(reader->getAttributeValueAsInt(L"nbig", 5), -2147483647);
    // A literal 0 matches the integer overload exactly, so this asks for index 0 and not for a
    // null name.
    EXPECT_EQ(reader->getAttributeValueAsInt(0, 5), 42);
    EXPECT_EQ(reader->getAttributeValueAsInt(99, 5), 5);
    EXPECT_EQ(reader->getAttributeValueAsInt(-1, 5), 5);
}

TEST_F(XmlReaderAttributes, SixtyFourBitIntegers) {
    EXPECT_EQ(reader->getAttributeValueAsInt64(L"big", 5), 99999999999LL);
    EXPECT_EQ(reader->getAttributeValueAsInt64(L"nbig", 5), -99999999999LL);
    EXPECT_EQ(reader->getAttributeValueAsInt64(L"w", 5), 0);
    EXPECT_EQ(reader->getAttributeValueAsInt64(L"missing", -3), -3);
    // The 24 digits exceed 64 bits, so the value is clamped to the largest signed one.
    EXPECT_EQ(reader->getAttributeValueAsInt64(L"huge", 5), 9223372036854775807LL);
    EXPECT_EQ(reader->getAttributeValueAsInt64(1, 5), -17);
}

TEST_F(XmlReaderAttributes, Floats) {
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(L"f", 1.f), -2.5f);
    // As with integers, a value that is present but not numeric gives zero and not the default.
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(L"w", 1.f), 0.f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(L"missing", 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(6, 1.f), -2.5f);
    EXPECT_FLOAT_EQ(reader->getAttributeValueAsFloat(100, 1.f), 1.f);
}

TEST_F(XmlReaderAttributes, LookupsByNameAndIndex) {
    // With two attributes of the same name, lookup returns the earlier one. Names are compared
    // with case, so "X" finds nothing.
    EXPECT_EQ(reader->getAttributeValue(L"x"), stringw(L"first"));
    EXPECT_EQ(reader->getAttributeValue(L"X"), stringw(L""));
    // The element does hold an attribute without a name, yet an empty name finds no value:
    // "nameless" must not come back here.
    EXPECT_EQ(reader->getAttributeValue(L""), stringw(L""));
    EXPECT_EQ(reader->getAttributeValue(static_cast<const wchar_t*>(nullptr)), stringw(L""));
    EXPECT_EQ(reader->getAttributeName(0), stringw(L"i"));
    EXPECT_EQ(reader->getAttributeName(100), stringw(L""));
    EXPECT_EQ(reader->getAttributeValue(-1), stringw(L""));
    EXPECT_EQ(reader->getAttributes().size(), reader->getAttributeCount());
}

// --- special characters ---------------------------------------------------------

TEST(XmlReaderSpecialCharacters, TableIsSharedAndExtensible) {
    std::vector<u8> data = bytesOf("<t>a&nbsp;b</t>");
    refptr<CXMLReader> first = readerFor(data);
    // The size is taken first because the table outlives a single reader and may already have
    // grown; the later check is therefore relative.
    const u32 before = first->getSpecialCharacters().size();
    ASSERT_GE(before, 7u);
    EXPECT_EQ(first->getSpecialCharacters()[0], stringw(L"&amp;"));
    // An entry starts with the replacement character, followed by the reference without its "&".
    // This one turns "&#xA;" into a line feed, and "&amp;" is the entry "&" plus "amp;".
    EXPECT_EQ(first->getSpecialCharacters()[6], stringw(L"\n#xA;"));

    // This entry stays in the shared table, so readers used later in the same process decode
    // "&nbsp;" as well.
    first->addSpecialCharacter(stringw(L"\u00a0nbsp;"));
    first->addSpecialCharacter(stringw(L"x")); // no name: refused
    first->addSpecialCharacter(stringw(L""));
    EXPECT_EQ(first->getSpecialCharacters().size(), before + 1);

    refptr<CXMLReader> second = readerFor(data);
    // Comparing addresses proves that both readers use one table and not equal copies.
    EXPECT_EQ(&second->getSpecialCharacters(), &first->getSpecialCharacters());
    EXPECT_EQ(readAll(*second, data.size())[1], L"3:a\u00a0b");
}

// --- malformed and hostile input --------------------------------------------------

TEST(XmlReaderMalformed, UnfinishedConstructsEndAtTheEnd) {
    // A cut-off element still counts as one node but takes no new name: the old one remains, or an
    // empty one if there was none. The empty-element flag is cleared, hence "1:r" after "1:r/". An
    // unclosed comment keeps its text, whereas an unclosed CDATA section gives an empty name.
    const std::vector<NodeCase> cases = {
        {"<", {L"1:"}},
        {"<r/><", {L"1:r/", L"1:r"}}, // truncated element keeps the old name
        {"<abc", {L"1:"}},
        {"<a x", {L"1:"}},
        {"<a x=", {L"1:"}},
        {"<a x='1", {L"1:"}},
        {"<r/><a x='1' y", {L"1:r/", L"1:r x=1"}}, // attributes read so far stay
        {"</ab", {L"2:ab"}},
        {"<?xml", {L"6:"}},
        {"<!-- open", {L"4: open"}},
        {"<!-", {L"4:"}},
        {"<!", {L"4:"}},
        {"<![CDATA[open", {L"5:"}},
        {"<![", {L"5:"}},
        {"<![abcd]]>", {L"5:"}}, // the closing must follow the opening
        {"<![CDATA[x]>", {L"5:"}},
        {"<t>&am</t>", {L"1:t", L"3:&am", L"2:t"}},
        {"<a b>text</a>", {L"1:"}}, // attribute name runs past ">"
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readAll(bytesOf(c.text)), c.nodes);
    }
}

// Packs the constructs the reader handles into one short text, with awkward details such as "&gt"
// without a semicolon, spaces around "=", and "]]]>" where the CDATA content ends in a bracket.
const std::wstring HostileDocument =
    L"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e 'v'>]>\r<r a=\"&amp;&lt;&#xA;\" b='x'>"
    L"<e/><f g = 'h' />txt&amp;&gt<![CDATA[c]]]><!-- c --><\u00e9 \u20ac='\u00e9'/></r>\r";

TEST(XmlReaderHostile, EveryPrefixInEveryEncodingReadsToTheEnd) {
    // One UTF-16 case has no mark, so its shortest prefixes also test detection on very few bytes.
    const std::vector<std::pair<const char*, std::vector<u8>>> documents = {
        {"8-bit", utf8(HostileDocument, Mark::Without)},
        {"UTF-8", utf8(HostileDocument, Mark::With)},
        {"UTF-16 LE", wide(HostileDocument, Mark::With, 2, false)},
        {"UTF-16 BE", wide(HostileDocument, Mark::Without, 2, true)},
        {"UTF-32 LE", wide(HostileDocument, Mark::With, 4, false)},
        {"UTF-32 BE", wide(HostileDocument, Mark::With, 4, true)},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.first);
        // Runs from the empty input to the full one, so the cut also falls inside marks,
        // multi-byte characters and wide units.
        for (size_t length = 0; length <= document.second.size(); ++length) {
            // A block of exactly the prefix, so any read past it is caught.
            std::vector<u8> prefix(document.second.begin(), document.second.begin() + length);
            // The nodes are not compared. What counts is that reading ends within the limit
            // readAll enforces.
            readAll(prefix);
        }
    }
}

TEST(XmlReaderHostile, RandomBytesNeverEscapeTheText) {
    // Bytes drawn mostly from the characters the parser acts on.
    const u8 alphabet[] = {'<', '>', '/', '!',  '?',  '[',  ']',  '-',  '=',  '"',  '\'', '&',  ';',
                           ' ', 'a', '#', 0xC3, 0xE2, 0xF0, 0x80, 0xFF, 0xFE, 0xEF, 0xBB, 0xBF, 0};
    // A fixed seed gives the same inputs on each run, so a failing round can be repeated.
    u32 state = 12345;
    for (int round = 0; round < 3000; ++round) {
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The length lies between 0 and 63.
        std::vector<u8> data((state >> 16) % 64);
        for (u8& byte : data) {
            state = state * 1103515245u + 12345u;
            byte = alphabet[(state >> 16) % sizeof(alphabet)];
        }
        readAll(data);
    }
}

} // namespace
