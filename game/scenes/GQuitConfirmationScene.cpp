/*
 * Two scenes that can end the game by closing the device. The quit question picks its text during
 * navigation by looking through the scenes below it, then either closes the device or navigates
 * back. The beta notice offers no way back. Click handlers let the base class see the event first,
 * then return true only for the buttons they know.
 */
#include "game/scenes/GQuitConfirmationScene.h"

#include "device/CQENDevice.h"
#include "device/events/CEventKeyInput.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

constexpr u32 GamePlaySceneTypeId = 2015;

bool isClickOf(const CEventControlClicked* event, const char* name) {
    // A click event may carry no control; it then matches no name.
    return event->control && event->control->getName() == SNameId(name);
}

} // namespace

// --- Quit confirmation ----------------------------------------------------------

GQuitConfirmationScene::GQuitConfirmationScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

bool GQuitConfirmationScene::isOverGame() const {
    // Follows the back links to the end, not just one step: with the in-game menu directly below
    // and the level under that, the second step returns true. This scene itself isn't tested.
    for (const SceneNode* scene = getBackLink(); scene; scene = scene->getBackLink()) {
        if (scene->isOfType(GamePlaySceneTypeId))
            return true;
    }
    return false;
}

bool GQuitConfirmationScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    // Looked up and set again on each navigation, since the same scene can be opened over a level
    // or over the main menu and the text depends on which.
    InfoText = findDirectChild<TextNode>(findDirectChild<SceneNode>(this, "Scene"), "InfoText");
    if (InfoText)
        InfoText->setText(core::stringw(isOverGame() ? L"%QuitConfirmationRemoveProgress%" : L"%QuitConfirmation%"));
    return event->to == this;
}

void GQuitConfirmationScene::returnBelow() { navigateBack(0, SNameId("NavBackFrom"), SNameId("NoTransTo")); }

bool GQuitConfirmationScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    if (isClickOf(event, "NoButton")) {
        returnBelow();
    } else if (isClickOf(event, "YesButton")) {
        getDevice()->closeDevice();
    } else {
        return false;
    }
    return true;
}

bool GQuitConfirmationScene::onKeyUp(CEventKeyInputUp* event) {
    // A key the base class takes goes no further, so it can neither close the device nor go back.
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    if (event->keyCode == KeyEnter)
        getDevice()->closeDevice();
    else if (event->keyCode == KeyEscape)
        returnBelow();
    else
        return false;
    return true;
}

// --- Beta message -----------------------------------------------------------------

GBetaMessageScene::GBetaMessageScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

// The base class isn't called, so its own key handling doesn't run here either.
bool GBetaMessageScene::onKeyUp(CEventKeyInputUp*) { return false; }

bool GBetaMessageScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    return event->to == this;
}

bool GBetaMessageScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    if (!isClickOf(event, "YesButton"))
        return false;
    getDevice()->closeDevice();
    return true;
}

} // namespace qen
