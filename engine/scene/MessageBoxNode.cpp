/*
 * Shows a title, a body and buttons in controls found in a template, and navigates back when one
 * of the buttons is clicked. The texts are stored apart from the controls, so they can be set
 * before or after the template is applied, which finds the controls and fills them in. A click
 * arrives through the event map and is turned into the button's index.
 */
#include "scene/MessageBoxNode.h"

#include "core/events/RouteEvent.h"
#include "scene/events/CEventControl.h"

namespace qen {

MessageBoxNode::~MessageBoxNode() { releaseParts(); }

void MessageBoxNode::releaseParts() {
    TitlePart = nullptr;
    BodyPart = nullptr;
    // Gives back the reference applyTemplate took on each button.
    for (ControlNode* button : Buttons)
        button->releaseRef();
    Buttons.clear();
}

void MessageBoxNode::setTitleText(const core::stringw& text) {
    TitleText = text;
    showPartText(TitlePart.get(), TitleText);
}

void MessageBoxNode::setBodyText(const core::stringw& text) {
    BodyText = text;
    showPartText(BodyPart.get(), BodyText);
}

void MessageBoxNode::setButtonTexts(const core::array<core::stringw>& texts) {
    ButtonTexts = texts;
    showButtonTexts();
}

void MessageBoxNode::showButtonTexts() {
    // Goes by the buttons, not the texts: with three buttons and two texts the third gets an empty
    // text, and a surplus text is not shown.
    for (u32 i = 0; i < Buttons.size(); ++i)
        showPartText(Buttons[i], i < ButtonTexts.size() ? ButtonTexts[i] : core::stringw());
}

void MessageBoxNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    // Done before the root is checked, so a box left without a template root keeps no controls of
    // the former one.
    releaseParts();
    ControlNode* root = getTemplateRoot();
    if (!root)
        return;
    TitlePart = findTemplatePart(QEN_NAME_ID("TitleText"), kTextNodeTypeId);
    BodyPart = findTemplatePart(QEN_NAME_ID("BodyText"), kTextNodeTypeId);
    const SNameId buttonName = QEN_NAME_ID("Button");
    for (BaseNode* child : root->getChildren()) {
        if (child->getName() != buttonName || !child->isOfType(kButtonNodeTypeId))
            continue;
        child->grab();
        Buttons.push_back(static_cast<ControlNode*>(child));
    }
    showPartText(TitlePart.get(), TitleText);
    showPartText(BodyPart.get(), BodyText);
    showButtonTexts();
}

const EventMap& MessageBoxNode::getEventMap() {
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&MessageBoxNode::onControlClicked>(),
                              });
    return map;
}

bool MessageBoxNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool MessageBoxNode::forwardToChildren(u32 mode, CEvent* event) {
    if (ControlNode::forwardToChildren(mode, event))
        return true;
    // Held while they handle the event: a click may close the box.
    const core::array<ControlNode*> buttons(Buttons);
    for (ControlNode* button : buttons)
        button->grab();
    bool handled = false;
    // Stops at the first button that handles the event.
    for (u32 i = 0; i < buttons.size() && !handled; ++i)
        handled = buttons[i]->wantsEvent(*event) && RouteEvent(buttons[i], mode, event);
    for (ControlNode* button : buttons)
        button->releaseRef();
    return handled;
}

bool MessageBoxNode::onControlClicked(CEventControlClicked* event) {
    const s32 index = Buttons.linearSearch(event->control);
    if (index < 0)
        return false;
    // Stored before navigating back, so that code run by the navigation can already read it.
    // Counts matching buttons in child order: the second gives 1.
    Result = index;
    navigateBack(0, QEN_NAME_ID("NavBackFrom"), QEN_NAME_ID("NavBackTo"));
    return true;
}

} // namespace qen
