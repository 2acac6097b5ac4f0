#pragma once

#include "core/containers/String.h"
#include "core/refptr.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/ControlNode.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

// The plain push button: a control carrying a caption (raw, with dictionary
// keys) and a picture (an atlas frame) that it shows through the "Text" and
// "Image" parts of its template. Clicking, focus and visual states are the
// control's. Caption and picture belong to the button (the frame with one
// reference) and survive template changes; the parts are bound (one
// reference each) each time the template is applied and released when it
// is applied again.
class ButtonNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(ButtonNode,
                         ControlNode,
                         10,
                         L"ButtonNode",
                         QEN_PROPERTY("Text", setTextValue, getText),
                         QEN_PROPERTY("Image", setImage, getImage))
    QEN_NODE_CLONE(ButtonNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    explicit ButtonNode(const SContentKey& key = SContentKey(),
                        BaseNode* parent = nullptr,
                        SceneManager* manager = nullptr);
    ~ButtonNode() override;

    // The control's template, then the parts of the new one are bound and
    // shown the caption. Only with a scene manager.
    void applyTemplate() override;
    // The template root hears it; then the caption is given to the text
    // part again. Not handled.
    bool onLocaleChanged(CEventNodeLocaleChanged* event) override;

    // Stores the caption and hands it to the bound text part.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return Text; }

    // Keeps the frame (null for none) and hands it to the bound image part,
    // also when it is the frame held already. Without a frame the part keeps
    // the face its template gave it.
    void setImage(AtlasTextureResource* image);
    AtlasTextureResource* getImage() const { return Image.get(); }

    // The bound parts showing the caption and the picture; null while none
    // is bound.
    TextNode* getTextPart() const { return textPart.get(); }
    SpriteNode* getImagePart() const { return imagePart.get(); }

private:
    // The "Text" row's setter: the wide text of any value.
    void setTextValue(const IPropertyData* value);

    core::stringw Text;
    core::refptr<AtlasTextureResource> Image;
    core::refptr<TextNode> textPart;
    core::refptr<SpriteNode> imagePart;
};

} // namespace qen
