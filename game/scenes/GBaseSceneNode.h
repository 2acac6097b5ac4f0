#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/threads/TimerClient.h"
#include "scene/SceneNode.h"

namespace qen {

class CEventControlClickStarted;
class CEventControlClicked;
class CEventControlFocusIn;
class CEventControlFocusOut;
class CEventControlHoverIn;
class CEventControlHoverOut;
class CEventControlValueChanged;
class CEventListItemClicked;
class CEventListItemHoverIn;
class CEventListItemHoverOut;
class CEventSceneMessageBoxResult;
class CEventSceneNavigationEnd;
class CEventSceneNavigationStart;
class CEventSystemDriverVideoCreated;
class CEventSystemFlowWindowFocus;
class CProfile;
class CProfileService;
class IContent;

// The base of every game scene. Beside the engine's scene it gives a tick
// every 30 ms while the scene is the current one (from the end of its
// entering transition until it starts to leave), one overridable handler
// per event the scenes act on, the button sounds, Enter and Escape as a way
// back where a scene asks for it, the layout state of the window's shape,
// the developer statistics overlay, and the single switch to the loading
// scene through which the main menu, the map and the levels are reached.
// Holds one reference on each content given to holdContent until it goes.
class GBaseSceneNode : public SceneNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GBaseSceneNode, SceneNode, 2000, L"GBaseSceneNode")
    QEN_NODE_CLONE(GBaseSceneNode)

public:
    static constexpr u32 TickIntervalMs = 30;
    // The keys the scenes answer to.
    static constexpr u32 KeyEnter = 13;
    static constexpr u32 KeyEscape = 27;

    // What the loading scene loads (goToLoader).
    enum ELoadingMode : s32 {
        ELM_MAIN_MENU = 0,
        ELM_MAP = 1,
        ELM_LEVEL = 2,
        ELM_NAMED_SCENE = 3,
    };

    explicit GBaseSceneNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~GBaseSceneNode() override;

    // Replaces the open scenes by the loading scene, which then loads the
    // target of `mode` (a named scene is pushed over this one instead).
    // False, with a log line, when the loading scene cannot be loaded or is
    // not one; nothing changes then.
    bool goToLoader(s32 mode, const core::stringw& sceneName = core::stringw(), bool keepVisible = false);
    // The layout state ("Ratio_4/3", "Ratio_3/2", "Ratio_16/10",
    // "Ratio_16/9") nearest the window's shape, or the desktop's in full
    // screen.
    static SNameId getScreenRatioState();
    // The state for a width to height ratio; ties go to the narrower one.
    static SNameId screenRatioStateFor(f32 ratio);
    // Opens the statistics overlay in the developer mode, once per stack.
    void showDebugStatsOverlay();
    // Keeps the content loaded while the scene lives; null is ignored.
    void holdContent(IContent* content);

    s32 getElapsedTime() const { return ElapsedTime; }
    bool getKeyBack() const { return KeyBack; }
    void setKeyBack(bool keyBack) { KeyBack = keyBack; }
    // True while the base tick is attached to the scene's scheduler.
    bool isTicking() const { return TimerClient::getScheduler() != nullptr; }

    // The base tick: onUpdate with the elapsed milliseconds.
    bool tick(u32 elapsed) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // Enter and Escape go back one scene when the key-back flag is set.
    bool onKeyUp(CEventKeyInputUp* event) override;
    // Counts the elapsed time while the scene has the focus; true keeps
    // the tick.
    virtual bool onUpdate(u32 elapsedMs);
    virtual bool onApplicationClose(CEvent* event);
    virtual bool onWindowFocus(CEventSystemFlowWindowFocus* event);
    virtual bool onMessageBoxResult(CEventSceneMessageBoxResult* event);
    virtual bool onNavigation(CEventSceneNavigationStart* event);
    virtual bool onNavigatedTo(CEventSceneNavigationEnd* event);
    virtual bool onControlClickStarted(CEventControlClickStarted* event);
    virtual bool onButtonClick(CEventControlClicked* event);
    virtual bool onControlHoverIn(CEventControlHoverIn* event);
    virtual bool onControlHoverOut(CEventControlHoverOut* event);
    virtual bool onControlFocusIn(CEventControlFocusIn* event);
    virtual bool onControlFocusOut(CEventControlFocusOut* event);
    virtual bool onControlValueChanged(CEventControlValueChanged* event);
    virtual bool onListItemClicked(CEventListItemClicked* event);
    virtual bool onListItemHoverIn(CEventListItemHoverIn* event);
    virtual bool onListItemHoverOut(CEventListItemHoverOut* event);
    virtual bool onScreenResized(CEventSystemDriverVideoCreated* event);

protected:
    // The device's profile service and its active player, or null.
    static CProfileService* profileService();
    static CProfile* activeProfile();
    // Plays a sound cue of the device's sound manager.
    static void playSound(SNameId cue);
    static bool isEnterOrEscape(const CEventKeyInputUp* event);
    // For a scene that leaves its own way on Enter or Escape: the base's
    // key handling first, then `leave` on either key; whether the key was
    // taken.
    template <class Leave>
    bool leaveOnEnterOrEscape(CEventKeyInputUp* event, Leave leave) {
        if (GBaseSceneNode::onKeyUp(event))
            return true;
        if (!isEnterOrEscape(event))
            return false;
        leave();
        return true;
    }
    // The child of that name among the direct children, as a T; null when
    // absent or of another class.
    template <class T>
    static T* findDirectChild(const BaseNode* parent, const char* name) {
        if (!parent)
            return nullptr;
        return core::reflectCast<T>(parent->findChildByName(SNameId(name), 1));
    }

private:
    void playScreenRatioState();

    core::array<IContent*> HeldContents;
    s32 ElapsedTime = 0;
    bool KeyBack = false;
};

} // namespace qen
