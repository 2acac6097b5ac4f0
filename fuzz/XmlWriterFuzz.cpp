// The XML writer's output read back: the fuzzer's bytes choose a document
// (elements with attributes, text, comments, line breaks) that is written
// and read again. The elements, their attributes and the text must come back
// as written, whatever characters the values, texts and comments hold.

#include "FuzzSupport.h"

#include "engine/core/properties/PropertyXmlHelpers.h"

#include <string>
#include <vector>

using namespace qen;

namespace {

// Characters of element and attribute names.
const wchar_t* const NameLetters = L"abcXYZ_.:-09";
constexpr u32 MaxNameLength = 8;
constexpr u32 MaxTextLength = 24;
constexpr u32 MaxAttributes = 4;
constexpr size_t MaxDepth = 32;

enum EStep { OPEN, EMPTY, TEXT, COMMENT, CLOSE, LINE_BREAK, STEP_COUNT };

// What a document holds, in the form both sides are compared in: one line
// per element start or end, and the text with its layout taken out (the
// writer's indentation becomes text of the reader).
struct SDocument {
    std::vector<std::wstring> Elements;
    std::wstring Text;

    void addText(const std::wstring& text) {
        for (wchar_t c : text) {
            if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n')
                Text += c;
        }
    }
};

std::wstring startLine(const std::wstring& name,
                       const core::array<core::stringw>& names,
                       const core::array<core::stringw>& values,
                       bool empty) {
    std::wstring line = L"<" + name;
    for (u32 i = 0; i < names.size(); ++i)
        line += L" " + std::wstring(names[i].c_str()) + L"=" + values[i].c_str();
    return line + (empty ? L"/>" : L">");
}

// Writes an element of the fuzzer's choosing; its name.
std::wstring writeElement(fuzz::ByteSource& in, IXMLWriter* writer, SDocument& written, bool empty) {
    const std::wstring name = in.word(NameLetters, MaxNameLength);
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    for (u32 i = in.choice(MaxAttributes + 1); i > 0; --i) {
        names.push_back(core::stringw(in.word(NameLetters, MaxNameLength).c_str()));
        values.push_back(core::stringw(in.text(MaxTextLength).c_str()));
    }
    writer->writeElement(name.c_str(), empty, names, values);
    written.Elements.push_back(startLine(name, names, values, empty));
    return name;
}

SDocument readBack(IXMLReader* reader) {
    SDocument read;
    while (reader->read()) {
        switch (reader->getNodeType()) {
        case EXNT_ELEMENT: {
            core::array<core::stringw> names;
            core::array<core::stringw> values;
            for (const SXMLAttribute& attribute : reader->getAttributes()) {
                names.push_back(attribute.Name);
                values.push_back(attribute.Value);
            }
            read.Elements.push_back(startLine(reader->getNodeName().c_str(), names, values, reader->isEmptyElement()));
            break;
        }
        case EXNT_ELEMENT_END:
            read.Elements.push_back(L"</" + std::wstring(reader->getNodeName().c_str()) + L">");
            break;
        case EXNT_TEXT:
            read.addText(reader->getNodeName().c_str());
            break;
        default:
            break;
        }
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteSource in(data, size);
    proptest::XmlOutput output;
    IXMLWriter* writer = output.writer();
    SDocument written;
    std::vector<std::wstring> open;

    writer->writeXMLHeader();
    while (!in.empty()) {
        switch (in.choice(STEP_COUNT)) {
        case OPEN:
            if (open.size() < MaxDepth)
                open.push_back(writeElement(in, writer, written, false));
            break;
        case EMPTY:
            writeElement(in, writer, written, true);
            break;
        case TEXT: {
            // Text after the last tag is not read, so text goes inside elements.
            const std::wstring text = in.text(MaxTextLength);
            if (!open.empty()) {
                writer->writeText(text.c_str());
                written.addText(text);
            }
            break;
        }
        case COMMENT:
            writer->writeComment(in.text(MaxTextLength).c_str());
            break;
        case CLOSE:
            if (!open.empty()) {
                writer->writeClosingTag(open.back().c_str());
                written.Elements.push_back(L"</" + open.back() + L">");
                open.pop_back();
            }
            break;
        case LINE_BREAK:
            writer->writeLineBreak();
            break;
        }
    }
    for (; !open.empty(); open.pop_back()) {
        writer->writeClosingTag(open.back().c_str());
        written.Elements.push_back(L"</" + open.back() + L">");
    }
    // The document ends with a tag: text after the last one would make the
    // reader repeat its last node.
    writer->writeElement(L"end", true);
    written.Elements.push_back(L"<end/>");

    proptest::XmlInput input(output.bytes());
    const SDocument read = readBack(input.reader());
    fuzz::require(read.Elements == written.Elements, "elements and attributes read back as written");
    fuzz::require(read.Text == written.Text, "text reads back as written");
    return 0;
}
