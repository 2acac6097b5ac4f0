#pragma once

#include "core/containers/String.h"
#include "core/refptr.h"
#include "nodes/TextNode.h"
#include "scene/ControlNode.h"

namespace qen {

// The text input field: while it holds the focus it edits its text from
// the keyboard (characters filtered by an input mask, up to a maximum
// length, Backspace, Delete, Enter, Home, End and the arrows) and moves its
// caret to a mouse click; each change tells the parent (EET_CONTROL_VALUE_CHANGED).
//
// Its template holds the "Text" part, a text node, which lays the text out
// and offers the caret operations (IEditableText), and under it a "Cursor"
// node of any class that shows the caret while the field is focused. The
// field keeps the caret as a line and a column of that layout. Both parts
// are held (one reference each) from one template application to the next.
class EditNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(EditNode,
                         ControlNode,
                         13,
                         L"EditNode",
                         QEN_PROPERTY("Text", setTextValue, getText),
                         QEN_PROPERTY_FIELD("MaxTextLength", MaxTextLength),
                         QEN_PROPERTY("InputMask", setInputMaskValue, getInputMask))
    QEN_NODE_CLONE(EditNode)

public:
    // MaxTextLength for a text of any length.
    static constexpr s32 kNoLengthLimit = -1;
    // Keys are swallowed for this long after the text was set, so that the
    // key that led to it is not typed into it.
    static constexpr u32 kDefaultKeyDelayMs = 100;

    // The classes an input mask selects; a mask of none allows everything.
    enum E_INPUT_MASK_FLAG : s32 {
        EIM_DIGITS = 1,       // "0"
        EIM_LETTERS = 2,      // "A"
        EIM_BLANKS = 4,       // "S": space and tab
        EIM_LINE_BREAKS = 16, // "R": characters 10 and 13
        EIM_TAB = 32,         // "T"
        EIM_EVERYTHING = -1,  // the empty mask
    };

    using ControlNode::ControlNode;
    ~EditNode() override;

    // The control's focus; the cursor part shows exactly while focused.
    void setFocused(bool focus) override;
    // The control's template, then the parts are bound anew and given the
    // text. Only with a scene manager.
    void applyTemplate() override;
    // The control's press and focus; a taken button down also puts the
    // caret at the character under the mouse.
    bool onMouseDown(CEventMouseInputLeftDown* event) override;
    bool onKeyDown(CEventKeyInputDown* event) override;
    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // Stores the text and, with a text part, shows it with the caret after
    // its last character and restarts the key delay. Posts nothing.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return Text; }
    // Letters "0", "A", "S", "R", "T" in any case; other characters are
    // ignored.
    void setInputMask(const core::stringc& mask);
    const core::stringc& getInputMask() const { return InputMask; }
    s32 getMaskFlags() const { return maskFlags; }
    bool isCharAllowed(u32 character) const;
    void setMaxTextLength(s32 length) { MaxTextLength = length; }
    s32 getMaxTextLength() const { return MaxTextLength; }
    void setKeyDelay(u32 ms) { keyDelay = ms; }
    u32 getKeyDelay() const { return keyDelay; }
    // False while the key delay after the last setText runs; it runs on the
    // real clock, so a faster game clock does not shorten it.
    bool takesKeys() const;

    s32 getCaretLine() const { return caretLine; }
    s32 getCaretColumn() const { return caretColumn; }
    // Moves the cursor part to the caret, in the text part's space.
    void placeCaret();

    TextNode* getTextPart() const { return textPart.get(); }
    BaseNode* getCursorPart() const { return cursorPart.get(); }

private:
    // The rows' setters: the wide text and the text of any value.
    void setTextValue(const IPropertyData* value);
    void setInputMaskValue(const IPropertyData* value);

    // The keys that edit the text; true when the text changed.
    bool removeBeforeCaret();
    bool removeAfterCaret();
    bool insertAtCaret(wchar_t character);
    bool isFull() const;
    // The keys that move the caret; false for a key this field leaves to
    // focus navigation.
    bool moveCaret(u32 keyCode);
    // The column after the line's last character; -1 for an empty line.
    s32 lineEnd(s32 line) const;
    // Keeps the caret inside the laid-out text.
    void clampCaret();
    // Puts the caret after `count` characters of the layout (line breaks
    // not counted), at the end of a line rather than the start of the next.
    void setCaretAfter(u32 count);
    // Characters of the layout before the caret.
    u32 charactersBeforeCaret() const;
    u32 layoutLength() const;
    // Copies the text back from the part and tells the parent, when it
    // changed.
    bool takeEditedText();
    void showCursor();

    core::refptr<TextNode> textPart;
    core::refptr<BaseNode> cursorPart;
    s32 caretLine = 0;
    s32 caretColumn = -1;
    u32 textSetTime = 0;
    core::stringw Text;
    s32 MaxTextLength = kNoLengthLimit;
    core::stringc InputMask;
    s32 maskFlags = EIM_EVERYTHING;
    u32 keyDelay = kDefaultKeyDelayMs;
};

} // namespace qen
