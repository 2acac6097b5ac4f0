#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"

namespace qen {

// What the node a reader stands on is.
enum EXML_NODE_TYPE : s32 {
    EXNT_NONE = 0,        // before the first node
    EXNT_ELEMENT = 1,     // an opening tag, possibly self-closing
    EXNT_ELEMENT_END = 2, // a closing tag
    EXNT_TEXT = 3,
    EXNT_COMMENT = 4,
    EXNT_CDATA = 5,
    EXNT_UNKNOWN = 6, // a tag beginning with "<?"
};

// One attribute of an element, its value with entities replaced.
struct SXMLAttribute {
    core::stringw Name;
    core::stringw Value;
};

// A forward-only pull reader over one XML text held in memory as UTF-32. Each
// read() steps to the next node; there is no tree and no validation, so
// callers walk the nodes and compare names. Malformed input gives odd nodes,
// never a failure. Handed out with one reference for the caller.
class IXMLReader : public virtual CRefCounted {
public:
    // Steps to the next node; false when there is no text or it is used up.
    virtual bool read() = 0;

    // The current element closes itself ("<a/>").
    virtual bool isEmptyElement() const = 0;
    virtual EXML_NODE_TYPE getNodeType() const = 0;
    // Element or closing tag name, text, comment text or CDATA content.
    virtual const core::stringw& getNodeName() const = 0;
    // The same string as getNodeName().
    virtual const core::stringw& getNodeData() const = 0;

    // Attributes of the last element read, in document order. Text, comment,
    // CDATA and unknown nodes leave them in place.
    virtual u32 getAttributeCount() const = 0;
    virtual const core::array<SXMLAttribute>& getAttributes() const = 0;
    // The empty string for an index outside the attributes.
    virtual const core::stringw& getAttributeName(s32 index) const = 0;
    virtual const core::stringw& getAttributeValue(s32 index) const = 0;
    // The value of the first attribute of exactly that name; the empty string
    // when it is absent or the name is null or empty.
    virtual const core::stringw& getAttributeValue(const wchar_t* name) const = 0;

    // Numbers from attribute values: the default only when the attribute is
    // absent. A present value is read as far as it is a number: an optional
    // sign and digits, stopping at the first other character, so a value
    // without digits gives 0. 32-bit values saturate at +-2147483647.
    virtual s32 getAttributeValueAsInt(const wchar_t* name, s32 defaultValue = 0) const = 0;
    virtual s32 getAttributeValueAsInt(s32 index, s32 defaultValue = 0) const = 0;
    // 64-bit values saturate at +-9223372036854775807.
    virtual s64 getAttributeValueAsInt64(const wchar_t* name, s32 defaultValue = 0) const = 0;
    virtual s64 getAttributeValueAsInt64(s32 index, s32 defaultValue = 0) const = 0;
    virtual f32 getAttributeValueAsFloat(const wchar_t* name, f32 defaultValue = 0.f) const = 0;
    virtual f32 getAttributeValueAsFloat(s32 index, f32 defaultValue = 0.f) const = 0;

    // The entity table every reader of the process shares. Each entry is the
    // replacement character followed by the entity name and ";" ("&amp;"
    // stands for "&" + "amp;").
    virtual const core::array<core::stringw>& getSpecialCharacters() const = 0;
    // Adds an entry in that form for every reader; entries without a name
    // (shorter than two characters) are refused.
    virtual void addSpecialCharacter(const core::stringw& entry) = 0;
};

} // namespace qen
