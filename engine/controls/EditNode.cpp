/*
 * Lets the user edit a string through a text part that does the layout, with a caret kept as a
 * line and a column. The column is the index of the character to the caret's left, so -1 stands
 * before the first one. Keys change the text part first; the result is then read back into Text,
 * the caret is clamped and the cursor node moved, and a value change is posted if the text
 * differs. Setting the text from code puts the caret at the end and starts a delay during which
 * keys are swallowed.
 */
#include "controls/EditNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "device/CTimer.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace qen {

namespace {

constexpr wchar_t kLineFeed = 10;
constexpr wchar_t kCarriageReturn = 13;
constexpr wchar_t kTab = 9;
// Characters up to this one are classified by the narrow C library tests.
constexpr u32 kLastNarrowCharacter = 127;

} // namespace

EditNode::~EditNode() = default;

// --- Text and mask -------------------------------------------------------------------------

void EditNode::setText(const core::stringw& text) {
    // Text is stored even with no part bound; applyTemplate passes it on later. Neither the mask
    // nor the length limit is applied to text set here.
    Text = text;
    if (!textPart)
        return;
    textPart->setText(Text);
    // After the last character; a text of several lines ends on its last.
    caretLine = static_cast<s32>(textPart->getLineCount()) - 1;
    caretColumn = lineEnd(caretLine);
    clampCaret();
    placeCaret();
    textSetTime = CTimer::getRealTime();
}

void EditNode::setTextValue(const IPropertyData* value) { setText(propertyValueToStringW(value)); }

void EditNode::setInputMask(const core::stringc& mask) {
    InputMask = mask;
    if (mask.empty()) {
        maskFlags = EIM_EVERYTHING;
        return;
    }
    // Each known character adds its group, in either case: "0a" allows digits and letters. Unknown
    // ones add nothing.
    maskFlags = 0;
    for (u32 i = 0; i < mask.size(); ++i) {
        // The cast matters because toupper is undefined for negative char values other than EOF.
        switch (std::toupper(static_cast<unsigned char>(mask[i]))) {
        case '0':
            maskFlags |= EIM_DIGITS;
            break;
        case 'A':
            maskFlags |= EIM_LETTERS;
            break;
        case 'S':
            maskFlags |= EIM_BLANKS;
            break;
        case 'R':
            maskFlags |= EIM_LINE_BREAKS;
            break;
        case 'T':
            maskFlags |= EIM_TAB;
            break;
        default:
            break;
        }
    }
}

void EditNode::setInputMaskValue(const IPropertyData* value) { setInputMask(propertyValueToString(value)); }

// The groups are alternatives: one match is enough. A tab passes with the tab group and also with
// the blanks group, since isblank accepts both space and tab.
bool EditNode::isCharAllowed(u32 character) const {
    if (maskFlags == EIM_EVERYTHING)
        return true;
    if ((maskFlags & EIM_LINE_BREAKS) && (character == kLineFeed || character == kCarriageReturn))
        return true;
    if ((maskFlags & EIM_TAB) && character == kTab)
        return true;
    const bool narrow = character <= kLastNarrowCharacter;
    const int c = static_cast<int>(character);
    const wint_t w = static_cast<wint_t>(character);
    if ((maskFlags & EIM_DIGITS) && (narrow ? std::isdigit(c) : std::iswdigit(w)))
        return true;
    if ((maskFlags & EIM_LETTERS) && (narrow ? std::isalpha(c) : std::iswalpha(w)))
        return true;
    return (maskFlags & EIM_BLANKS) && (narrow ? std::isblank(c) : std::iswblank(w));
}

// --- Template, focus and mouse -------------------------------------------------------------

void EditNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    // Cleared first, so a template without a text part or without a cursor leaves no cursor of the
    // old template bound.
    cursorPart = nullptr;
    textPart = findTemplatePart<TextNode>(QEN_NAME_ID("Text"));
    if (textPart) {
        if (BaseNode* cursor = textPart->findChildByName(QEN_NAME_ID("Cursor"), 1)) {
            cursor->grab();
            cursorPart = core::refptr<BaseNode>(cursor);
        }
    }
    // The new cursor takes its visibility from the current focus, then setText fills the new part
    // and places the caret.
    showCursor();
    setText(Text);
}

void EditNode::setFocused(bool focus) {
    ControlNode::setFocused(focus);
    showCursor();
}

void EditNode::showCursor() {
    if (cursorPart)
        cursorPart->setVisible(isFocused());
}

bool EditNode::onMouseDown(CEventMouseInputLeftDown* event) {
    // The control decides first; if it does not take the press, the caret stays put.
    if (!ControlNode::onMouseDown(event))
        return false;
    if (!textPart)
        return true;
    core::vector2df local;
    // The hit test works in the text part's own coordinates. If the conversion fails, the caret
    // keeps its place but the press still counts as handled.
    if (textPart->absoluteToLocal(core::vector2df(static_cast<f32>(event->x), static_cast<f32>(event->y)), local)) {
        textPart->hitTestCharacter(local, caretLine, caretColumn);
        clampCaret();
        placeCaret();
    }
    return true;
}

