/*
 * Runs the XML writer against files in memory and checks its output, byte by byte or decoded back
 * into characters. The fixture holds a growing file and a writer on it; its helpers take a
 * snapshot of the file without moving the write position, so a test may look at the output between
 * two writes. The writer remembers the nesting level and what it wrote last, which makes the order
 * of calls part of each expectation. One test hands the finished output to the XML reader and
 * expects the same content back.
 */
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "core/xml/CXMLWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qen::CMemoryFile;
using qen::CMemoryReadWriteFile;
using qen::CXMLReader;
using qen::CXMLWriter;
using qen::s64;
using qen::u32;
using qen::u8;
using qen::core::array;
using qen::core::refptr;
using qen::core::stringw;

namespace {

// A writer over a growing memory file, and the text it wrote.
class XmlWriterTest : public testing::Test {
protected:
    XmlWriterTest() : file(new CMemoryReadWriteFile(L"out.xml", 0)), writer(new CXMLWriter(file.get())) {}

    std::vector<u8> bytes() {
        std::vector<u8> out(static_cast<size_t>(file->getSize()));
        const s64 position = file->getPos();
        // Reading moves the same position that writing uses, so it is saved before and restored
        // after. Otherwise writes that follow a snapshot could land in the wrong place.
        file->seek(0);
        file->read(out.data(), static_cast<u32>(out.size()));
        file->seek(position);
        return out;
    }

    // The output as characters; every four bytes must be one little-endian word.
    std::wstring text() {
        const std::vector<u8> b = bytes();
        EXPECT_EQ(b.size() % 4, 0u);
        std::wstring out;
        // Joins four bytes, lowest first: 26 00 00 00 becomes "&". The top byte is widened to
        // unsigned before the shift by 24, which keeps it out of a sign bit. An incomplete tail is
        // skipped after the size check has reported it.
        for (size_t i = 0; i + 3 < b.size(); i += 4)
            out += static_cast<wchar_t>(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | u32(b[i + 3]) << 24);
        return out;
    }

    // Must stay declared before the writer, since members are initialised in this order and the
    // writer is built from this pointer.
    refptr<CMemoryReadWriteFile> file;
    refptr<CXMLWriter> writer;
};

TEST_F(XmlWriterTest, DocumentIsByteExact) {
    writer->writeXMLHeader();
    writer->writeElement(L"Root");
    writer->writeLineBreak();
    writer->writeElement(L"Item", true, L"Value", L"a<b");
    writer->writeLineBreak();
    writer->writeClosingTag(L"Root");
    writer->writeLineBreak();

    // The header brings its own "\r", as no line break is written after it. The item is one level
    // deep and so gets one tab.
    const std::wstring expected = L"<?xml version=\"1.0\"?>\r<Root>\r\t<Item Value=\"a&lt;b\" />\r</Root>\r";
    // The header starts the file with U+FEFF as a little-endian 32-bit word. Each character
    // follows in the same form, so "<" is 3C 00 00 00.
    std::vector<u8> golden = {0xFF, 0xFE, 0x00, 0x00};
    for (wchar_t c : expected) {
        const u32 v = static_cast<u32>(c);
        golden.insert(golden.end(), {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)});
    }
    EXPECT_EQ(bytes(), golden);
    EXPECT_TRUE(writer->good());
}

TEST_F(XmlWriterTest, EveryEscapedCharacter) {
    writer->writeText(L"&<>\"'\r\nplain");
    // No header was written, so the output has no mark and begins with the text itself.
    EXPECT_EQ(text(), L"&amp;&lt;&gt;&quot;&apos;&#xD;&#xA;plain");
}

TEST_F(XmlWriterTest, PairsNeedBothNameAndValue) {
    // The pairs are (null, lost), (a, null), (b, ""), ("", lost) and (c, 1). A null value drops
    // the pair, while an empty value is written as b="". A null or empty name drops it too.
    writer->writeElement(L"e", true, nullptr, L"lost", L"a", nullptr, L"b", L"", L"", L"lost", L"c", L"1");
    EXPECT_EQ(text(), L"<e b=\"\" c=\"1\" />");
}

TEST_F(XmlWriterTest, ArrayPairsUpToTheShorterArray) {
    array<stringw> names;
    array<stringw> values;
    for (const wchar_t* n : {L"x", L"y", L"z"})
        names.push_back(stringw(n));
    for (const wchar_t* v : {L"1", L"\"2\""})
        values.push_back(stringw(v));
    // Three names meet two values, so z is left out.
    writer->writeElement(L"e", false, names, values);
    EXPECT_EQ(text(), L"<e x=\"1\" y=\"&quot;2&quot;\">");
}

TEST_F(XmlWriterTest, NestingIndentsTagsAndTextKeepsItsLine) {
    writer->writeElement(L"a");
    writer->writeLineBreak();
    writer->writeElement(L"b");
    writer->writeLineBreak();
    writer->writeElement(L"c");
    writer->writeText(L"t");
    writer->writeClosingTag(L"c");
    writer->writeLineBreak();
    // Two elements are open here, yet the comment starts at the beginning of its line: comments
    // get no tabs.
    writer->writeComment(L"note");
    writer->writeClosingTag(L"b"); // right after a comment: not indented
    writer->writeLineBreak();
    writer->writeClosingTag(L"a");
    EXPECT_EQ(text(), L"<a>\r\t<b>\r\t\t<c>t</c>\r<!--note--></b>\r</a>");
}

