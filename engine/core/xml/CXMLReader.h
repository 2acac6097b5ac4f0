#pragma once

#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/XMLTextDecoder.h"

namespace qen {

// The engine's XML reader. It reads the whole file at construction, converts
// it to UTF-32 (the text costs four bytes per character) and keeps no file
// reference; each read() then parses one node in place. Every scan stops at
// the end of the text, so truncated or hostile input yields odd nodes but
// never a read outside the text. The text holds no zero before its end (the
// conversion stops at the first), so names and values are copied by their
// measured length without a second scan.
class CXMLReader : public IXMLReader {
public:
    // Largest file taken; bigger ones leave the reader without text.
    static constexpr s64 MaxFileSize = 256 * 1024 * 1024;

    // A null, empty or unreadable file gives a reader without text.
    explicit CXMLReader(IReadFile* file);
    CXMLReader(const CXMLReader&) = delete;
    CXMLReader& operator=(const CXMLReader&) = delete;

    bool read() override;

    bool isEmptyElement() const override { return IsEmptyElement; }
    EXML_NODE_TYPE getNodeType() const override { return NodeType; }
    const core::stringw& getNodeName() const override { return NodeName; }
    const core::stringw& getNodeData() const override { return NodeName; }

    u32 getAttributeCount() const override { return CurrentAttributes->size(); }
    const core::array<SXMLAttribute>& getAttributes() const override { return *CurrentAttributes; }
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
    // Offers [start, end) as a text node, `entity` its first "&" or null;
    // false when it is too short to count.
    bool setText(const wchar_t* start, const wchar_t* entity, const wchar_t* end);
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
    // Reads attribute number `count` from P and counts it; false when the
    // text ends inside it.
    bool parseAttribute(u32& count);
    // Attribute slot `index` of the element being read: the last element's
    // attribute there, whose strings keep their blocks, or a spare one.
    SXMLAttribute& attributeSlot(u32 index);
    // The element's attributes are the first `count` slots; the rest go to
    // the spares.
    void keepAttributes(u32 count);

    // `out` = [start, end) with the table's entities replaced; `firstEntity`
    // is the first "&" in it, or null when there is none.
    void replaceEntities(const wchar_t* start, const wchar_t* firstEntity, const wchar_t* end, core::stringw& out);
    const SXMLAttribute* findAttribute(const wchar_t* name) const;
    const SXMLAttribute* attributeAt(s32 index) const;

    // Position of the first `c` in [from, End), or End.
    const wchar_t* find(const wchar_t* from, wchar_t c) const;
    // The same, noting the first "&" before it in `entity` (null for none):
    // values and texts are scanned once for their end and their entities.
    const wchar_t* findNoting(const wchar_t* from, wchar_t c, const wchar_t*& entity) const;

    core::SXMLText Text;
    const wchar_t* P = nullptr;
    const wchar_t* End = nullptr;

    EXML_NODE_TYPE NodeType = EXNT_NONE;
    core::stringw NodeName;
    bool IsEmptyElement = false;
    // The attributes of the last element. They stay in place while later
    // elements are read, which overwrite them, so that reading many elements
    // neither allocates nor moves strings for every attribute; a closing tag
    // shows the empty list instead. Slots beyond an element's count wait
    // among the spares, with their string blocks.
    core::array<SXMLAttribute> Attributes;
    core::array<SXMLAttribute> SpareAttributes;
    const core::array<SXMLAttribute> NoAttributes;
    const core::array<SXMLAttribute>* CurrentAttributes = &Attributes;
    // Room for entity replacement; the result is never longer than its source.
    core::array<wchar_t> Scratch;
};

} // namespace qen
