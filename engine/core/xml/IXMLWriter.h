#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"

namespace qen {

// Writes XML as UTF-32 little-endian text with a byte-order mark. A thin
// formatter: the caller decides structure, order and line breaks; the writer
// indents opening and closing tags with tabs, escapes text and attribute
// values and writes the header. Every operation does nothing without a file.
// Handed out with one reference for the caller.
class IXMLWriter : public virtual CRefCounted {
public:
    // The byte-order mark, "<?xml version="1.0"?>" and a line break.
    virtual void writeXMLHeader() = 0;

    // An opening tag (or a self-closing one when `empty`) indented by the
    // current level. A pair is written only when its name (not empty) and
    // its value are both given.
    virtual void writeElement(const wchar_t* name,
                              bool empty = false,
                              const wchar_t* attr1Name = nullptr,
                              const wchar_t* attr1Value = nullptr,
                              const wchar_t* attr2Name = nullptr,
                              const wchar_t* attr2Value = nullptr,
                              const wchar_t* attr3Name = nullptr,
                              const wchar_t* attr3Value = nullptr,
                              const wchar_t* attr4Name = nullptr,
                              const wchar_t* attr4Value = nullptr,
                              const wchar_t* attr5Name = nullptr,
                              const wchar_t* attr5Value = nullptr) = 0;
    // The same with the pairs taken index by index up to the shorter array.
    virtual void writeElement(const wchar_t* name,
                              bool empty,
                              const core::array<core::stringw>& names,
                              const core::array<core::stringw>& values) = 0;

    // "<!--", the escaped text, "-->".
    virtual void writeComment(const wchar_t* comment) = 0;
    // A closing tag, indented unless text came right before it.
    virtual void writeClosingTag(const wchar_t* name) = 0;
    // The text with & < > " ' CR and LF written as entities.
    virtual void writeText(const wchar_t* text) = 0;
    // A single carriage return.
    virtual void writeLineBreak() = 0;
};

} // namespace qen
