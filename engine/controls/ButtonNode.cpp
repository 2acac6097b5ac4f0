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
    showPartText(textPart.get(), Text);
}

void ButtonNode::setTextValue(const IPropertyData* value) { setText(propertyValueToStringW(value)); }

void ButtonNode::setImage(AtlasTextureResource* image) {
    if (image != Image.get())
        Image.share(image);
    // The image part is a sprite of the content-node library above this
    // one; its "AtlasTexture" row is its setAtlasTexture.
    if (imagePart)
        imagePart->setPropertyByName("AtlasTexture", PropertyValueTraits<AtlasTextureResource*>::make(Image.get()));
}

void ButtonNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    // The old parts go with the template they belonged to.
    textPart = findTemplatePart(QEN_NAME_ID("Text"), kTextNodeTypeId);
    imagePart = findTemplatePart(QEN_NAME_ID("Image"), kSpriteNodeTypeId);
    setText(Text);
    setImage(Image.get());
}

bool ButtonNode::onLocaleChanged(CEventNodeLocaleChanged* event) {
    if (!ControlNode::onLocaleChanged(event))
        showPartText(textPart.get(), Text);
    return false;
}

} // namespace qen
