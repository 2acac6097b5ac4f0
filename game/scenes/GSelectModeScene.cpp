/*
 * Lets the player pick one of two game modes and shows the pick at once. Each navigation to the
 * scene reads the stored mode from GGameApplication and sets both buttons and the description from
 * it. A click on the button that is off writes the new mode back, while hovering changes only the
 * description, which returns to the stored mode afterwards. The OK button and the key handler both
 * end in close().
 */
#include "game/scenes/GSelectModeScene.h"

#include "controls/ButtonNode.h"
#include "device/events/CEventKeyInput.h"
#include "game/app/GGameApplication.h"
#include "game/scenes/GOnOffButton.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

namespace qen {

GSelectModeScene::GSelectModeScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

void GSelectModeScene::onLoaded() {
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    AdventureButton = findDirectChild<ButtonNode>(scene, "AdventureModeButton");
    HeroicButton = findDirectChild<ButtonNode>(scene, "HeroicModeButton");
    AdventureLabel = findDirectChild<ControlNode>(scene, "AdventureModeLabel");
    HeroicLabel = findDirectChild<ControlNode>(scene, "HeroicModeLabel");
    Description = findDirectChild<TextNode>(scene, "TextDescription");
}

// Without a game instance the answer is false, so the scene then shows the adventure mode.
bool GSelectModeScene::storedHeroicMode() {
    GGameApplication* game = GGameApplication::instance;
    return game && game->isHeroicMode();
}

void GSelectModeScene::describe(bool heroic) {
    if (Description)
        Description->setText(core::stringw(heroic ? L"%HeroicModeDesc%" : L"%AdventureModeDesc%"));
}

// The two calls take opposite values, which keeps exactly one button on: for heroic true,
// adventure goes off and heroic on.
void GSelectModeScene::showMode(bool heroic) {
    onoff::show(AdventureButton, !heroic);
    onoff::show(HeroicButton, heroic);
}

bool GSelectModeScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    if (event->to != this || !activeProfile())
        return false;
    const bool heroic = storedHeroicMode();
    showMode(heroic);
    describe(heroic);
    // The state is named after the scene the player came from, so the scene's reaction can differ
    // by origin.
    if (event->from)
        setState(event->from->getName(), nullptr, 1);
    return false;
}

void GSelectModeScene::close() { navigateBack(0, SNameId("NavFromSlide"), SNameId("NoSuchState")); }

void GSelectModeScene::choose(bool heroic) {
    ButtonNode* button = heroic ? HeroicButton : AdventureButton;
    // The mode already chosen stays as it is.
    if (onoff::isOn(button))
        return;
    if (GGameApplication* game = GGameApplication::instance)
        game->setHeroicMode(heroic);
    showMode(heroic);
}

bool GSelectModeScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    ControlNode* control = event->control;
    if (!control)
        return false;
    if (control->getName() == SNameId("OkButton")) {
        close();
        return true;
    }
    if (control == AdventureButton)
        choose(false);
    else if (control == HeroicButton)
        choose(true);
    return false;
}

bool GSelectModeScene::onControlHoverIn(CEventControlHoverIn* event) {
    GBaseSceneNode::onControlHoverIn(event);
    // The test of gained itself matters: a button missing from the scene is null, and a null
    // gained would otherwise compare equal to it.
    if (event->gained && event->gained == AdventureButton)
        describe(false);
    else if (event->gained && event->gained == HeroicButton)
        describe(true);
    return false;
}

bool GSelectModeScene::onControlHoverOut(CEventControlHoverOut* event) {
    GBaseSceneNode::onControlHoverOut(event);
    // Falls back to the stored mode, not to the button left, so passing over the unchosen button
    // leaves no wrong text behind.
    if (event->lost && (event->lost == AdventureButton || event->lost == HeroicButton))
        describe(storedHeroicMode());
    return false;
}

bool GSelectModeScene::onKeyUp(CEventKeyInputUp* event) {
    return leaveOnEnterOrEscape(event, [this] { close(); });
}

} // namespace qen