// --- Keys ----------------------------------------------------------------------------------------

bool EditNode::takesKeys() const {
    // Also across the wrap of the millisecond clock.
    return CTimer::getRealTime() - textSetTime > keyDelay;
}

bool EditNode::onKeyDown(CEventKeyInputDown* event) {
    if (!textPart)
        return true;
    // Keys within the delay are swallowed, not passed on, and that includes the caret keys.
    if (!takesKeys())
        return true;
    bool changed = false;
    switch (event->keyCode) {
    case ECK_BACKSPACE:
        changed = removeBeforeCaret();
        break;
    case ECK_ENTER:
        // A line break that is not allowed or no longer fits is swallowed here, whereas a refused
        // ordinary character goes on to the control.
        if (isFull() || !isCharAllowed(kLineFeed))
            return true;
        changed = insertAtCaret(kLineFeed);
        break;
    case ECK_DELETE:
        changed = removeAfterCaret();
        break;
    case ECK_END:
    case ECK_HOME:
    case ECK_LEFT:
    case ECK_RIGHT:
    case ECK_UP:
    case ECK_DOWN:
        // Up on the first line and Down on the last go to the control. Left at the very start and
        // Right at the very end do not: moveCaret reports them as done.
        if (!moveCaret(event->keyCode))
            return ControlNode::onKeyDown(event);
        placeCaret();
        return true;
    default:
        if (event->character == 0 || !isCharAllowed(event->character))
            return ControlNode::onKeyDown(event);
        // The character was acceptable and only lacks room, so the key is consumed without an
        // event.
        if (isFull())
            return true;
        changed = insertAtCaret(static_cast<wchar_t>(event->character));
        break;
    }
    // A key that left the text as it was, such as Backspace at the very start, posts nothing.
    if (!changed)
        return true;
    placeCaret();
    postValueChanged();
    return true;
}

bool EditNode::isFull() const {
    // The comparison is "at least" because setText can store more than the limit: with a limit of
    // 5 and 7 characters, typing is refused but deleting still works.
    return MaxTextLength != kNoLengthLimit && static_cast<s32>(Text.size()) >= MaxTextLength;
}

bool EditNode::removeBeforeCaret() {
    if (caretLine == 0 && caretColumn < 0)
        return false;
    if (caretColumn >= 0) {
        // The column names the character to the left, so from column 2 character 2 goes and the
        // caret moves to column 1.
        textPart->deleteCharacter(caretLine, caretColumn);
        --caretColumn;
    } else {
        // The character before the line goes: a line break, which joins
        // this line to the one before, or the last character of a wrapped
        // line. Either way the caret follows the characters before it.
        const u32 before = charactersBeforeCaret();
        // Measured before and after, because the layout may join or rewrap lines. With lines of 3
        // and 2 and the caret at the start of the second, 3 characters precede it: if the total
        // drops from 5 to 4, the caret goes after 2; if it stays 5, after 3. The min calls keep
        // the unsigned subtractions from wrapping.
        const u32 length = layoutLength();
        textPart->deleteCharacter(caretLine, caretColumn);
        const u32 removed = length - std::min(length, layoutLength());
        setCaretAfter(before - std::min(before, removed));
    }
    clampCaret();
    return takeEditedText();
}

bool EditNode::removeAfterCaret() {
    // The character to the right goes, so the caret's own position needs no shift, only the clamp.
    textPart->deleteCharacter(caretLine, caretColumn + 1);
    clampCaret();
    return takeEditedText();
}

bool EditNode::insertAtCaret(wchar_t character) {
    textPart->insertCharacter(character, caretLine, caretColumn + 1);
    if (character == kLineFeed) {
        // After a line break the caret stands before the first character of the new line; after
        // any other character it stands just behind it.
        ++caretLine;
        caretColumn = -1;
    } else {
        ++caretColumn;
    }
    clampCaret();
    return takeEditedText();
}

// Text is what gets saved and copied, so each edit made in the text part must be taken over here.
// The result tells onKeyDown whether anything changed.
bool EditNode::takeEditedText() {
    const core::stringw& edited = textPart->getText();
    if (edited == Text)
        return false;
    Text = edited;
    return true;
}

