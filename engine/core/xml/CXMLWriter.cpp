/*
 * Writes XML to a file piece by piece, keeping no tree of what was written. Public calls check for
 * a missing file and build on writeRaw, where a failed write stops all further output. Level
 * counts the open elements and sets the indentation; TextWritten tells writeClosingTag whether
 * text came just before. The caller must pair each non-empty element with a closing tag, since
 * names are not compared.
 */
#include "core/xml/CXMLWriter.h"

#include "core/Log.h"

#include <cwchar>

static_assert(sizeof(wchar_t) == 4, "wide characters are written as UTF-32 words");

namespace qen {

namespace {

// Written as one four-byte word, this gives the bytes FF FE 00 00 on a little-endian machine,
// which mark UTF-32.
constexpr u32 ByteOrderMark = 0xFEFF;
constexpr const wchar_t* HeaderText = L"<?xml version=\"1.0\"?>";
// Characters handed to the file in one write; keeps byte counts in range.
constexpr size_t MaxCharactersPerWrite = 1u << 20;

struct SEscape {
    wchar_t character;
    const wchar_t* entity;
};

// These are the entities CXMLReader's table starts with, so escaped attribute values and texts
// read back as they were. Their order does not matter, because inserted entities are not scanned
// again.
constexpr SEscape Escapes[] = {
    {L'&', L"&amp;"},
    {L'<', L"&lt;"},
    {L'>', L"&gt;"},
    {L'"', L"&quot;"},
    {L'\'', L"&apos;"},
    {L'\r', L"&#xD;"},
    {L'\n', L"&#xA;"},
};

const wchar_t* entityFor(wchar_t c) {
    for (const SEscape& escape : Escapes) {
        if (escape.character == c)
            return escape.entity;
    }
    return nullptr;
}

} // namespace

CXMLWriter::CXMLWriter(IWriteFile* file) : File(file) {
    if (File)
        File->grab();
}

CXMLWriter::~CXMLWriter() {
    if (File)
        File->releaseRef();
}

// File must not be null here. 2500000 characters go out as two writes of 1048576 and one of
// 402848.
void CXMLWriter::writeRaw(const wchar_t* text, size_t count) {
    while (count > 0 && !WriteFailed) {
        const size_t piece = count < MaxCharactersPerWrite ? count : MaxCharactersPerWrite;
        const u32 bytes = static_cast<u32>(piece * sizeof(wchar_t));
        if (File->write(text, bytes) != static_cast<s32>(bytes)) {
            // Later writes would leave a hole in the file; stop here.
            WriteFailed = true;
            core::log(ELL_ERROR, L"Could not write XML file: %ls", File->getFileName().c_str());
        }
        text += piece;
        count -= piece;
    }
}

void CXMLWriter::writeRaw(const wchar_t* text) { writeRaw(text, std::wcslen(text)); }

void CXMLWriter::writeIndentation(s32 count) {
    for (s32 i = 0; i < count; ++i)
        writeRaw(L"\t", 1);
}

// Must come before any other output, as a byte order mark counts only at the start of the file.
void CXMLWriter::writeXMLHeader() {
    if (!File)
        return;
    const wchar_t mark = static_cast<wchar_t>(ByteOrderMark);
    writeRaw(&mark, 1);
    writeRaw(HeaderText);
    writeLineBreak();
    TextWritten = false;
}

void CXMLWriter::openTag(const wchar_t* name) {
    writeIndentation(Level);
    writeRaw(L"<", 1);
    writeRaw(name);
}

void CXMLWriter::closeOpenedTag(bool empty) {
    if (empty) {
        writeRaw(L" />");
    } else {
        writeRaw(L">", 1);
        ++Level;
    }
    // Attribute values went through writeText, which set this flag; left set, it would keep the
    // element's closing tag from being indented.
    TextWritten = false;
}

void CXMLWriter::writeElement(const wchar_t* name,
                              bool empty,
                              const wchar_t* attr1Name,
                              const wchar_t* attr1Value,
                              const wchar_t* attr2Name,
                              const wchar_t* attr2Value,
                              const wchar_t* attr3Name,
                              const wchar_t* attr3Value,
                              const wchar_t* attr4Name,
                              const wchar_t* attr4Value,
                              const wchar_t* attr5Name,
                              const wchar_t* attr5Value) {
    if (!File || !name)
        return;
    openTag(name);
    writeAttribute(attr1Name, attr1Value);
    writeAttribute(attr2Name, attr2Value);
    writeAttribute(attr3Name, attr3Value);
    writeAttribute(attr4Name, attr4Value);
    writeAttribute(attr5Name, attr5Value);
    closeOpenedTag(empty);
}

void CXMLWriter::writeElement(const wchar_t* name,
                              bool empty,
                              const core::array<core::stringw>& names,
                              const core::array<core::stringw>& values) {
    if (!File || !name)
        return;
    openTag(name);
    // Names or values without a partner are ignored: three names and two values give two
    // attributes.
    const u32 count = names.size() < values.size() ? names.size() : values.size();
    for (u32 i = 0; i < count; ++i)
        writeAttribute(names[i].c_str(), values[i].c_str());
    closeOpenedTag(empty);
}

void CXMLWriter::writeAttribute(const wchar_t* name, const wchar_t* value) {
    // A nameless pair would make the tag unreadable.
    if (!name || !*name || !value)
        return;
    writeRaw(L" ", 1);
    writeRaw(name);
    writeRaw(L"=\"");
    writeText(value);
    writeRaw(L"\"", 1);
}

void CXMLWriter::writeComment(const wchar_t* comment) {
    if (!File || !comment)
        return;
    writeRaw(L"<!--");
    writeText(comment);
    writeRaw(L"-->");
}

void CXMLWriter::writeClosingTag(const wchar_t* name) {
    if (!File || !name)
        return;
    // Lowered first, so the closing tag lines up with its opening one: a child of the root is
    // opened at level 1, raises it to 2 and is closed at 1 again. After text no tabs are written,
    // since they would become part of that text.
    --Level;
    if (Level >= 1 && !TextWritten)
        writeIndentation(Level);
    writeRaw(L"</");
    writeRaw(name);
    writeRaw(L">", 1);
    TextWritten = false;
}

void CXMLWriter::writeText(const wchar_t* text) {
    if (!File || !text)
        return;
    const wchar_t* run = text;
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t* entity = entityFor(*p);
        if (entity) {
            // Flushes the plain characters before the escaped one: "a<b" goes out as "a", "&lt;"
            // and, after the loop, "b".
            writeRaw(run, static_cast<size_t>(p - run));
            writeRaw(entity);
            run = p + 1;
        }
    }
    writeRaw(run);
    TextWritten = true;
}

void CXMLWriter::writeLineBreak() {
    if (!File)
        return;
    // Bypasses writeText, which would turn the character into "&#xD;".
    writeRaw(L"\r", 1);
}

} // namespace qen
