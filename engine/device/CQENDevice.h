#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "device/CServicePtr.h"
#include "device/SQENDeviceParameters.h"
#include "device/linux/IPropertyTextSource.h"

namespace qen {

class CContentManager;
class CEventMouseInputMove;
class CEventSystemFlowRender;
class CEventSystemFlowUpdate;
class CProfileService;
class CProperties;
class CScheduler;
class CSoundManager;
class CTimer;
class IAudioDriver;
class ICursor;
class IContentProcessorsManager;
class IFileSystem;
class IOSOperator;
class IVideoDriver;
class SceneManager;
class SVideoModeList;

// One receiver of the device's events and its place in the delivery order.
// The device holds no reference on the receiver: a receiver removes itself
// before it dies.
struct SEventReceiverPriopityPair {
    IEventHandler* receiver;
    s32 priority;

    // Priorities only: the order of equal priorities is left to the sort.
    bool operator<(const SEventReceiverPriopityPair& o) const { return priority < o.priority; }
};

// The engine's root object, one per process (getDevice). It keeps the
// creation parameters, owns the services of a running application, keeps the
// event receivers in ascending priority and turns its timer into the update
// and render events that drive everything else. Every event it produces is
// routed to the device itself, which hands it on to its receivers.
//
// This class is the platform-free part: without a platform device it runs
// headless, with no window, no cursor control and no drivers, and the window
// operations answer as for a missing window. The platform device derives from
// it, makes the window, drivers and OS services and runs the loop. The owned
// services are public fields read directly by the engine and the game. The
// file system reads the publisher and title names through the device's
// property texts.
class CQENDevice : public IEventHandler, public IPropertyTextSource {
public:
    // The version text the device always reports, whatever the caller passed.
    static constexpr const c8* VersionText = "0.9.5";

    static constexpr u32 DefaultMinUpdateInterval = 5;
    static constexpr u32 DefaultMaxUpdateStep = 15;
    static constexpr u32 DefaultUpdateRepeatCount = 1;
    // The run loop's limit of virtual time one frame step may catch up on.
    static constexpr u32 UpdateLagLimit = 200;
    // Update or render work of this many milliseconds is reported as slow.
    static constexpr u32 SlowFrameWorkMs = 101;

    // Priorities of the services that register themselves as receivers.
    static constexpr s32 ContentProcessorsPriority = -1;
    static constexpr s32 SoundManagerPriority = 1;

    // Builds the platform-free part: parameters, property store, video-mode
    // list, timer and the reused frame events. Does not become the singleton.
    explicit CQENDevice(const SQENDeviceParameters& parameters);
    ~CQENDevice() override;

    CQENDevice(const CQENDevice&) = delete;
    CQENDevice& operator=(const CQENDevice&) = delete;

    // The headless device: the Linux file system, the audio driver and the
    // services, no window and no video driver. Null, with a log line, when a
    // video driver other than the null driver is asked for, since none can
    // be made here; an audio driver that cannot be made gives way to the
    // null audio driver. Carries one reference; sets the singleton.
    static CQENDevice* createDevice(const SQENDeviceParameters& parameters);

    // --- Overridable operations. ---

    // The device's receivers stand in for its children: dispatchToReceivers.
    bool forwardToChildren(u32 mode, CEvent* event) override;

    // Replace the video parameters and remake the driver; false here, where
    // there is no video driver to remake.
    virtual bool setVideoParameters(const SQENVideoParameters& video);
    // Replace the audio parameters and remake the audio driver: the removal
    // is announced (EET_SYSTEM_DRIVER_AUDIO_REMOVING), the old driver released, the new one made and
    // announced (EET_SYSTEM_DRIVER_AUDIO_CREATED). True when a driver exists afterwards. Needs no
    // window, so every device shares it.
    virtual bool setAudioParameters(const SQENAudioParameters& audio);
    // One pass of the run loop; false ends the application's main loop.
    // Without a platform there is no loop: false.
    virtual bool run();
    virtual void closeDevice();

    // False for null and for a receiver already present (its priority is
    // kept); otherwise adds it in priority order.
    virtual bool addEventReceiver(IEventHandler* receiver, s32 priority);
    // Removes the first entry of the receiver, keeping the others' order.
    virtual void removeEventReceiver(IEventHandler* receiver);

    // New managers for the caller, who owns the one reference; not
    // registered as receivers. A scene manager comes from the creator the
    // scene library registers (setSceneManagerCreator); null before that.
    virtual CContentManager* createContentManager();
    virtual SceneManager* createSceneManager();
    virtual CScheduler* createScheduler();

    // Makes a new scene manager with no content manager, parent or scene
    // manager of its own, one reference for the caller.
    typedef SceneManager* (*SceneManagerCreator)();
    // For every device; null forgets the creator. Main thread only.
    static void setSceneManagerCreator(SceneManagerCreator creator);

    // Window operations; without a window they do nothing and report false.
    virtual void setWindowCaption(const core::stringw& caption);
    virtual bool isWindowActive() const;
    virtual bool isWindowMinimized() const;
    virtual void minimizeWindow();
    virtual void hideApplication();
    // The Fullscreen field of the video parameters.
    virtual bool isFullscreen() const;
    // Lets the display blank and sleep while the game runs, or keeps it
    // awake. Nothing without a platform.
    virtual void setDisplaySleepAllowed(bool) {}

