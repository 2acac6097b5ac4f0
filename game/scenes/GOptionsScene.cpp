/*
 * Ties the option controls to the active player's profile. onLoaded() finds the controls, and each
 * navigation to the scene fills them from the profile through showSettings(). A click or slider
 * move then goes the other way: the new value is stored and saved first, and the application is
 * told to apply it afterwards. Full screen differs, as its value is handed straight to the
 * application. The on/off buttons hold their own value in their template, so a toggle starts from
 * what the player sees.
 */
#include "game/scenes/GOptionsScene.h"

#include "controls/ButtonNode.h"
#include "controls/SliderNode.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventKeyInput.h"
#include "device/profiles/CProfile.h"
#include "game/app/GGameApplication.h"
#include "game/app/GSettings.h"
#include "game/app/GStartupChoices.h"
#include "game/app/GameNameConstants.h"
#include "game/scenes/GOnOffButton.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventScene.h"

namespace qen {

namespace {

constexpr u32 MainMenuTypeId = 2004;
constexpr u32 GamePlaySceneTypeId = 2015;
constexpr u32 KeyReturn = 13;
constexpr u32 KeyF = 70;
constexpr u32 KeyM = 77;

void warn(SceneNode* scene, const wchar_t* body) {
    core::array<core::stringw> buttons;
    buttons.push_back(core::stringw(L"%OkBtn%"));
    scene->showMessageBox(SNameId("MessageBox1Button"), buttons, L"%Warning%", body);
}

void saveProfile(CProfile* profile) {
    if (profile)
        profile->save();
}

void applySound() {
    if (GGameApplication* game = GGameApplication::instance)
        game->applySoundSettings(false);
}

} // namespace

GOptionsScene::GOptionsScene(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : GBaseSceneNode(key, parent, manager) {}

void GOptionsScene::onLoaded() {
    // The controls are looked up under the "Scene" child, not under this node. Later code allows
    // for a null one: the sliders are checked and onoff ignores null buttons.
    BaseNode* scene = findDirectChild<BaseNode>(this, "Scene");
    SoundSlider = findDirectChild<SliderNode>(scene, "SoundSlider");
    MusicSlider = findDirectChild<SliderNode>(scene, "MusicSlider");
    SoundButton = findDirectChild<ButtonNode>(scene, "MuteSoundButton");
    MusicButton = findDirectChild<ButtonNode>(scene, "MuteMusicButton");
    FullscreenButton = findDirectChild<ButtonNode>(scene, "FullscreenButton");
    CursorButton = findDirectChild<ButtonNode>(scene, "CursorButton");
    TutorialButton = findDirectChild<ButtonNode>(scene, "TutorialButton");
    WideButton = findDirectChild<ButtonNode>(scene, "AutoWideButton");
}

bool GOptionsScene::isSmallDesktop() {
    GGameApplication* game = GGameApplication::instance;
    // The limit itself counts as small. Without an application the answer is false, so windowed
    // mode isn't refused.
    return game && game->getDesktopHeight() <= SmallDesktopHeight;
}

bool GOptionsScene::hasDeepColors() {
    GGameApplication* game = GGameApplication::instance;
    return game && game->getColorDepth() >= GGameApplication::ImageCursorMinDepth;
}

void GOptionsScene::showSettings() {
    CProfile* profile = activeProfile();
    if (!profile)
        return;
    // A small desktop shows full screen as on whatever the profile says, in line with
    // toggleFullscreen(), which refuses to leave it there.
    onoff::show(FullscreenButton, isSmallDesktop() || getSettingBool(profile, "FullScreen"));
    // Below the minimum colour depth the button shows off even if the profile says on, and
    // toggleCursor() ignores clicks on it.
    onoff::show(CursorButton, hasDeepColors() && getSettingBool(profile, "WindowsCursor"));
    if (SoundSlider)
        SoundSlider->setValue(getSettingFloat(profile, "SoundVolume"));
    if (MusicSlider)
        MusicSlider->setValue(getSettingFloat(profile, "MusicVolume"));
    onoff::show(SoundButton, getSettingBool(profile, "SoundOn"));
    onoff::show(MusicButton, getSettingBool(profile, "MusicOn"));
    onoff::show(TutorialButton, getSettingBool(profile, "ShowTutorialOn"));
    onoff::show(WideButton, getSettingBool(profile, "AutoWideMode"));
}

bool GOptionsScene::onNavigation(CEventSceneNavigationStart* event) {
    GBaseSceneNode::onNavigation(event);
    // The event also arrives for navigations to other scenes, so the controls are filled only when
    // this scene is the destination and a player is active.
    if (event->to != this || !activeProfile())
        return false;
    showSettings();
    // The layout over the scene the options were opened from.
    if (event->from)
        setState(event->from->getName(), nullptr, 1);
    return false;
}

void GOptionsScene::goBack() {
    // The scene below decides the transition: the main menu gets the slide pair, any other scene,
    // or none, gets the plain pair.
    SceneNode* below = getBackLink();
    if (below && below->isOfType(MainMenuTypeId))
        navigateBack(0, SNameId("NavBackFromSlide"), SNameId("NavBackToSlide"));
    else
        navigateBack(0, SNameId("NavBackFrom"), SNameId("NavBackTo"));
}

bool GOptionsScene::onControlValueChanged(CEventControlValueChanged* event) {
    GBaseSceneNode::onControlValueChanged(event);
    CProfile* profile = activeProfile();
    const ControlNode* control = event->control;
    // The null test comes first because a slider that wasn't found is null too and would otherwise
    // match an event without a control.
    if (!control || (control != SoundSlider && control != MusicSlider))
        return false;
    const SliderNode* slider = control == SoundSlider ? SoundSlider : MusicSlider;
    setSettingFloat(profile, control == SoundSlider ? "SoundVolume" : "MusicVolume", slider->getValue());
    saveProfile(profile);
    // Applied before the sound below is played, so the player hears the change at the volume just
    // chosen. The call passes no volume, which is why the profile is written first.
    applySound();
    playSound(GameNameConstants::SoundVolumeChange);
    return false;
}

bool GOptionsScene::toggle(ButtonNode* button, const c8* setting) {
    // The current value is read from the button, not from the profile. With the button showing on,
    // this gives false, which is then shown, stored and returned. Callers come from
    // onButtonClick() after a match with a control that isn't null, so the button exists and a
    // profile is active.
    const bool on = !onoff::isOn(button);
    onoff::show(button, on);
    CProfile* profile = activeProfile();
    setSettingBool(profile, setting, on);
    saveProfile(profile);
    return on;
}

void GOptionsScene::toggleSound() {
    const bool on = toggle(SoundButton, "SoundOn");
    // Must come before the click sound: the sound is played only when sound was just turned on,
    // and it needs the new setting in force to be heard.
    applySound();
    if (on)
        playSound(GameNameConstants::ButtonClick);
}

void GOptionsScene::toggleMusic() {
    toggle(MusicButton, "MusicOn");
    applySound();
}

void GOptionsScene::toggleFullscreen() {
    const bool on = !onoff::isOn(FullscreenButton);
    // Tested before the button is touched, so a refused switch to a window leaves it showing on.
    if (!on && isSmallDesktop()) {
        warn(this, L"%Options_CantGoWindow%");
        return;
    }
    // This doesn't go through toggle(), so the profile isn't written here; the application
    // receives the value directly.
    onoff::show(FullscreenButton, on);
    if (GGameApplication* game = GGameApplication::instance)
        game->setFullScreen(on);
}

void GOptionsScene::toggleCursor() {
    // Leaves both the button and the profile as they were.
    if (!hasDeepColors())
        return;
    const bool systemCursor = toggle(CursorButton, "WindowsCursor");
    // On means the system's cursor: the game's cursor image is taken away. Off lets the
    // application choose the cursor again.
    if (systemCursor) {
        if (ICursor* cursor = getDevice()->CursorControl.get())
            cursor->setCursorImage(nullptr, 0, 0);
    } else if (GGameApplication* game = GGameApplication::instance) {
        game->updateCursor();
    }
}

void GOptionsScene::toggleTutorial() {
    const bool on = toggle(TutorialButton, "ShowTutorialOn");
    // Over the game (the options lie over the in-game menu, which lies over
    // the level) the hints only start again with the next level.
    SceneNode* openedFrom = getBackLink();
    // Two steps back are needed: from the options to the in-game menu, then to the level. Opened
    // from the main menu, the second step finds no level, and no warning is shown. Turning the
    // hints off never warns.
    SceneNode* game = openedFrom ? openedFrom->getBackLink() : nullptr;
    if (on && game && game->isOfType(GamePlaySceneTypeId))
        warn(this, L"%WarningTutorialRestart%");
}

void GOptionsScene::toggleWideMode() {
    toggle(WideButton, "AutoWideMode");
    if (GGameApplication* game = GGameApplication::instance)
        game->applyAutoWideMode();
}

bool GOptionsScene::onButtonClick(CEventControlClicked* event) {
    GBaseSceneNode::onButtonClick(event);
    ControlNode* control = event->control;
    if (!control)
        return false;
    // Back and credits are matched by name and handled before the profile test, so the scene can
    // be left even when no player is active.
    const SNameId name = control->getName();
    if (name == SNameId("BackButton")) {
        goBack();
        return true;
    }
    if (name == SNameId("CreditsButton")) {
        navigateToFile(L"scenes/CreditsScene.qscn", true, SNameId("NavFromSlide"), SNameId("NavTo"));
        return true;
    }
    if (!activeProfile())
        return false;
    // Matched by pointer against the controls found in onLoaded(). The control isn't null here, so
    // a button that wasn't found can't match. A toggle still returns false, unlike the two
    // navigations above.
    if (control == SoundButton)
        toggleSound();
    else if (control == MusicButton)
        toggleMusic();
    else if (control == FullscreenButton)
        toggleFullscreen();
    else if (control == CursorButton)
        toggleCursor();
    else if (control == TutorialButton)
        toggleTutorial();
    else if (control == WideButton)
        toggleWideMode();
    return false;
}

bool GOptionsScene::onKeyUp(CEventKeyInputUp* event) {
    // The keys share goBack() with the back button, so both leave with the same transition.
    return leaveOnEnterOrEscape(event, [this] { goBack(); });
}

bool GOptionsScene::onKeyDown(CEventKeyInputDown* event) {
    if (ControlNode::onKeyDown(event))
        return true;
    // The application switches the window on these keys; the button follows.
    const bool alt = event->reserved;
    // Alt with Return matches, as does F or M with the command key; Return alone doesn't.
    const bool switchKey =
        (alt && event->keyCode == KeyReturn) || (event->command && (event->keyCode == KeyF || event->keyCode == KeyM));
    if (!switchKey)
        return false;
    CProfile* profile = activeProfile();
    if (FullscreenButton && profile)
        onoff::show(FullscreenButton, getSettingBool(profile, "FullScreen"));
    // The key counts as handled even when there was no button or profile to update.
    return true;
}

} // namespace qen
