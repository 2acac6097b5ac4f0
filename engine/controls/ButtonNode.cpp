#include "controls/ButtonNode.h"

#include "core/properties/CPropertyData.h"

namespace qen {

ButtonNode::ButtonNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {
    setText(core::stringw());
}

ButtonNode::~ButtonNode() = default;

void ButtonNode::setText(const core::stringw& text) {
    Text = text;
    if (textPart)
        textPart->setText(Text);
}

void ButtonNode::setTextValue(const IPropertyData* value) { setText(propertyValueToStringW(value)); }

void ButtonNode::setImage(AtlasTextureResource* image) {
    if (image != Image.get())
        Image.share(image);
    // A button without an image of its own shows its template's face.
    if (imagePart && Image)
        imagePart->setAtlasTexture(Image.get());
}

void ButtonNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    // The old parts go with the template they belonged to.
    textPart = findTemplatePart<TextNode>(QEN_NAME_ID("Text"));
    imagePart = findTemplatePart<SpriteNode>(QEN_NAME_ID("Image"));
    setText(Text);
    setImage(Image.get());
}

bool ButtonNode::onLocaleChanged(CEventNodeLocaleChanged* event) {
    if (!ControlNode::onLocaleChanged(event) && textPart)
        textPart->setText(Text);
    return false;
}

} // namespace qen
