/*
 * Shows the stored profiles as list rows and lets the player choose, add or delete one. Row i
 * stands for profile i of the profile service, so a selected row serves directly as a profile
 * index; the list must therefore be refilled whenever profiles change. Navigation events do this
 * on opening and on return from the name input, and the message box result does it after a
 * deletion. The number of profiles noted on leaving tells the scene on return whether one was
 * added.
 */
#include "game/scenes/GSelectPlayerScene.h"

#include "content/CDictionary.h"
#include "controls/ListNode.h"
#include "controls/events/CEventList.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "device/events/CEventKeyInput.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "game/app/GameNameConstants.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

#include <algorithm>

namespace qen {

namespace {

// Counts zero without a profile service, which switches off the OK and delete buttons in
// updateButtons().
u32 profileCount() {
    CProfileService* profiles = getDevice()->ProfileService;
    return profiles ? profiles->getProfileCount() : 0;
}

void enable(ControlNode* control, bool enabled) {
    if (control)
        control->setEnabled(enabled);
}

} // namespace

GSelectPlayerScene::GSelectPlayerScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

void GSelectPlayerScene::onLoaded() {
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    PlayersList = findDirectChild<ListNode>(scene, "PlayersList");
    OkButton = findDirectChild<ControlNode>(scene, "OkButton");
    NewPlayerButton = findDirectChild<ControlNode>(scene, "NewPlayerButton");
    DeletePlayerButton = findDirectChild<ControlNode>(scene, "DeletePlayerButton");
}

// Gives 0 without a list, but may pass on a negative value from the list, so callers check or
// clamp it before the cast to unsigned.
s32 GSelectPlayerScene::selectedIndex() const { return PlayersList ? PlayersList->getSelectedItem() : 0; }

void GSelectPlayerScene::fillPlayersList(bool selectActive) {
    CProfileService* profiles = profileService();
    if (!PlayersList || !profiles)
        return;
    const s32 count = static_cast<s32>(profiles->getProfileCount());
    // The rows must exist before the loop sets their texts.
    PlayersList->setItemsCount(count);
    for (s32 i = 0; i < count; ++i) {
        CProfile* profile = profiles->getProfile(static_cast<u32>(i));
        PlayersList->setItemText(i, 0, profile->getProfileName());
        // Profiles are compared by pointer, so this matches the active profile object itself and
        // not merely an equal name.
        if (selectActive && profile == profiles->getActiveProfile())
            PlayersList->setSelectedItem(i, true);
    }
    PlayersList->updateElements();
}

void GSelectPlayerScene::updateButtons() {
    const u32 count = profileCount();
    enable(OkButton, count > 0);
    // With MaxPlayers at 10, the button is on at 9 players and off at 10.
    enable(NewPlayerButton, count < MaxPlayers);
    enable(DeletePlayerButton, count > 0);
}

bool GSelectPlayerScene::onUpdate(u32 elapsedMs) {
    GBaseSceneNode::onUpdate(elapsedMs);
    return true;
}

bool GSelectPlayerScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    if (event->to != this) {
        if (event->from != this)
            return false;
        // Remembered when leaving, to be compared on the way back: leaving with 3 and returning
        // with 4 means a player was created, while 3 again means the input was cancelled.
        KnownProfileCount = static_cast<s32>(profileCount());
        return true;
    }
    const s32 count = static_cast<s32>(profileCount());
    if (event->forward) {
        fillPlayersList(true);
        KnownProfileCount = count;
    } else {
        fillPlayersList(false);
        // A changed count selects the last row, so 4 profiles select row 3. The test for zero
        // keeps the index from becoming -1.
        if (count != KnownProfileCount && count != 0 && PlayersList) {
            // The player just created is the last one.
            PlayersList->setSelectedItem(count - 1, true);
            PlayersList->updateElements();
        }
        if (PlayersList)
            PlayersList->setFocused(true);
    }
    updateButtons();
    return true;
}

