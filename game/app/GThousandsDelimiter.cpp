/*
 * Holds the current grouping character and picks one from a dictionary; storing the pick is left
 * to the caller.
 */
#include "game/app/GThousandsDelimiter.h"

#include "content/CDictionary.h"

namespace qen {

wchar_t thousandsDelimiter = L',';

wchar_t delimiterFromDictionary(CDictionary& dictionary) {
    const core::stringw key(L"%ThousandsDelimiter%");
    const core::stringw text = dictionary.expand(key);
    // Getting the key back unchanged counts as no entry.
    if (text == key)
        return L',';
    if (text.empty())
        return 0;
    const wchar_t first = text[0];
    return first == L'\n' || first == L'\r' ? L' ' : first;
}

} // namespace qen
