#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/refptr.h"
#include "core/xml/IXMLReader.h"

namespace qen {

// Walks the nodes inside one element of a configuration file with the pull
// reader: from the element's start tag (or from wherever the reader stands,
// for a whole document) up to its end tag or the end of the document.
// Elements the caller does not handle are not skipped, so their children come
// up in the same walk. An element that closes itself ("<Upgrades/>") has no
// inside: the walk ends at once instead of running on to a later end tag of
// the same name.
//
//     GElementWalk walk(reader, L"Upgrades");
//     while (walk.next())
//         if (walk.isElement(L"NextLevelName")) ...
class GElementWalk {
public:
    GElementWalk(IXMLReader& reader, const wchar_t* elementName);

    // Steps to the next node inside the element; false at its end tag, at the
    // end of the document, or at once for a self-closed element.
    bool next();

    // The current node is a start tag (of that name).
    bool isElement() const;
    bool isElement(const wchar_t* name) const;

private:
    IXMLReader& Reader;
    const wchar_t* ElementName;
    bool Finished;
};

// Reads and drops everything up to the end tag of the element the reader
// stands on (nothing when it closes itself).
void skipElement(IXMLReader& reader);

// The attribute of that name of the current element, or null when absent;
// for the settings whose absent and empty values mean different things.
const core::stringw* findAttribute(const IXMLReader& reader, const wchar_t* name);

// Attributes of the current element. An absent integer reads as 0, an
// absent text as empty and an absent name as the empty name id.
s32 attributeInt(const IXMLReader& reader, const wchar_t* name);
const core::stringw& attributeText(const IXMLReader& reader, const wchar_t* name);
SNameId attributeNameId(const IXMLReader& reader, const wchar_t* name);
// The text cut to 8-bit characters.
core::stringc attributeNarrow(const IXMLReader& reader, const wchar_t* name);
// True exactly when the attribute reads `text` (case-sensitive).
bool attributeIs(const IXMLReader& reader, const wchar_t* name, const wchar_t* text);

// The same for the attribute "Value" that single settings carry.
s32 valueInt(const IXMLReader& reader);
f32 valueFloat(const IXMLReader& reader);
const core::stringw& valueText(const IXMLReader& reader);
SNameId valueNameId(const IXMLReader& reader);
core::stringc valueNarrow(const IXMLReader& reader);
bool valueIs(const IXMLReader& reader, const wchar_t* text);

// Logs an element whose Type names no known kind; `what` names the kind of
// element ("Level modifier", "Random event").
void logUnknownType(const c8* what, const core::stringw& type);

// Replaces `items` by the `itemName` elements up to the end tag `listName`
// (the reader stands on its start tag). Each is created by its "Type"
// through T::create, reads itself from the element with T::readXml and is
// appended in document order; a Type T does not know is logged and skipped.
template <typename T>
void readTypedElements(IXMLReader& reader,
                       const wchar_t* listName,
                       const wchar_t* itemName,
                       const c8* what,
                       core::array<core::refptr<T>>& items) {
    items.clear();
    GElementWalk walk(reader, listName);
    while (walk.next()) {
        if (!walk.isElement(itemName))
            continue;
        const core::stringw& type = attributeText(reader, L"Type");
        core::refptr<T> item(T::create(type));
        if (!item) {
            logUnknownType(what, type);
            continue;
        }
        item->readXml(reader);
        items.push_back(item);
    }
}

} // namespace qen
