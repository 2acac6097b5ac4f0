#pragma once

#include "core/containers/String.h"
#include "scene/BaseNode.h"

namespace qen {

// Shows a localised text in a bitmap font: the raw text, with %KEY%
// references, is expanded through the dictionary into the displayed text,
// which is laid out in lines of glyph quads.
class TextNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(TextNode, BaseNode, 2, L"TextNode", QEN_PROPERTY("Text", setTextFromValue, getText))
    QEN_NODE_CLONE(TextNode)

public:
    explicit TextNode(const SContentKey& key = SContentKey(),
                      BaseNode* parent = nullptr,
                      SceneManager* manager = nullptr);

    // Nothing when the text equals the raw text; otherwise keeps it as the
    // raw text and its dictionary expansion as the displayed text.
    void setText(const core::stringw& text);
    // The raw text, as set.
    const core::stringw& getText() const { return Text; }
    // The raw text with the dictionary's references expanded.
    const core::stringw& getDisplayedText() const { return DisplayedText; }

private:
    // The "Text" row's setter: the wide text of any value.
    void setTextFromValue(const IPropertyData* value);

    core::stringw Text;
    core::stringw DisplayedText;
};

} // namespace qen