bool GSelectPlayerScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    const SNameId name = event->control ? event->control->getName() : SNameId();
    if (name == SNameId("OkButton")) {
        acceptSelection();
    } else if (name == SNameId("NewPlayerButton")) {
        navigateToFile(L"scenes/SelectPlayerInputNameScene.qscn", false, SNameId("NavFrom"), SNameId("NavTo"));
    } else if (name == SNameId("DeletePlayerButton")) {
        // The order of the buttons is a contract with onMessageBoxResult(), which takes result 0,
        // the first button, as the consent.
        core::array<core::stringw> buttons;
        buttons.push_back(L"%Yes%");
        buttons.push_back(L"%No%");
        showMessageBox(SNameId("MessageBox2Buttons"), buttons, core::stringw(), L"%SelectPlayer_WantDelete%");
    } else {
        return false;
    }
    return true;
}

bool GSelectPlayerScene::onMessageBoxResult(CEventSceneMessageBoxResult* event) {
    GBaseSceneNode::onMessageBoxResult(event);
    CProfileService* profiles = profileService();
    if (event->result != 0 || !profiles)
        return true;
    // Read before the deletion, because refilling the list may change its selection.
    const s32 index = selectedIndex();
    profiles->deleteProfile(static_cast<u32>(std::max(index, 0)));
    profiles->saveUserFile();
    fillPlayersList(false);
    const s32 count = static_cast<s32>(profiles->getProfileCount());
    if (count > 0 && PlayersList) {
        // Keeps the same row, now holding the next player, unless the last one was deleted.
        // Deleting row 4 of 5 leaves 4 players and selects row 3; deleting row 1 selects row 1
        // again.
        PlayersList->setSelectedItem(std::min(index, count - 1), true);
        PlayersList->updateElements();
    }
    updateButtons();
    return true;
}

void GSelectPlayerScene::acceptSelection() {
    CProfileService* profiles = profileService();
    if (!profiles)
        return;
    const s32 index = selectedIndex();
    // The sign is tested first, because -1 cast to u32 would become 4294967295.
    if (index < 0 || !profiles->setActiveProfile(static_cast<u32>(index)))
        return;
    CProfile* active = profiles->getActiveProfile();
    if (!active)
        return;
    profiles->saveUserFile();
    // The settings are applied only after the new profile has become active, since they belong to
    // the player.
    if (GGameApplication* game = GGameApplication::instance) {
        game->applySoundSettings(false);
        game->applyDisplaySettings();
    }
    if (CDictionary* dictionary = getDictionary())
        dictionary->set("user_name", active->getProfileName());
    navigateBack(0, SNameId(), SNameId("NavBackToSlide"));
}

bool GSelectPlayerScene::onKeyUp(CEventKeyInputUp* event) {
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    CProfileService* profiles = profileService();
    // With no profile, or no service, the key is swallowed here, so Escape cannot leave the list
    // before a player exists.
    if (!profiles || profiles->getProfileCount() == 0)
        return true;
    if (event->keyCode == KeyEscape) {
        // Leaving by Escape with no active player activates the selected one, or the first when
        // the selection is negative. An already active player stays, whatever row is selected.
        if (!profiles->getActiveProfile() && profiles->setActiveProfile(static_cast<u32>(std::max(selectedIndex(), 0))))
            profiles->getActiveProfile()->save();
        navigateBack(0, SNameId(), SNameId("NavBackToSlide"));
        return false;
    }
    if (event->keyCode == KeyEnter) {
        acceptSelection();
        return true;
    }
    return false;
}

// A click on a row only plays the sound; the player becomes active through acceptSelection(), by
// the OK button or Enter.
bool GSelectPlayerScene::onListItemClicked(CEventListItemClicked*) {
    playSound(GameNameConstants::ButtonClick);
    return true;
}

} // namespace qen
