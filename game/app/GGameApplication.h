#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "core/math/Rect.h"
#include "core/math/Size2d.h"
#include "core/refptr.h"
#include "device/SQENDeviceParameters.h"
#include "game/app/GStartupChoices.h"
#include "game/app/GVolumeFades.h"
#include "video/SVideoMaterial.h"

namespace qen {

class CContentManager;
class CEventKeyInputDown;
class CEventKeyInputUp;
class CEventSystemDriverVideoCreated;
class CEventSystemFlowRender;
class CEventSystemFlowUpdate;
class CEventSystemFlowWindowFocus;
class CProfile;
class CQENDevice;
class CScheduler;
class CSoftwareImage;
class EventMap;
class GGlobalConfig;
class GLogosConfig;
class GObjectsConfiguration;
class IContent;
class IVideoDriver;
class SceneManager;

// Where the game's data lies and how it was started.
struct SGameStartOptions {
    // The folder holding "assets" and the language folders; absolute.
    core::stringw dataFolder;
    // The language folder's name inside it ("assets_en"); empty for none.
    core::stringw languageFolder;
    // The developer keys are on from the start (the --developer switch).
    bool developer = false;
    // Game milliseconds per real millisecond (GGameApplication::setClockSpeed).
    // Only the scripted run of the game sets it; the command line never does.
    u32 clockSpeed = 1;
};

// The game's one application object: it configures the device (timing,
// application names, the profile key and defaults, the window and the
// drivers), makes the content manager, two schedulers and two scene
// managers, mounts the data and shows the logos scene. Afterwards it is the
// device's receiver of priority 0: it draws every frame with the letterbox
// bars, runs the volume fades and the cache release, follows the window's
// focus and handles the keys that work everywhere and the developer keys.
// Game code reaches it through GGameApplication::instance.
//
// Made once by main, which holds its one reference; the destructor takes
// every receiver it registered off the device before releasing anything.
class GGameApplication : public IEventHandler {
public:
    // Delivery priorities of the objects the application registers.
    static constexpr s32 ApplicationPriority = 0;
    static constexpr s32 ContentManagerPriority = 1;
    static constexpr s32 SchedulerPriority = 2;
    static constexpr s32 SceneManagerPriority = 2;
    // The run loop's update rhythm: at least this many milliseconds between
    // updates, in steps of at most this many.
    static constexpr u32 UpdateMinIntervalMs = 10;
    static constexpr u32 UpdateMaxStepMs = 200;
    // With a faster clock every update is one step of this length, the
    // level's tick, at most one a frame: the game's logic moves in the same
    // steps and only more of them fall into a real second (as many as the
    // frames allow, up to the speed).
    static constexpr u32 FastClockStepMs = 20;
    // Where the level's scene manager sits below every menu scene.
    static constexpr f32 LevelSceneManagerDepth = -4000.f;
    // Milliseconds of update time between two releases of unused content.
    static constexpr s32 ContentReleaseIntervalMs = 5000;
    // Sounds larger than this many bytes are streamed.
    static constexpr u32 StreamingThresholdBytes = 262144;
    // The cursor image's hot spot.
    static constexpr s32 CursorHotSpot = 2;
    // Colour depths up to this use the system arrow instead of an image.
    static constexpr s32 ImageCursorMinDepth = 17;
    // Fades of the sound settings: normal and during a quest dialogue.
    static constexpr s32 SoundFadeMs = 500;
    static constexpr s32 QuestDialogueFadeMs = 100;
    // The sound channels (groups) and what each carries.
    enum ESoundChannel : s32 { ESC_SOUNDS = 0, ESC_MUSIC = 1, ESC_MORE_SOUNDS = 2, ESC_UNTHROTTLED = 3 };
    static constexpr s32 SoundChannelCount = 4;

    // Registers node classes with the engine's node factory; the game's
    // scene library hands the start-up ones in (setStartupClassRegistration).
    typedef void (*ClassRegistration)();

    // The one application: set by the constructor, null again as soon as
    // the destructor begins.
    static GGameApplication* instance;
    // The developer keys are on (screenshots, clear colour, reloading,
    // update repeat, dictionary switch); scenes read it for their own keys.
    static bool developerMode;
    // The two dictionaries the developer key F3 alternates, relative to the
    // main data folder; and the one F3 loaded last.
    static const wchar_t* const dictionaryPaths[2];
    static s32 dictionaryIndex;

    // The classes init registers before the first scene loads. Kept until
    // replaced; null registers none.
    static void setStartupClassRegistration(ClassRegistration registration);

    // Takes the device (getDevice makes it on first use with its defaults)
    // and reads the desktop's colour depth.
    GGameApplication();
    ~GGameApplication() override;

    GGameApplication(const GGameApplication&) = delete;
    GGameApplication& operator=(const GGameApplication&) = delete;

    // The start-up, once, right after construction. False, with a log line,
    // when the window, both audio drivers or the first scene fail.
    bool init(const SGameStartOptions& options);
    // One pass of the run loop; false once the game ends.
    bool runFrame();
    // Runs the game's clock `speed` times faster than real time (0 counts as
    // 1) with updates in fixed steps of FastClockStepMs, one a frame at most;
    // 1 restores the real time and the usual update rhythm. Timings read from the real clock
    // (the edit field's key delay, the frame counter) keep their pace.
    void setClockSpeed(u32 speed);
    u32 getClockSpeed() const;
    // Holds the content (one reference) until the application goes.
    void keepContent(IContent* content);

    bool onEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // --- Window, cursor and sound settings. ---

