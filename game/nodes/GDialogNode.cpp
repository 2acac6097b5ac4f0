/*
 * Binds the dialog's children by name on loading, after which the setters act through those links
 * and skip one that is null. Events go from handleEvent through a table that puts one row on top
 * of ControlNode's, and both click handlers answer false.
 */
#include "game/nodes/GDialogNode.h"

#include "scene/events/CEventControl.h"

namespace qen {

GDialogNode::GDialogNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

GDialogNode::~GDialogNode() = default;

void GDialogNode::onLoaded() {
    Darkening = findChildByName(QEN_NAME_ID("Darkening"), 1);
    Hero = findChildByName(QEN_NAME_ID("VARNO"), 1);
    Character = findChildByName(QEN_NAME_ID("Character"), 1);
    HintWindow = findChildByName(QEN_NAME_ID("HintWindow"), 1);
    if (!HintWindow)
        return;
    // These three are looked up under the hint window, not under this node, so its link must be
    // bound first.
    Background = HintWindow->findChildByName(QEN_NAME_ID("Bg"), 1);
    Text = HintWindow->findChildByName(QEN_NAME_ID("Text"), 1);
    SkipButton = HintWindow->findChildByName(QEN_NAME_ID("SkipTutorialButton"), 1);
}

const EventMap& GDialogNode::getEventMap() {
    // Built on the first call and shared by all instances; passing ControlNode's map as the base
    // keeps its rows in reach of handleEvent.
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&GDialogNode::onButtonClick>(),
                              });
    return map;
}

bool GDialogNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GDialogNode::onClickCompleted(CEventControlClickDone*) { return false; }

bool GDialogNode::onButtonClick(CEventControlClicked*) { return false; }

void GDialogNode::setSkipButtonEnabled(bool enabled) {
    if (SkipButton)
        SkipButton->setEnabled(enabled);
}

void GDialogNode::setSkipButtonVisible(bool visible) {
    if (SkipButton)
        SkipButton->setVisible(visible);
}

void GDialogNode::setDarkeningVisible(bool visible) {
    if (Darkening)
        Darkening->setVisible(visible);
}

void GDialogNode::setSkipButtonText(const core::stringw& text) {
    if (SkipButton)
        SkipButton->setText(text);
}

} // namespace qen
