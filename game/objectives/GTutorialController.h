#pragma once

#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "core/math/Vector3d.h"
#include "core/refptr.h"

namespace qen {

class BaseNode;
class CContentManager;
class CEventControlClicked;
class CSoundCue;
class GDialogNode;
class GGameLevelScene;
class GNineGridHoleNode;
class GTutorialHint;
class GTutorialScript;
class GTutorialSpotlight;
class IXMLReader;
class TemplateCollectionNode;

// Where an arrow of a hint goes: the state that points it, its position
// and, for an angle off the four axes, its rotation in degrees.
struct STutorialArrowPlacement {
    SNameId State;
    core::vector3df Position;
    bool Rotated = false;
    f32 Rotation = 0.f;
};

// Runs one tutorial script over a scene: shows its hints one after another
// in four dialog windows (a plain and a quest window, large and small),
// points at things with arrows and the spotlight hole, speaks the texts,
// holds back the input the shown hint does not allow, lets the player skip
// and reminds them when a click missed. When the last hint has passed it
// tells the level (twice: bubbling, then children first).
//
// The owner loads the script, sets the flags, adds the controller to the
// pre-handler lists of the nodes whose events it filters, starts it and
// ticks it from its update until tick answers false; then it removes the
// controller from those lists, stops and releases it.
class GTutorialController : public IEventHandler {
public:
    // Keyboard, mouse, node and sound cue events.
    static constexpr u32 kCategoryMask = 0x6c;
    static constexpr s32 kReceiverPriority = 0;
    // The "ButtonMissed" cue follows a click that did not end the hint.
    static constexpr s32 kReminderDelayMs = 70;
    static constexpr s32 kVoiceFadeOutMs = 300;
    static constexpr s32 kMinReadingMs = 4000;
    // Characters read per second.
    static constexpr u32 kReadingSpeed = 12;
    // A text of this many lines or more is set closer.
    static constexpr u32 kDenseTextLines = 7;
    static constexpr f32 kArrowLayerDepth = 2000.f;

    // The windows come from the templates "TutorialWindow",
    // "TutorialWindowQuest", "TutorialWindowSmall" and
    // "TutorialWindowQuestSmall"; without any there is no script and start
    // does nothing. The hole and its guideline come from "TutorialHole" and
    // "Guideline"; the guideline is placed in `hintLayer` (the scene node
    // without one). The level (may be null) hears the end of the tutorial;
    // the buttons target (may be null) hears for every hint whether the map
    // button shows.
    GTutorialController(BaseNode* scene,
                        TemplateCollectionNode* templates,
                        CContentManager* contentManager,
                        GGameLevelScene* level,
                        BaseNode* buttonsTarget,
                        BaseNode* hintLayer = nullptr);
    ~GTutorialController() override;

    GTutorialController(const GTutorialController&) = delete;
    GTutorialController& operator=(const GTutorialController&) = delete;

    // The target is handed to the actions of every shown hint.
    void loadScript(IXMLReader& reader, IEventHandler* target);
    void loadTextHint(const core::stringw& text,
                      IEventHandler* target,
                      const core::stringw& characterRight = core::stringw());
    void setNodeMap(const core::map<SNameId, BaseNode*>& nodes);
    void setWindowsEnabled(bool enabled);
    void setSkipButtonText(const core::stringw& text);

    // Registers with the device and shows the first hint from `firstHint`
    // on; nothing without a script or a scene.
    void start(u32 firstHint = 0);
    // True while the tutorial runs; false once it has ended and removed its
    // windows and arrows.
    bool tick(s32 elapsedMs);
    // Leaves the device; the next tick ends the tutorial.
    void stop();
    // Every hint left ends at its first tick; tips are not shown.
    void skipAllHints() { SkipAll = true; }

    bool onEvent(CEvent* event) override;

