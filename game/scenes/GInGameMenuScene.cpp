/*
 * Turns clicks on the menu's buttons into navigation, with a yes/no question first for those that
 * give up the level. A risky button is remembered in PendingButton by onButtonClick, and
 * onMessageBoxResult acts on its name once the box answers. Restart and main menu call
 * releaseLevel before they navigate, so the next scene does not meet the old level in the level's
 * scene manager.
 */
#include "game/scenes/GInGameMenuScene.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "core/threads/CScheduler.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "game/app/GSettings.h"
#include "game/scenes/GGamePlayScene.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

// The order counts: onMessageBoxResult goes on only for result 0, which belongs to the first text,
// so "Yes" has to stay in front.
core::array<core::stringw> yesNoTexts() {
    core::array<core::stringw> texts;
    texts.push_back(core::stringw(L"%Yes%"));
    texts.push_back(core::stringw(L"%No%"));
    return texts;
}

} // namespace

GInGameMenuScene::GInGameMenuScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {
    setKeyBack(true);
}

void GInGameMenuScene::onLoaded() {
    TextNode* levelText = findDirectChild<TextNode>(findDirectChild<BaseNode>(this, "Scene"), "Lvl");
    CDictionary* dictionary = getDictionary();
    if (!levelText || !dictionary)
        return;
    CProfile* profile = activeProfile();
    // Without an active profile the level number comes from the common settings.
    if (!profile && profileService())
        profile = profileService()->CommonSet;
    // The stored index counts from zero, so index 4 is shown as level 5.
    const s32 levelIndex = getSettingInt(profile, "LevelIndex");
    // The text ends in its marker: the number follows the formatted text.
    levelText->setText(dictionary->format("GamePlay_LEVEL", {}, {}, {}, {}) + core::stringw(levelIndex + 1));
}

bool GInGameMenuScene::onNavigation(CEventSceneNavigationStart* event) {
    return GBaseSceneNode::onNavigation(event) || event->to == this;
}

bool GInGameMenuScene::onNavigatedTo(CEventSceneNavigationEnd* event) {
    return GBaseSceneNode::onNavigatedTo(event) || event->to == this;
}

bool GInGameMenuScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    ControlNode* button = event->control;
    // A click without a control gives an empty name, which matches no button below, so the event
    // is answered with false.
    const SNameId name = button ? button->getName() : SNameId();
    if (name == SNameId("ResumeButton")) {
        navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
    } else if (name == SNameId("RestartButton")) {
        askToConfirm(button, L"%RestartConfirmationRemoveProgress%");
    } else if (name == SNameId("OptionsButton")) {
        navigateToFile(L"scenes/OptionsScene.qscn", true, SNameId("NavFrom"), SNameId("NavTo"));
    } else if (name == SNameId("MainMenuButton") || name == SNameId("ReturnToMapButton")) {
        askToConfirm(button, L"%QuitConfirmationRemoveProgress%");
    } else if (name == SNameId("ExitGameButton")) {
        navigateToFile(L"scenes/QuitConfirmationScene.qscn", true, SNameId("NoTransTo"), SNameId("NavTo"));
    } else {
        return false;
    }
    return true;
}

void GInGameMenuScene::askToConfirm(ControlNode* button, const wchar_t* question) {
    // Kept until the box answers, because the result event is judged by its result alone and does
    // not say which button asked.
    PendingButton = button;
    showMessageBox(SNameId("MessageBox2Buttons"), yesNoTexts(), core::stringw(), question);
}

// Also switches the level's scheduler back on; otherwise a level started after this one would
// inherit the stopped state of the pause.
void GInGameMenuScene::releaseLevel() {
    GGameApplication* game = GGameApplication::instance;
    if (!game)
        return;
    if (SceneManager* level = game->getLevelSceneManager())
        level->setScene(nullptr);
    if (CScheduler* scheduler = game->getLevelScheduler())
        scheduler->setEnabled(true);
}

bool GInGameMenuScene::onMessageBoxResult(CEventSceneMessageBoxResult* event) {
    GBaseSceneNode::onMessageBoxResult(event);
    ControlNode* pending = PendingButton.get();
    // Cleared before the answer is looked at, so "No" forgets the button too and a second result
    // finds nothing to do.
    PendingButton = nullptr;
    if (!pending || event->result != 0)
        return true;
    const SNameId name = pending->getName();
    if (name == SNameId("MainMenuButton")) {
        releaseLevel();
        goToLoader(ELM_MAIN_MENU);
    } else if (name == SNameId("ReturnToMapButton")) {
        goToLoader(ELM_MAP);
    } else if (name == SNameId("RestartButton")) {
        releaseLevel();
        // The gameplay scene goes back to the loading scene under it, which
        // then runs its restart steps.
        auto* gameplay = core::reflectCast<GGamePlayScene>(getBackLink());
        // Covers both a back link that is no gameplay scene and a restart it refuses; the menu
        // then goes back by itself.
        if (!gameplay || !gameplay->restartLevel())
            navigateBack(1, SNameId("NavBackFrom"), SNameId("NavBackTo"));
    }
    return true;
}

} // namespace qen
