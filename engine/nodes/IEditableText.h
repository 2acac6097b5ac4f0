#pragma once

#include "core/Types.h"
#include "core/containers/String.h"
#include "core/math/Rect.h"
#include "core/math/Vector2d.h"

namespace qen {

// What an edit field needs of its "Text" part: the text, its layout in
// lines and the caret operations, which the text node implements.
//
// Positions are a line of the laid-out text and a column in it: column -1
// stands before the line's first character, column c >= 0 after character
// c. Lines hold no line-break characters. Coordinates are the text node's
// own pixels.
class IEditableText {
public:
    virtual ~IEditableText() = default;

    // The raw text (with dictionary keys, as set); setting it lays it out.
    virtual void setText(const core::stringw& text) = 0;
    virtual const core::stringw& getText() const = 0;

    // The laid-out lines: at least one, possibly empty.
    virtual u32 getLineCount() const = 0;
    virtual u32 getLineLength(u32 line) const = 0;

    // Inserts the character at (line, column), that is before the
    // character of that index in the line (at the end of the text it is
    // appended; past the end nothing happens), and lays out again.
    virtual void insertCharacter(wchar_t character, s32 line, s32 column) = 0;
    // Removes the character at (line, column): column -1 is the character
    // before the line (its line break, or the last character of a wrapped
    // line before); at or past the end nothing happens. Lays out again.
    virtual void deleteCharacter(s32 line, s32 column) = 0;

    // The rectangle of the character at (line, column).
    virtual core::rectf getCaretPosition(s32 line, s32 column) const = 0;
    virtual f32 getLineTop(s32 line) const = 0;
    virtual f32 getLineLeft(s32 line) const = 0;
    // The character under the point: its index in the text, or -1 when the
    // text cannot tell (no font); sets line and column for the caret before
    // that character, and leaves them alone with -1.
    virtual s32 hitTestCharacter(const core::vector2df& point, s32& line, s32& column) const = 0;
};

} // namespace qen
