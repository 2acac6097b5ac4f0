#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/refptr.h"
#include "nodes/TextNode.h"
#include "scene/SceneNode.h"

namespace qen {

class ButtonNode;
class CEventControlClicked;
struct SMessageBoxLinks;

// A scene built from a template that shows a title, a body text and a row
// of buttons; clicking a button closes the box, and the button's index
// reaches the scene behind it (EET_SCENE_MESSAGE_BOX_RESULT). Made by the scene manager.
//
// The template's root is expected to hold, as direct children, a text node
// "TitleText", a text node "BodyText" and any number of button nodes named
// "Button"; missing parts are simply not filled. Holds the parts it found,
// one reference each.
class MessageBoxNode : public SceneNode {
    QEN_REFLECTIVE_CLASS(MessageBoxNode, SceneNode, 8, L"MessageBoxNode")
    QEN_NODE_CLONE(MessageBoxNode)

public:
    explicit MessageBoxNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~MessageBoxNode() override;

    // Stores the text and shows it when the part exists.
    void setTitleText(const core::stringw& text);
    void setBodyText(const core::stringw& text);
    // Button i shows text i, or nothing when there are fewer texts.
    void setButtonTexts(const core::array<core::stringw>& texts);
    const core::stringw& getTitleText() const { return TitleText; }
    const core::stringw& getBodyText() const { return BodyText; }
    const core::array<core::stringw>& getButtonTexts() const { return ButtonTexts; }

    // Lets the scene manager make message boxes of this class
    // (scene/MessageBoxLinks.h). Calling it again is harmless.
    static void registerMessageBoxLinks();

    // The index of the button that closed the box; 0 before.
    s32 getResult() const { return Result; }
    u32 getButtonCount() const { return Buttons.size(); }
    ButtonNode* getButton(u32 index) const { return index < Buttons.size() ? Buttons[index] : nullptr; }
    TextNode* getTitlePart() const { return TitlePart.get(); }
    TextNode* getBodyPart() const { return BodyPart.get(); }

    // The control's template, then the parts found in it get their texts.
    // Only with a scene manager.
    void applyTemplate() override;
    // The buttons sit in the template root, which is no child: events the
    // children leave go to them in order.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // A click on one of the buttons closes the box with that button's index.
    virtual bool onControlClicked(CEventControlClicked* event);

private:
    void releaseParts();
    void showButtonTexts();

    s32 Result = 0;
    core::stringw TitleText;
    core::stringw BodyText;
    core::array<core::stringw> ButtonTexts;
    core::refptr<TextNode> TitlePart;
    core::refptr<TextNode> BodyPart;
    core::array<ButtonNode*> Buttons;
};

} // namespace qen
