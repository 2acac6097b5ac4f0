#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"

namespace qen {

// The number and name texts of the configuration files, read the same way by
// every record.
//
// Number texts are scanned from the start: any character other than '-' and
// the decimal digits is passed over, and a '-' or a digit begins a number
// read by core::parseFloat. So "3000;6000", "3000 6000" and "3000, 6000" all
// hold two numbers, while "3000-6000" holds 3000 and -6000. Integer forms
// truncate each number toward zero (saturating at the s32 limits).

// Two integers, minimum then maximum, e.g. a time or an amount range.
struct SIntRange {
    s32 Min = 0;
    s32 Max = 0;

    bool isZero() const { return Min == 0 && Max == 0; }
    bool operator==(const SIntRange& other) const { return Min == other.Min && Max == other.Max; }
    bool operator!=(const SIntRange& other) const { return !(*this == other); }
};

// Two floats: a float range or a 2D position.
struct SFloatRange {
    f32 Min = 0.f;
    f32 Max = 0.f;
};

// The first two numbers of the text; a number the text lacks is 0.
SIntRange parseIntRange(const core::stringw& text);
SFloatRange parseFloatRange(const core::stringw& text);

// A range that random draws are taken from. Minimum and maximum are put in
// order: a draw between reversed bounds would land outside both, so a
// reversed text is logged (naming `what`, the setting it came from) and its
// bounds swapped. A single number "500" is such a text: it reads as 0..500.
SIntRange parseRandomRange(const core::stringw& text, const c8* what);

// Every number of the text, in order; an empty text gives none.
core::array<s32> parseIntList(const core::stringw& text);

// A ';'-separated list of names: each character cut to 8 bits, each piece
// trimmed of blanks, empty pieces skipped.
core::array<SNameId> parseNameList(const core::stringw& text);

// The name id of a wide text, each character cut to its low 8 bits.
SNameId nameIdOf(const core::stringw& text);

} // namespace qen