    // Slots kept free for later queries; they answer null.
    virtual void* getReserved0() const;
    virtual void* getReserved1() const;
    virtual void* getReserved2() const;

    // --- Frame rhythm. ---

    // One frame: update events for the virtual time passed since the last
    // update (at least minInterval, in pieces of at most maxStep, at most
    // lagLimit caught up), then the render event. With neither flag the
    // timer is stopped; with doUpdate it runs.
    void frameStep(bool doUpdate, bool doRender, u32 minInterval, u32 maxStep, u32 lagLimit);

    // Offers the event to a copy of the receiver list in order, skipping
    // receivers removed meanwhile and those whose mask lacks its category;
    // true at the first receiver that handles it.
    bool dispatchToReceivers(u32 mode, CEvent* event);

    // 0 is stored as 1.
    void setMinUpdateInterval(u32 ms) { MinUpdateInterval = ms ? ms : 1; }
    // The virtual time one frame may catch up on at most (UpdateLagLimit
    // unless changed); 0 is stored as 1.
    void setUpdateLagLimit(u32 ms) { LagLimit = ms ? ms : 1; }
    u32 getUpdateLagLimit() const { return LagLimit; }
    void setMaxUpdateStep(u32 ms) { MaxUpdateStep = ms ? ms : 1; }
    u32 getMinUpdateInterval() const { return MinUpdateInterval; }
    u32 getMaxUpdateStep() const { return MaxUpdateStep; }
    u32 getLastUpdateTime() const { return LastUpdateTime; }

    const core::array<SEventReceiverPriopityPair>& getReceivers() const { return Receivers; }

    // The text of a property of the store; empty when it is absent.
    core::stringc getPropertyText(const c8* name) const override;

    // --- State read and written by the engine and the game. ---

    SQENDeviceParameters Parameters;
    CProperties* Properties = nullptr;
    IFileSystem* FileSystem = nullptr;
    CTimer* Timer = nullptr;
    CServicePtr<ICursor> CursorControl;
    CServicePtr<IOSOperator> OSOperator;
    CServicePtr<IContentProcessorsManager> ContentProcessorsManager;
    SVideoModeList* VideoModeList = nullptr;
    CServicePtr<IVideoDriver> VideoDriver;
    CServicePtr<CSoundManager> SoundManager;
    CServicePtr<IAudioDriver> AudioDriver;
    CServicePtr<CProfileService> ProfileService;

    // Each update event is sent this many times in a row: the developer's
    // fast-forward. 0 counts as 1.
    u32 UpdateRepeatCount = DefaultUpdateRepeatCount;
    // True when the window came in through WindowId.
    bool ExternalWindow = false;
    // Kept for the application, which sets and clears it.
    bool ApplicationFlag = false;

    // The events reused for every frame, and the reused mouse move.
    CEventSystemFlowRender* RenderEvent = nullptr;
    CEventSystemFlowUpdate* UpdateEvent = nullptr;
    CEventMouseInputMove* MouseMoveEvent = nullptr;

protected:
    // The last step of a device's construction, once the file system and
    // the drivers exist: the profile service, the content processors
    // manager and the sound manager, then the update clock is set to now.
    void createServices();
    // Makes the audio driver of Parameters.Audio through the audio library
    // (see AudioLinks.h); false, logged, when none can be made.
    bool createAudioDriver();
    // createAudioDriver, and when the driver asked for cannot be made the
    // silent one instead (logged, and Parameters.Audio says so): a missing
    // sound is no reason to refuse a device.
    void createAudioDriverOrSilent();

    // Keeps the cursor image in step with the frame, when there is a cursor.
    virtual void updateCursorControl();

    // Empties the receivers and releases the services in their fixed order
    // (audio driver, video driver, profiles, sound manager, content
    // processors, file system, OS operator, cursor control, video modes,
    // timer, property store, the reused events). The destructor ends with
    // it; a platform device calls it first when its drivers must go while
    // the window still exists. Safe to call twice.
    void releaseServices();

    // The device getDevice hands out from now on; null forgets it.
    static void setInstance(CQENDevice* device);
    // The device getDevice hands out, or null when none is made yet; makes
    // none.
    static CQENDevice* peekInstance();

private:
    // The steps of createServices, in their order.
    void createProfileService();
    void createContentProcessorsManager();
    void createSoundManager();

    void sendUpdates(u32 minInterval, u32 maxStep, u32 lagLimit);
    void sendUpdateEvent(u32 elapsed, u32 repeats);
    void sendRenderEvent();
    s32 findReceiver(const IEventHandler* receiver) const;

    u32 MinUpdateInterval = DefaultMinUpdateInterval;
    u32 MaxUpdateStep = DefaultMaxUpdateStep;
    u32 LagLimit = UpdateLagLimit;
    // The virtual time up to which update events have been sent.
    u32 LastUpdateTime = 0;
    core::array<SEventReceiverPriopityPair> Receivers;
};

// The device singleton, made on the first call by the platform device with
// the default parameters (the null drivers, no window); no reference for the
// caller.
CQENDevice* getDevice();

} // namespace qen