bool EditNode::moveCaret(u32 keyCode) {
    const s32 lastLine = static_cast<s32>(textPart->getLineCount()) - 1;
    switch (keyCode) {
    case ECK_END:
        caretColumn = lineEnd(caretLine);
        break;
    case ECK_HOME:
        caretColumn = -1;
        break;
    case ECK_LEFT:
        if (--caretColumn < -1) {
            caretColumn = -1;
            if (caretLine > 0) {
                --caretLine;
                caretColumn = lineEnd(caretLine);
            }
        }
        break;
    case ECK_RIGHT:
        // The mirror of Left: past the last character the caret goes before the first of the next
        // line, or stays at the end on the last line.
        if (++caretColumn > lineEnd(caretLine)) {
            caretColumn = lineEnd(caretLine);
            if (caretLine < lastLine) {
                ++caretLine;
                caretColumn = -1;
            }
        }
        break;
    case ECK_UP:
        if (caretLine <= 0)
            return false;
        --caretLine;
        // A shorter line pulls the caret back to its end; the former column is not remembered.
        caretColumn = std::min(caretColumn, lineEnd(caretLine));
        break;
    case ECK_DOWN:
        if (caretLine >= lastLine)
            return false;
        ++caretLine;
        if (caretColumn >= 0)
            caretColumn = std::min(caretColumn, lineEnd(caretLine));
        break;
    default:
        return false;
    }
    clampCaret();
    return true;
}

// --- Caret -----------------------------------------------------------------------------------------

s32 EditNode::lineEnd(s32 line) const {
    if (!textPart || line < 0 || line >= static_cast<s32>(textPart->getLineCount()))
        return -1;
    return static_cast<s32>(textPart->getLineLength(static_cast<u32>(line))) - 1;
}

void EditNode::clampCaret() {
    const s32 lines = textPart ? static_cast<s32>(textPart->getLineCount()) : 0;
    caretLine = std::max(0, std::min(caretLine, lines - 1));
    caretColumn = std::max(-1, std::min(caretColumn, lineEnd(caretLine)));
}

// Counts the characters as laid out in lines, which is the measure charactersBeforeCaret and
// setCaretAfter use too.
u32 EditNode::layoutLength() const {
    u32 count = 0;
    for (u32 line = 0; line < textPart->getLineCount(); ++line)
        count += textPart->getLineLength(line);
    return count;
}

u32 EditNode::charactersBeforeCaret() const {
    u32 count = 0;
    for (s32 line = 0; line < caretLine; ++line)
        count += textPart->getLineLength(static_cast<u32>(line));
    return count + static_cast<u32>(caretColumn + 1);
}

void EditNode::setCaretAfter(u32 count) {
    const u32 lines = textPart->getLineCount();
    for (u32 line = 0; line < lines; ++line) {
        const u32 length = textPart->getLineLength(line);
        if (count <= length || line + 1 == lines) {
            caretLine = static_cast<s32>(line);
            caretColumn = static_cast<s32>(std::min(count, length)) - 1;
            return;
        }
        count -= length;
    }
    caretLine = 0;
    caretColumn = -1;
}

void EditNode::placeCaret() {
    if (!textPart || !cursorPart)
        return;
    f32 x = 0.f;
    // The cursor stands at the right edge of the character before it, at the left edge of the
    // first character when there is none before, or at the line's left on an empty line.
    if (caretColumn >= 0)
        x = textPart->getCaretPosition(caretLine, caretColumn).x2;
    else if (lineEnd(caretLine) >= 0)
        x = textPart->getCaretPosition(caretLine, 0).x1;
    else
        x = textPart->getLineLeft(caretLine);
    cursorPart->setPosition(core::vector3df(x, textPart->getLineTop(caretLine), 0.f));
}

// --- Copying and saving ----------------------------------------------------------------------------

void EditNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    const EditNode* edit = nodeCast<EditNode>(source);
    if (!edit)
        return;
    // This goes through the setter, so a bound text part shows the copied text and the caret moves
    // to its end.
    setText(edit->Text);
    MaxTextLength = edit->MaxTextLength;
    // The setter also recomputes the flags isCharAllowed tests; assigning the string alone would
    // leave the old ones active.
    setInputMask(edit->InputMask);
}

void EditNode::writeProperties(CProperties& out) const {
    ControlNode::writeProperties(out);
    if (!Text.empty())
        out.setStringW("Text", Text);
    if (MaxTextLength != kNoLengthLimit)
        out.setInt("MaxTextLength", MaxTextLength);
    if (!InputMask.empty())
        out.setString("InputMask", InputMask);
}

void EditNode::readProperties(const CProperties& in) {
    ControlNode::readProperties(in);
    // A property that is absent leaves the current value alone, and the text and the mask go
    // through their setters to keep caret and flags in step.
    const core::refptr<IPropertyData> text = in.get("Text");
    if (text)
        setText(propertyValueToStringW(text.get()));
    const core::refptr<IPropertyData> length = in.get("MaxTextLength");
    if (length) {
        const auto* typed = propertyCast<CPropertyDataInt>(length.get());
        MaxTextLength = typed ? typed->value : 0;
    }
    const core::refptr<IPropertyData> mask = in.get("InputMask");
    if (mask)
        setInputMask(propertyValueToString(mask.get()));
}

} // namespace qen
