/*
 * Gives the record readers a bounded walk over the inside of an element and short ways to read
 * attributes of the current one. The walk and its caller move the same reader, so a nested walk
 * also advances the outer one. The attribute functions never move the reader, and the value forms
 * are the attribute forms applied to "Value".
 */
#include "game/app/GConfigXml.h"

#include "core/Log.h"
#include "game/app/GConfigText.h"

namespace qen {

namespace {

const wchar_t* const ValueAttribute = L"Value";

} // namespace

// An element that closes itself has no end tag to wait for, so the walk starts finished. The name
// is kept as a pointer and must stay valid for the whole walk.
GElementWalk::GElementWalk(IXMLReader& reader, const wchar_t* elementName)
    : Reader(reader), ElementName(elementName),
      Finished(reader.getNodeType() == EXNT_ELEMENT && reader.isEmptyElement()) {}

bool GElementWalk::next() {
    if (Finished)
        return false;
    // Depth is not counted: the first end tag of this name ends the walk. Once finished, further
    // calls leave the reader where it is.
    if (!Reader.read() || (Reader.getNodeType() == EXNT_ELEMENT_END && Reader.getNodeName() == ElementName)) {
        Finished = true;
        return false;
    }
    return true;
}

bool GElementWalk::isElement() const { return Reader.getNodeType() == EXNT_ELEMENT; }

bool GElementWalk::isElement(const wchar_t* name) const { return isElement() && Reader.getNodeName() == name; }

void skipElement(IXMLReader& reader) {
    // Copied because the reader replaces its node name while the walk still compares against it.
    const core::stringw name = reader.getNodeName();
    GElementWalk walk(reader, name.c_str());
    while (walk.next()) {
    }
}

// The result points into the reader's attributes, so use it before the reader moves on. The first
// attribute of the name wins.
const core::stringw* findAttribute(const IXMLReader& reader, const wchar_t* name) {
    for (const SXMLAttribute& attribute : reader.getAttributes()) {
        if (attribute.Name == name)
            return &attribute.Value;
    }
    return nullptr;
}

s32 attributeInt(const IXMLReader& reader, const wchar_t* name) { return reader.getAttributeValueAsInt(name, 0); }

const core::stringw& attributeText(const IXMLReader& reader, const wchar_t* name) {
    return reader.getAttributeValue(name);
}

SNameId attributeNameId(const IXMLReader& reader, const wchar_t* name) {
    return nameIdOf(reader.getAttributeValue(name));
}

core::stringc attributeNarrow(const IXMLReader& reader, const wchar_t* name) {
    return core::stringc(reader.getAttributeValue(name));
}

bool attributeIs(const IXMLReader& reader, const wchar_t* name, const wchar_t* text) {
    return reader.getAttributeValue(name) == text;
}

s32 valueInt(const IXMLReader& reader) { return attributeInt(reader, ValueAttribute); }

f32 valueFloat(const IXMLReader& reader) { return reader.getAttributeValueAsFloat(ValueAttribute, 0.f); }

const core::stringw& valueText(const IXMLReader& reader) { return attributeText(reader, ValueAttribute); }

SNameId valueNameId(const IXMLReader& reader) { return attributeNameId(reader, ValueAttribute); }

core::stringc valueNarrow(const IXMLReader& reader) { return attributeNarrow(reader, ValueAttribute); }

bool valueIs(const IXMLReader& reader, const wchar_t* text) { return attributeIs(reader, ValueAttribute, text); }

void logUnknownType(const c8* what, const core::stringw& type) {
    core::log(ELL_WARNING, "%s of unknown type \"%s\" skipped", what, core::stringc(type).c_str());
}

} // namespace qen