    void setShowSkipButton(bool show) { ShowSkipButton = show; }
    void setVoiceEnabled(bool enabled) { VoiceEnabled = enabled; }
    void setEndWhenRead(bool end) { EndWhenRead = end; }
    // The state a quest window's character plays when the hint names none.
    void setLeftCharacterState(SNameId state) { LeftCharacterState = state; }
    // The layout state every shown window plays (the screen's shape).
    void setScreenRatioState(SNameId state) { ScreenRatioState = state; }

    // The small-window flag of the hint shown last, and whether the hole is
    // up for the current hint.
    bool areSmallWindowsShown() const { return SmallWindowsShown; }
    bool isOverlayShown() const { return OverlayShown; }
    u32 getCurrentHint() const { return CurrentHint; }
    GTutorialScript* getScript() const { return Script.get(); }
    GDialogNode* getWindow(SNameId templateName) const;
    BaseNode* getArrowLayer() const { return ArrowLayer.get(); }
    GTutorialSpotlight* getSpotlight() const { return Spotlight.get(); }
    GNineGridHoleNode* getHole() const { return Hole; }
    CSoundCue* getVoice() const { return Voice.get(); }
    bool isTextRead() const { return TextRead; }

    // At least four seconds, one more for every twelve characters.
    static s32 textReadingTimeMs(u32 length);
    // Whether reading the text may end the hint: not when it waits for time,
    // a control, a list item or a building.
    static bool canEndWhenRead(const GTutorialHint& hint);
    // The arrow pointing at `target` from `shift` away, by its angle.
    static STutorialArrowPlacement placeArrow(f32 rotation, f32 shift, const core::vector3df& target);

private:
    void createWindows(TemplateCollectionNode* templates);
    void createHole(TemplateCollectionNode* templates, BaseNode* referenceNode);

    void showHint();
    void showHole(const GTutorialHint& hint);
    void dressWindows(const GTutorialHint& hint, bool small, bool& darkeningPending);
    void dressPressMessage(GDialogNode& window, const GTutorialHint& hint);
    // False when the window has nothing to show and was hidden.
    bool dressPlainWindow(GDialogNode& window, const GTutorialHint& hint);
    bool dressQuestWindow(GDialogNode& window, const GTutorialHint& hint);
    void dressText(GDialogNode& window, const GTutorialHint& hint, const core::array<core::stringw>& texts);
    void showArrows(const GTutorialHint& hint);
    void postFinished();
    void removeWindowsAndArrows();

    void playHintVoice(const core::stringw& text);
    void stopHintVoice();

    bool onControlClicked(CEventControlClicked* event);
    bool offerToActions(CEvent* event);
    bool isSkipLocked() const;

    core::refptr<CContentManager> ContentManager;
    IEventHandler* EventTarget = nullptr;
    core::refptr<GTutorialScript> Script;
    u32 CurrentHint = 0;
    BaseNode* Scene = nullptr;
    core::refptr<BaseNode> ArrowLayer;
    core::refptr<BaseNode> ArrowTemplate;
    core::map<SNameId, GDialogNode*> Windows;
    GGameLevelScene* Level = nullptr;
    bool SkipAll = false;
    bool SkipRequested = false;
    bool ShowSkipButton = true;
    bool SkipButtonEnabled = true;
    bool VoiceEnabled = false;
    bool TextRead = false;
    bool EndWhenRead = false;
    SNameId LeftCharacterState;
    SNameId ScreenRatioState;
    core::refptr<CSoundCue> Voice;
    s32 VoiceDelay = -1;
    s32 VoiceStopTimer = -1;
    core::stringw PendingVoiceText;
    s32 ReadingTimer = -1;
    s32 ReminderTimer = -1;
    bool SmallWindowsShown = false;
    bool OverlayShown = false;
    core::refptr<GTutorialSpotlight> Spotlight;
    GNineGridHoleNode* Hole = nullptr;
    BaseNode* ButtonsTarget = nullptr;
    bool Registered = false;
    // Until it starts no hint is shown, so no action may hold input back.
    bool Started = false;
};

} // namespace qen