    // Fits the main scene manager into the window and places the bars.
    void alignScreen();
    void applyAutoWideMode();
    // "FullScreen" and "AutoWideMode" of the active profile, to the window.
    void applyDisplaySettings();
    // Switches full screen on or off and stores the choice in the active
    // profile; when the window cannot be switched the old mode stays and
    // nothing is stored.
    void setFullScreen(bool on);
    // Lets the display sleep or keeps it awake; repeated calls of one kind
    // change nothing. Always true.
    bool setDisplaySleep(bool allow);
    void updateCursor();
    void fadeChannelVolume(s32 channel, s32 durationMs, f32 targetVolume);
    void applySoundSettings(bool questDialogue);
    bool isHeroicMode() const;
    void setHeroicMode(bool on);

    // --- Event handlers (public for the tests and the loading scene). ---

    virtual bool onVideoDriverRemoving(CEvent* event);
    virtual bool onVideoDriverCreated(CEventSystemDriverVideoCreated* event);
    virtual bool onColorDepthChanged(CEvent* event);
    virtual bool onScreenChanged(CEvent* event);
    virtual bool onUpdate(CEventSystemFlowUpdate* event);
    virtual bool onRender(CEventSystemFlowRender* event);
    virtual bool onWindowFocus(CEventSystemFlowWindowFocus* event);
    virtual bool onCloseRequest(CEvent* event);
    virtual bool onApplicationClose(CEvent* event);
    virtual bool onKeyDown(CEventKeyInputDown* event);
    virtual bool onKeyUp(CEventKeyInputUp* event);

    // Draws one frame cleared with `clear` (ARGB) and reads it back before
    // it is shown; null without a video driver. One reference for the caller.
    CSoftwareImage* captureFrame(u32 clear);
    // Saves a screenshot with its opacity into the user folder; false when
    // none could be made.
    bool takeScreenshot();
    // Reads the objects configuration again from its three files.
    void reloadObjectsConfiguration();
    // Loads the next of the two developer dictionaries and tells every
    // text; true when the key was used.
    bool switchDictionary();

    // --- What game code reads. ---

    CContentManager* getContentManager() const { return contentManager.get(); }
    SceneManager* getSceneManager() const { return sceneManager.get(); }
    SceneManager* getLevelSceneManager() const { return levelSceneManager.get(); }
    CScheduler* getMainScheduler() const { return mainScheduler.get(); }
    CScheduler* getLevelScheduler() const { return levelScheduler.get(); }
    GGlobalConfig* getGlobalConfig() const { return globalConfig.get(); }
    GLogosConfig* getLogosConfig() const { return logosConfig.get(); }
    GObjectsConfiguration* getObjectsConfiguration() const { return objectsConfiguration.get(); }
    const SQENDeviceParameters& getDeviceParameters() const { return deviceParameters; }
    bool isFullscreen() const { return deviceParameters.Video.Fullscreen; }
    s32 getColorDepth() const { return colorDepth; }
    const core::size2d<int>& getWindowSize() const { return windowSize; }
    const core::recti& getFirstBar() const { return firstBar; }
    const core::recti& getSecondBar() const { return secondBar; }
    u32 getClearColor() const { return clearColor; }
    const GVolumeFades& getVolumeFades() const { return volumeFades; }
    const SGameStartOptions& getStartOptions() const { return startOptions; }
    bool isDisplaySleepBlocked() const { return displaySleepBlocked; }
    s32 getTotalUpdateMs() const { return totalUpdateMs; }

    // The desktop as the device's mode list reports it.
    s32 getDesktopWidth() const;
    s32 getDesktopHeight() const;

private:
    // The steps of init, in their order.
    void configureDevice();
    void loadProfiles();
    void chooseVideoParameters();
    bool createDrivers();
    void createManagers();
    void mountData();
    void setUpSound();
    void readConfiguration();
    bool showFirstScene();

    // The active profile, or the common set when none is active.
    CProfile* getSettingsSet() const;
    // Applies the window parameters; false when the device refused them.
    bool applyVideoParameters();
    void registerReceiver(IEventHandler* receiver, s32 priority);
    void unregisterReceiver(IEventHandler* receiver);
    // The frame's drawing between its begin and its end: the main scene
    // manager, what the quad batch still holds, and the bars.
    void drawFrameContent(IVideoDriver* driver);

    core::vector2df designSize{DesignWidth, DesignHeight};
    core::recti firstBar{0, 0, 0, 768};
    core::recti secondBar{1024, 0, 1024, 768};
    // ARGB; transparent black.
    u32 clearColor = 0;
    SQENDeviceParameters deviceParameters;
    core::refptr<CScheduler> mainScheduler;
    core::refptr<CScheduler> levelScheduler;
    core::refptr<SceneManager> sceneManager;
    core::refptr<SceneManager> levelSceneManager;
    core::refptr<CContentManager> contentManager;
    core::refptr<GGlobalConfig> globalConfig;
    core::refptr<GLogosConfig> logosConfig;
    core::refptr<GObjectsConfiguration> objectsConfiguration;
    core::array<IContent*> keptContents;
    s32 lastUpdateMs = 0;
    s32 totalUpdateMs = 0;
    // Update milliseconds since the last release of unused content.
    s32 contentReleaseCounter = 0;
    core::size2d<int> normalWindowSize{1024, 768};
    core::size2d<int> wideWindowSize{1228, 768};
    core::size2d<int> windowSize{1024, 768};
    SVideoMaterial barMaterial;
    GVolumeFades volumeFades;
    core::stringw fullscreenCursorImage{L"scenes/CursorFullScreen.png"};
    core::stringw windowCursorImage{L"scenes/CursorWindow.png"};
    s32 colorDepth = 32;
    bool displaySleepBlocked = false;
    SGameStartOptions startOptions;
    // The receivers registered with the device, taken off in reverse.
    core::array<IEventHandler*> registeredReceivers;
    CQENDevice* device = nullptr;
};

} // namespace qen
