#pragma once

#include "core/containers/String.h"
#include "core/xml/IXMLReader.h"

namespace qen {

// The name of the end tag that closes the animator element the reader stands
// on: the given name, or the element's own when none is given.
inline core::stringw animatorEndTagName(IXMLReader* reader, const core::stringw& elementName) {
    return elementName.empty() && reader ? reader->getNodeName() : elementName;
}

// Walks the content of the animator element the reader stands on (named
// `elementName`) up to that element's own end tag, calling `onChild` for
// each direct child element, which may read the child's attributes. When it
// answers true it has also read the child's content up to and including the
// child's end tag; when it answers false whatever the child holds is passed
// over here. Nothing is read past an empty animator element.
template <typename OnChild>
void walkAnimatorElement(IXMLReader* reader, const core::stringw& elementName, OnChild onChild) {
    if (!reader || reader->isEmptyElement())
        return;
    // Depth inside children that are passed over.
    u32 skipped = 0;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT) {
            if (skipped > 0) {
                if (!reader->isEmptyElement())
                    ++skipped;
            } else if (!onChild(reader) && !reader->isEmptyElement()) {
                skipped = 1;
            }
        } else if (type == EXNT_ELEMENT_END) {
            if (skipped > 0)
                --skipped;
            else if (reader->getNodeName() == elementName)
                return;
        }
    }
}

} // namespace qen
