#pragma once

#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/XMLTextDecoder.h"

namespace qen {

// The engine's XML reader. It reads the whole file at construction, converts
// it to UTF-32 (the text costs four bytes per character) and keeps no file
// reference; each read() then parses one node in place. Every scan stops at
// the end of the text, so truncated or hostile input yields odd nodes but
// never a read outside the text.
class CXMLReader : public IXMLReader {
public:
    // Largest file taken; bigger ones leave the reader without text.
    static constexpr s64 MaxFileSize = 256 * 1024 * 1024;

    // A null, empty or unreadable file gives a reader without text.
    explicit CXMLReader(IReadFile* file);

    bool read() override;

    bool isEmptyElement() const override { return IsEmptyElement; }
    EXML_NODE_TYPE getNodeType() const override { return NodeType; }
    const core::stringw& getNodeName() const override { return NodeName; }
    const core::stringw& getNodeData() const override { return NodeName; }

    u32 getAttributeCount() const override { return Attributes.size(); }
    const core::array<SXMLAttribute>& getAttributes() const override { return Attributes; }
    const core::stringw& getAttributeName(s32 index) const override;
    const core::stringw& getAttributeValue(s32 index) const override;
    const core::stringw& getAttributeValue(const wchar_t* name) const override;

    s32 getAttributeValueAsInt(const wchar_t* name, s32 defaultValue = 0) const override;
    s32 getAttributeValueAsInt(s32 index, s32 defaultValue = 0) const override;
    s64 getAttributeValueAsInt64(const wchar_t* name, s32 defaultValue = 0) const override;
    s64 getAttributeValueAsInt64(s32 index, s32 defaultValue = 0) const override;
    f32 getAttributeValueAsFloat(const wchar_t* name, f32 defaultValue = 0.f) const override;
    f32 getAttributeValueAsFloat(s32 index, f32 defaultValue = 0.f) const override;

    const core::array<core::stringw>& getSpecialCharacters() const override;
    void addSpecialCharacter(const core::stringw& entry) override;

    // How the file's bytes were taken (for diagnostics and tests).
    core::EXML_TEXT_ENCODING getEncoding() const { return Text.encoding; }

private:
    void load(IReadFile* file);

    void parseNode();
    // Offers [start, end) as a text node; false when it is too short to count.
    bool setText(const wchar_t* start, const wchar_t* end);
    void parseCDATA();
    // A comment, or another node that opens with "<!" (a document type).
    void parseComment();
    // The ">" of the first "-->" of the comment whose "!" is at `bang`, or End.
    const wchar_t* findCommentClose(const wchar_t* bang) const;
    // The ">" that closes the "<!" node whose "!" is at `bang`, counting the
    // brackets nested inside, or End.
    const wchar_t* findBracketedClose(const wchar_t* bang) const;
    void parseUnknown();
    void parseClosingTag();
    void parseElement();
    // Reads one attribute from P; false when the text ends inside it.
    bool parseAttribute();
    void clearAttributes();
    // A new last attribute, reusing a spare one's string blocks.
    SXMLAttribute& addAttribute();

    // `out` = [start, end) with the table's entities replaced.
    void replaceEntities(const wchar_t* start, const wchar_t* end, core::stringw& out);
    const SXMLAttribute* findAttribute(const wchar_t* name) const;
    const SXMLAttribute* attributeAt(s32 index) const;

    // Position of the first `c` in [from, End), or End.
    const wchar_t* find(const wchar_t* from, wchar_t c) const;

    core::SXMLText Text;
    const wchar_t* P = nullptr;
    const wchar_t* End = nullptr;

    EXML_NODE_TYPE NodeType = EXNT_NONE;
    core::stringw NodeName;
    bool IsEmptyElement = false;
    core::array<SXMLAttribute> Attributes;
    // Attributes of earlier elements kept for their string blocks, so that
    // reading many elements does not allocate for every attribute.
    core::array<SXMLAttribute> SpareAttributes;
    // Room for entity replacement; the result is never longer than its source.
    core::array<wchar_t> Scratch;
};

} // namespace qen
