#pragma once

#include "core/Types.h"

namespace qen {

class CDictionary;

// The grouping character of the game's amounts (',' until a dictionary
// says otherwise; 0 prints amounts without grouping), handed to
// core::formatThousands.
extern wchar_t thousandsDelimiter;

// The delimiter a dictionary names through "%ThousandsDelimiter%": ',' when
// it has no such text, 0 for an empty text, else the text's first
// character with a line feed or carriage return read as a blank.
wchar_t delimiterFromDictionary(CDictionary& dictionary);

} // namespace qen
