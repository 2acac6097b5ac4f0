/*
 * Shows a title, a text and buttons from a template, and turns a click on a button into a result
 * index. Texts may arrive before the parts exist: the setters keep copies, and applyTemplate
 * pushes them into the nodes it finds. Events reach the buttons through forwardToChildren; a click
 * comes in through handleEvent and the event map to onControlClicked, which stores the index and
 * navigates back. The two functions in the unnamed namespace are handed out as pointers, so their
 * user can create a box and read its result without knowing the class.
 */
#include "controls/MessageBoxNode.h"

#include "controls/ButtonNode.h"
#include "core/events/RouteEvent.h"
#include "scene/MessageBoxLinks.h"
#include "scene/events/CEventControl.h"

namespace qen {

namespace {

SceneNode* createMessageBox(SNameId templateName,
                            const core::array<core::stringw>& buttonTexts,
                            const core::stringw& titleText,
                            const core::stringw& bodyText) {
    // The box starts without a scene manager, so no parts are bound yet and the setters below only
    // store their values.
    MessageBoxNode* box = new MessageBoxNode(SContentKey(), nullptr, nullptr);
    box->setTemplateName(templateName);
    box->setButtonTexts(buttonTexts);
    box->setTitleText(titleText);
    box->setBodyText(bodyText);
    return box;
}

// A scene of another class gives false and leaves the result untouched, so it can't be mistaken
// for a box with result 0.
bool readMessageBoxResult(const SceneNode* scene, s32& result) {
    const MessageBoxNode* box = nodeCast<MessageBoxNode>(scene);
    if (!box)
        return false;
    result = box->getResult();
    return true;
}

} // namespace

void MessageBoxNode::registerMessageBoxLinks() {
    SMessageBoxLinks links;
    links.createMessageBox = &createMessageBox;
    links.readMessageBoxResult = &readMessageBoxResult;
    setMessageBoxLinks(links);
}

MessageBoxNode::MessageBoxNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : SceneNode(key, parent, manager) {}

MessageBoxNode::~MessageBoxNode() { releaseParts(); }

// The buttons are raw pointers that applyTemplate grabbed, so each needs its own release before
// the array is cleared. The title and body drop their references when set to null.
void MessageBoxNode::releaseParts() {
    TitlePart = nullptr;
    BodyPart = nullptr;
    for (ButtonNode* button : Buttons)
        button->releaseRef();
    Buttons.clear();
}

void MessageBoxNode::setTitleText(const core::stringw& text) {
    TitleText = text;
    if (TitlePart)
        TitlePart->setText(TitleText);
}

void MessageBoxNode::setBodyText(const core::stringw& text) {
    BodyText = text;
    if (BodyPart)
        BodyPart->setText(BodyText);
}

void MessageBoxNode::setButtonTexts(const core::array<core::stringw>& texts) {
    ButtonTexts = texts;
    showButtonTexts();
}

// Walks the buttons, not the texts: with three buttons and two texts the third button is blanked,
// which also removes a text it showed before.
void MessageBoxNode::showButtonTexts() {
    for (u32 i = 0; i < Buttons.size(); ++i)
        Buttons[i]->setText(i < ButtonTexts.size() ? ButtonTexts[i] : core::stringw());
}

void MessageBoxNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    // This comes before the root check, so a template without a root leaves no parts bound from
    // the previous one.
    releaseParts();
    ControlNode* root = getTemplateRoot();
    if (!root)
        return;
    TitlePart = findTemplatePart<TextNode>(QEN_NAME_ID("TitleText"));
    BodyPart = findTemplatePart<TextNode>(QEN_NAME_ID("BodyText"));
    const SNameId buttonName = QEN_NAME_ID("Button");
    // Child order fixes each button's index, which picks its text and becomes the result. A child
    // named "Button" of another class is skipped and uses up no index.
    for (BaseNode* child : root->getChildren()) {
        ButtonNode* button = child->getName() == buttonName ? nodeCast<ButtonNode>(child) : nullptr;
        if (!button)
            continue;
        button->grab();
        Buttons.push_back(button);
    }
    if (TitlePart)
        TitlePart->setText(TitleText);
    if (BodyPart)
        BodyPart->setText(BodyText);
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
    const core::array<ButtonNode*> buttons(Buttons);
    for (ButtonNode* button : buttons)
        button->grab();
    bool handled = false;
    // The first button that handles the event ends the loop. Walking the copy keeps the loop valid
    // even if releaseParts empties the member array meanwhile.
    for (u32 i = 0; i < buttons.size() && !handled; ++i)
        handled = buttons[i]->wantsEvent(*event) && RouteEvent(buttons[i], mode, event);
    for (ButtonNode* button : buttons)
        button->releaseRef();
    return handled;
}

bool MessageBoxNode::onControlClicked(CEventControlClicked* event) {
    ButtonNode* clicked = nodeCast<ButtonNode>(event->control);
    const s32 index = clicked ? Buttons.linearSearch(clicked) : -1;
    if (index < 0)
        return false;
    // Stored before navigating back, so the index is already in place when the box closes; the
    // second button gives 1.
    Result = index;
    navigateBack(0, QEN_NAME_ID("NavBackFrom"), QEN_NAME_ID("NavBackTo"));
    return true;
}

} // namespace qen
