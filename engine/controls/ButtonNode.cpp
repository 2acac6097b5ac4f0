#include "controls/ButtonNode.h"

#include "core/properties/CPropertyData.h"
#include "scene/MessageBoxNode.h"

namespace qen {

// Message boxes know their buttons by this id.
static_assert(ButtonNode::StaticTypeId == MessageBoxNode::kButtonNodeTypeId, "button type id");

ButtonNode::ButtonNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {
    setText(core::stringw());
}

ButtonNode::~ButtonNode() = default;

void ButtonNode::setText(const core::stringw& text) {
    Text = text;
    // The text part is a text node of the content-node library above this
    // one; its "Text" property is its setText.
    if (textPart)
        textPart->setPropertyByName("Text", core::refptr<IPropertyData>(new CPropertyDataStringW(Text)));
}

void ButtonNode::bindTextPart(BaseNode* part) {
    if (part)
        part->grab();
    textPart = core::refptr<BaseNode>(part);
    setText(Text);
}

} // namespace qen
