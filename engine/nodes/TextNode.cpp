#include "nodes/TextNode.h"

#include "core/properties/IPropertyData.h"
#include "device/CDictionary.h"
#include "device/DeviceServices.h"
#include "scene/MessageBoxNode.h"

namespace qen {

// Message boxes know their text parts by this id.
static_assert(TextNode::StaticTypeId == MessageBoxNode::kTextNodeTypeId, "text type id");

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
