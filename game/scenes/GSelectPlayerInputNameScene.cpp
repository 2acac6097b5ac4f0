/*
 * Takes a name for a new player and turns it into a profile. Navigation to the scene fills the
 * field with a proposal, each later edit switches the OK button on or off, and a click or Enter
 * leads to acceptName(). There the name is checked again and the profile is added and saved. How
 * the scene then goes back depends on whether profiles existed before.
 */
#include "game/scenes/GSelectPlayerInputNameScene.h"

#include "content/CDictionary.h"
#include "controls/EditNode.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "device/events/CEventKeyInput.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventScene.h"

namespace qen {

GSelectPlayerInputNameScene::GSelectPlayerInputNameScene(const SContentKey& key,
                                                         BaseNode* parent,
                                                         SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

void GSelectPlayerInputNameScene::onLoaded() {
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    NameEdit = findDirectChild<EditNode>(scene, "NameEdit");
    OkButton = findDirectChild<ControlNode>(scene, "OkButton");
}

bool GSelectPlayerInputNameScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    if (event->to != this)
        return false;
    if (NameEdit && getDictionary())
        NameEdit->setText(getDictionary()->expand(L"%PlayerName%"));
    // Enabled whatever the proposal turned out to be; acceptName() still refuses an empty name.
    if (OkButton)
        OkButton->setEnabled(true);
    return true;
}

bool GSelectPlayerInputNameScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    return GBaseSceneNode::onNavigatedTo(event) || event->to == this;
}

bool GSelectPlayerInputNameScene::onControlValueChanged(CEventControlValueChanged* event) {
    GBaseSceneNode::onControlValueChanged(event);
    // Without a name field the button is switched off, as there is no text to accept.
    if (OkButton)
        OkButton->setEnabled(NameEdit && !NameEdit->getText().empty());
    return false;
}

bool GSelectPlayerInputNameScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    // A click event without a control gets a default name, which is meant to match neither button
    // and so reach the last branch.
    const SNameId name = event->control ? event->control->getName() : SNameId();
    if (name == SNameId("OkButton")) {
        acceptName();
    } else if (name == SNameId("CancelButton")) {
        navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
    } else {
        return false;
    }
    return true;
}

bool GSelectPlayerInputNameScene::onKeyUp(CEventKeyInputUp* event) {
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    if (event->keyCode == KeyEnter) {
        // Enter obeys the same condition as the button, but the key counts as handled even when
        // the button is off.
        if (OkButton && OkButton->isEnabled())
            acceptName();
        return true;
    }
    if (event->keyCode == KeyEscape) {
        navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
        return true;
    }
    return false;
}

bool GSelectPlayerInputNameScene::acceptName() {
    CProfileService* profiles = profileService();
    const core::stringw name = NameEdit ? NameEdit->getText() : core::stringw();
    // The order of the tests matters: the service must be known to exist before it is asked
    // whether the name is taken.
    if (!profiles || name.empty() || profiles->findProfile(name)) {
        setState(SNameId("Error"), nullptr, 2);
        if (NameEdit)
            NameEdit->setFocused(true);
        return false;
    }
    // Must be read before addProfile(), since afterwards the count can no longer be zero. With 3
    // players before, the scene just returns to the list; with 0, the code below also activates
    // the new player.
    const u32 before = profiles->getProfileCount();
    profiles->addProfile(name);
    profiles->saveUserFile();
    if (before != 0) {
        navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
        return true;
    }
    // No profile existed before, so the new one has index 0.
    profiles->setActiveProfile(0);
    profiles->saveUserFile();
    if (GGameApplication* game = GGameApplication::instance) {
        game->applySoundSettings(false);
        game->applyDisplaySettings();
    }
    // The first argument is 1 here and 0 on the other paths: this return also passes the player
    // list, where nothing is left to choose.
    navigateBack(1, SNameId("NavBackFrom"), SNameId("NavBackTo"));
    return true;
}

} // namespace qen
