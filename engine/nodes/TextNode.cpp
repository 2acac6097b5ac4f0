#include "nodes/TextNode.h"

#include "core/properties/IPropertyData.h"
#include "device/CDictionary.h"
#include "device/DeviceServices.h"

namespace qen {

TextNode::TextNode(const SContentKey& key, BaseNode* parent, SceneManager* manager) : BaseNode(key, parent, manager) {}

void TextNode::setText(const core::stringw& text) {
    if (text == Text)
        return;
    Text = text;
    // Without a dictionary (no device services yet) the text shows as is.
    CDictionary* dictionary = getDictionary();
    DisplayedText = dictionary ? dictionary->expand(Text) : Text;
}

void TextNode::setTextFromValue(const IPropertyData* value) { setText(propertyValueToStringW(value)); }

} // namespace qen