TEST_F(XmlWriterTest, NullArgumentsAndExtraClosingTagsWriteNothingOdd) {
    writer->writeElement(nullptr);
    writer->writeClosingTag(nullptr);
    writer->writeText(nullptr);
    writer->writeComment(nullptr);
    // A null comment leaves out even its delimiters.
    EXPECT_EQ(text(), L"");
    writer->writeClosingTag(L"x");
    writer->writeClosingTag(L"y"); // the level is negative: no indentation
    writer->writeElement(L"z", true);
    EXPECT_EQ(text(), L"</x></y><z />");
}

// With no file there is no write that could fail, so good() stays true.
TEST(XmlWriter, WithoutFileDoesNothing) {
    CXMLWriter writer(nullptr);
    writer.writeXMLHeader();
    writer.writeElement(L"a", false, L"b", L"c");
    writer.writeText(L"t");
    writer.writeComment(L"c");
    writer.writeClosingTag(L"a");
    writer.writeLineBreak();
    EXPECT_TRUE(writer.good());
}

TEST(XmlWriter, ShortWriteIsReportedAndEndsTheOutput) {
    // Twelve bytes hold three characters of four bytes. "ab" takes eight, and "cd" needs eight
    // more where four are left.
    u8 block[12] = {};
    refptr<CMemoryFile> file(new CMemoryFile(block, sizeof(block), L"full.xml", false));
    CXMLWriter writer(file.get());
    writer.writeText(L"ab");
    EXPECT_TRUE(writer.good());
    writer.writeText(L"cd");
    EXPECT_FALSE(writer.good());
    // Taken after the failed write; the next call must not move it, which shows that output stops
    // for good.
    const s64 position = file->getPos();
    writer.writeText(L"ef");
    EXPECT_EQ(file->getPos(), position);
}

TEST(XmlWriter, HoldsOneReferenceOfItsFile) {
    refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"f", 0));
    {
        CXMLWriter writer(file.get());
        // One reference belongs to the local pointer and one to the writer, which gives its own
        // back when the scope ends.
        EXPECT_EQ(file->getReferenceCount(), 2);
    }
    EXPECT_EQ(file->getReferenceCount(), 1);
}

TEST_F(XmlWriterTest, WhatIsWrittenReadsBack) {
    // Holds all the characters the writer escapes, plus one that does not fit in eight bits.
    const wchar_t* tricky = L"a&b <c> \"d\" 'e'\r\nf\u20ac";
    writer->writeXMLHeader();
    writer->writeComment(L" saved scene ");
    writer->writeLineBreak();
    writer->writeElement(L"Scene", false, L"Name", tricky, L"Count", L"-12");
    writer->writeLineBreak();
    writer->writeElement(L"Node", true, L"Pos", L"1.5");
    writer->writeLineBreak();
    writer->writeElement(L"Label");
    writer->writeText(tricky);
    writer->writeClosingTag(L"Label");
    writer->writeLineBreak();
    writer->writeClosingTag(L"Scene");
    writer->writeLineBreak();

    // Must outlive the file and the reader below, which work on its buffer.
    std::vector<u8> data = bytes();
    refptr<CMemoryFile> input(new CMemoryFile(data.data(), static_cast<s64>(data.size()), L"in", false));
    CXMLReader reader(input.get());
    EXPECT_EQ(reader.getEncoding(), qen::core::EXTE_UTF32_LE);

    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), qen::EXNT_UNKNOWN);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), qen::EXNT_COMMENT);
    EXPECT_EQ(reader.getNodeName(), stringw(L" saved scene "));
    // The line break after the comment gives no node, nor does the "\r\t" before the next element,
    // since layout that short is skipped.
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), qen::EXNT_ELEMENT);
    EXPECT_EQ(reader.getNodeName(), stringw(L"Scene"));
    EXPECT_EQ(reader.getAttributeValue(L"Name"), stringw(tricky));
    EXPECT_EQ(reader.getAttributeValueAsInt(L"Count"), -12);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeName(), stringw(L"Node"));
    EXPECT_TRUE(reader.isEmptyElement());
    EXPECT_FLOAT_EQ(reader.getAttributeValueAsFloat(L"Pos"), 1.5f);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeName(), stringw(L"Label"));
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), qen::EXNT_TEXT);
    // The "\r\n" was written as references, so the text comes back as one node with both
    // characters intact.
    EXPECT_EQ(reader.getNodeName(), stringw(tricky));
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeType(), qen::EXNT_ELEMENT_END);
    EXPECT_EQ(reader.getNodeName(), stringw(L"Label"));
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.getNodeName(), stringw(L"Scene"));
    ASSERT_TRUE(reader.read()); // the final line break repeats the last node
    EXPECT_FALSE(reader.read());
}

} // namespace
