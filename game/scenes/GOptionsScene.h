#pragma once

#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class ButtonNode;
class SliderNode;

// The options ("scenes/OptionsScene.qscn"), opened over the main menu or the
// in-game menu: the sound and music volumes as sliders, six on/off buttons
// (sound, music, full screen, game cursor, hints, wide window) and the
// credits. Every change goes into the active player's profile at once and is
// saved; the application applies the sound, cursor and window settings. The
// children enter the state named after the scene the options were opened
// from ("MainMenu", "InGameMenu"), which lays them out for it.
class GOptionsScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GOptionsScene, GBaseSceneNode, 2007, L"GOptionsScene")
    QEN_NODE_CLONE(GOptionsScene)

public:
    explicit GOptionsScene(const SContentKey& key = SContentKey(),
                           BaseNode* parent = nullptr,
                           SceneManager* manager = nullptr);

    void onLoaded() override;
    bool onKeyDown(CEventKeyInputDown* event) override;
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
    bool onControlValueChanged(CEventControlValueChanged* event) override;

    // The controls as the profile shows them.
    void showSettings();
    void goBack();

    SliderNode* getSoundSlider() const { return SoundSlider; }
    SliderNode* getMusicSlider() const { return MusicSlider; }
    ButtonNode* getSoundButton() const { return SoundButton; }
    ButtonNode* getMusicButton() const { return MusicButton; }
    ButtonNode* getFullscreenButton() const { return FullscreenButton; }
    ButtonNode* getCursorButton() const { return CursorButton; }
    ButtonNode* getTutorialButton() const { return TutorialButton; }
    ButtonNode* getWideButton() const { return WideButton; }

private:
    // The value the button turns to, stored under `setting` and saved.
    bool toggle(ButtonNode* button, const c8* setting);
    void toggleSound();
    void toggleMusic();
    void toggleFullscreen();
    void toggleCursor();
    void toggleTutorial();
    void toggleWideMode();
    static bool isSmallDesktop();
    static bool hasDeepColors();

    SliderNode* SoundSlider = nullptr;
    SliderNode* MusicSlider = nullptr;
    ButtonNode* SoundButton = nullptr;
    ButtonNode* MusicButton = nullptr;
    ButtonNode* FullscreenButton = nullptr;
    ButtonNode* CursorButton = nullptr;
    ButtonNode* TutorialButton = nullptr;
    ButtonNode* WideButton = nullptr;
};

} // namespace qen
