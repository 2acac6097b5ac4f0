#pragma once

#include "core/containers/Array.h"
#include "game/scenes/GBaseSceneNode.h"

namespace qen {

class ButtonNode;
class GEventTutorialShowButtons;
class GMapLocationButton;
class GScrollNode;
class ISceneTutorial;
class TextNode;

// The map of levels ("scenes/MapNewScene.qscn"), between the main menu and
// the levels. One GMapLocationButton per level ("LocationButtons") shows
// the active player's progress from the profile; clicking one chooses the
// level, hovering it shows a hint with the level's name and stage stars.
// "PlayButton" plays the chosen level, "SelectModeButton" opens the choice
// of mode over the map, "MenuButton" and Escape go back to the main menu.
// The scroll buttons move the map while the pointer rests on them. After a
// level was first passed the map plays that level's map tutorial and voice
// pack and marks the next level as the newest one open.
class GMapScene : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GMapScene, GBaseSceneNode, 2009, L"GMapScene")
    QEN_NODE_CLONE(GMapScene)

public:
    // The level voices' sound group.
    static constexpr s32 MapVoiceGroup = 3;
    // How often the voices are checked against the music.
    static constexpr s32 VoiceCheckIntervalMs = 250;
    // "FirstPassedLevelNum" once the map has seen it.
    static constexpr s32 NoFirstPassedLevel = -10;
    // The developer key that opens the next level.
    static constexpr u32 KeyUnlockNext = 85;
    // The hint's room beside its widest part.
    static constexpr f32 HintMargin = 35.f;
    static constexpr f32 HintDepth = 3000.f;

    explicit GMapScene(const SContentKey& key = SContentKey(),
                       BaseNode* parent = nullptr,
                       SceneManager* manager = nullptr);
    ~GMapScene() override;

    void onLoaded() override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    bool onKeyUp(CEventKeyInputUp* event) override;
    bool onUpdate(u32 elapsedMs) override;
    bool onWindowFocus(CEventSystemFlowWindowFocus* event) override;
    bool onNavigation(CEventSceneNavigationStart* event) override;
    bool onNavigatedTo(CEventSceneNavigationEnd* event) override;
    bool onControlClickStarted(CEventControlClickStarted* event) override;
    bool onButtonClick(CEventControlClicked* event) override;
    bool onControlHoverIn(CEventControlHoverIn* event) override;
    bool onControlHoverOut(CEventControlHoverOut* event) override;
    bool onScreenResized(CEventSystemDriverVideoCreated* event) override;
    virtual bool onTutorialShowButtons(GEventTutorialShowButtons* event);

    // The buttons' looks from the profile's progress.
    void refreshButtons();
    void applyButtonStates(const core::array<s32>& adventure,
                           const core::array<s32>& heroic,
                           s32 maxUnlocked,
                           s32 firstPassed,
                           s32 selected);
    // The hint over a level button; null hides it.
    void showLevelHint(GMapLocationButton* button);
    void centreOnSelectedLevel();
    void startLevelTutorial(s32 level);
    void stopLevelTutorial();
    void loadMapSoundPack(s32 level);
    void checkMapVoices();

    // The numbers of a profile list such as "2;0;1": a number starts at a
    // '-' or a digit and is truncated; every other character is skipped.
    static core::array<s32> readNumberList(const core::stringw& text);

    const core::array<GMapLocationButton*>& getLocationButtons() const { return LocationButtons; }
    bool isTutorialRunning() const { return Tutorial != nullptr; }
    s32 getFirstPassedLevel() const { return FirstPassedLevel; }
    BaseNode* getHint() const { return Hint; }
    BaseNode* getStars() const { return Stars; }
    TextNode* getHintText() const { return HintText; }
    // The state last given to the stars and the buttons' row.
    SNameId getStarsState() const { return StarsState; }
    SNameId getButtonsState() const { return ButtonsState; }
    GScrollNode* getScroller() const { return Scroller; }

private:
    s32 indexOf(const GMapLocationButton* button) const;
    void selectButton(GMapLocationButton* button);
    void unlockNextLevel();
    void setButtonsState(const char* state);
    // Stops and lets go of a running tutorial; false when none ran.
    bool releaseTutorial();
    static core::array<s32> readProfileList(const char* key);
    // Where the hint points: the button's "HintPosition", else its marker's
    // template "HintPosition", else its marker.
    static BaseNode* hintAnchorOf(GMapLocationButton* button);

    ISceneTutorial* Tutorial = nullptr;
    core::array<GMapLocationButton*> LocationButtons;
    BaseNode* HintHolder = nullptr;
    BaseNode* Hint = nullptr;
    BaseNode* Stars = nullptr;
    BaseNode* HintBackground = nullptr;
    TextNode* HintText = nullptr;
    BaseNode* Arrow = nullptr;
    BaseNode* StarNodes[3] = {nullptr, nullptr, nullptr};
    s32 FirstPassedLevel = NoFirstPassedLevel;
    GScrollNode* Scroller = nullptr;
    ButtonNode* LeftScrollButton = nullptr;
    ButtonNode* RightScrollButton = nullptr;
    s32 MusicCheckCountdown = 1;
    bool VoicesPlaying = false;
    SNameId StarsState;
    SNameId ButtonsState;
};

} // namespace qen
