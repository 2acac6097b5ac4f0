#pragma once

#include "content/IContent.h"

namespace qen {

// The content handed out (with its one reference for the caller) as a T:
// a content of another class is released and null returned, so the caller
// holds exactly one reference or nothing.
template <class T>
T* takeContentAs(IContent* content) {
    T* typed = dynamic_cast<T*>(content);
    if (!typed && content)
        content->releaseRef();
    return typed;
}

} // namespace qen
