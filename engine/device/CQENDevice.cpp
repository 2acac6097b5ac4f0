#include "device/CQENDevice.h"

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/events/CEventSystemDriver.h"
#include "core/events/CEventSystemFlow.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/threads/CScheduler.h"
#include "device/AudioLinks.h"
#include "device/CLogger.h"
#include "device/CTimer.h"
#include "device/DeviceServices.h"
#include "device/ICursor.h"
#include "device/SVideoModeList.h"
#include "device/events/CEventMouseInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/linux/CFileSystemLinux.h"
#include "device/profiles/CProfileService.h"
#include "device/sdl/CQENDeviceSDL.h"

namespace qen {

namespace {

// The process's device; set by createDevice, cleared by that device's
// destructor.
CQENDevice* DeviceInstance = nullptr;

// Registered by the scene library, which lies above the device.
CQENDevice::SceneManagerCreator SceneManagerMaker = nullptr;

// The device wants every category for itself: what its receivers want is
// tested per receiver.
constexpr u32 AllCategories = 0xFFFFFFFFu;

void logDevice(const core::stringc& text, s32 level) {
    if (CLogger* logger = CLogger::getInstance())
        logger->log(text, level);
}

// Timing remarks go out below the default threshold: a developer lowers the
// log level to see them.
void logTiming(const c8* label, u32 ms) {
    core::stringc text(label);
    text.append(core::stringc(ms));
    logDevice(text, ELL_DEBUG);
}

template <class T>
void releaseAndClear(T*& object) {
    if (object)
        object->releaseRef();
    object = nullptr;
}

} // namespace

CQENDevice::CQENDevice(const SQENDeviceParameters& parameters) {
    Parameters.Video = parameters.Video;
    Parameters.Audio = parameters.Audio;
    Parameters.SDK_version_do_not_use = VersionText;
    setCategoryMask(AllCategories);
    // The device library's members of the engine services (the dictionary).
    registerDeviceServices();

    // Defaults until the application names itself; the user folder and the
    // window caption are built from them.
    Properties = new CProperties();
    Properties->setStringW("PublisherName", L"QEN");
    Properties->setStringW("TitleName", L"QEN Title");
    Properties->setStringW("TitleCaption", L"QEN Title");

    VideoModeList = new SVideoModeList();
    Timer = new CTimer();

    RenderEvent = new CEventSystemFlowRender();
    UpdateEvent = new CEventSystemFlowUpdate(1);
    MouseMoveEvent = new CEventMouseInputMove(0, 0);

    logDevice(core::stringc("QEN Game Engine version ") + VersionText, ELL_INFORMATION);
}

CQENDevice::~CQENDevice() {
    releaseServices();
    if (DeviceInstance == this)
        DeviceInstance = nullptr;
}

void CQENDevice::releaseServices() {
    Receivers.clear();

    AudioDriver.release();
    VideoDriver.release();
    ProfileService.release();
    SoundManager.release();
    ContentProcessorsManager.release();
    releaseAndClear(FileSystem);
    OSOperator.release();
    CursorControl.release();
    releaseAndClear(VideoModeList);
    releaseAndClear(Timer);
    releaseAndClear(Properties);
    releaseAndClear(RenderEvent);
    releaseAndClear(UpdateEvent);
    releaseAndClear(MouseMoveEvent);
}

void CQENDevice::setInstance(CQENDevice* device) { DeviceInstance = device; }

CQENDevice* CQENDevice::peekInstance() { return DeviceInstance; }

CQENDevice* CQENDevice::createDevice(const SQENDeviceParameters& parameters) {
    if (parameters.Video.DriverType != SQENVideoParameters::EDT_NULL) {
        logDevice(core::stringc("No video driver of type ") + core::stringc(parameters.Video.DriverType) +
                      " can be made without a platform",
                  ELL_ERROR);
        return nullptr;
    }
    CQENDevice* device = new CQENDevice(parameters);
    device->FileSystem = new CFileSystemLinux(device);
    device->createAudioDriverOrSilent();
    device->createServices();
    DeviceInstance = device;
    return device;
}

bool CQENDevice::createAudioDriver() {
    const SAudioLinks& links = getAudioLinks();
    if (!links.createAudioDriver) {
        // The audio library was not linked in: no driver of any type.
        logDevice("No audio library registered; running silent", ELL_WARNING);
        return false;
    }
    return links.createAudioDriver(*this);
}

void CQENDevice::createAudioDriverOrSilent() {
    if (createAudioDriver() || Parameters.Audio.DriverType == SQENAudioParameters::EDT_NULL)
        return;
    logDevice("Falling back to the null audio driver", ELL_WARNING);
    Parameters.Audio.DriverType = SQENAudioParameters::EDT_NULL;
    createAudioDriver();
}

void CQENDevice::createServices() {
    createProfileService();
    createContentProcessorsManager();
    createSoundManager();
    LastUpdateTime = Timer->getTime();
}

void CQENDevice::createProfileService() { ProfileService = new CProfileService(FileSystem, Properties); }

void CQENDevice::createContentProcessorsManager() {
    // Registered ahead of every other receiver, so that the processors hold
    // the new driver before any content manager hands them their contents.
    // The node factory and the processors themselves belong to the libraries
    // above, whose registered creators fill the manager's slots as it is made.
    auto* processors = new CContentProcessorsManager(VideoDriver, AudioDriver, FileSystem, nullptr);
    ContentProcessorsManager = processors;
    addEventReceiver(processors, ContentProcessorsPriority);
}

void CQENDevice::createSoundManager() {
    if (getAudioLinks().createSoundManager)
        getAudioLinks().createSoundManager(*this);
}

// --- Overridable operations. ---

bool CQENDevice::forwardToChildren(u32 mode, CEvent* event) { return dispatchToReceivers(mode, event); }

bool CQENDevice::setVideoParameters(const SQENVideoParameters&) { return false; }

bool CQENDevice::setAudioParameters(const SQENAudioParameters& audio) {
    Parameters.Audio = audio;
    auto* removing = new CEventSystemDriverAudioRemoving();
    RouteEvent(this, ERM_TUNNEL, removing);
    removing->releaseRef();
    if (AudioDriver && getAudioLinks().releaseAudioDriver)
        getAudioLinks().releaseAudioDriver(*this);
    return createAudioDriver();
}

bool CQENDevice::run() { return false; }

void CQENDevice::closeDevice() { logDevice("closeDevice() was called", ELL_INFORMATION); }

bool CQENDevice::addEventReceiver(IEventHandler* receiver, s32 priority) {
    if (!receiver || findReceiver(receiver) >= 0)
        return false;
    Receivers.push_back(SEventReceiverPriopityPair{receiver, priority});
    Receivers.sort();
    return true;
}

void CQENDevice::removeEventReceiver(IEventHandler* receiver) {
    const s32 index = findReceiver(receiver);
    if (index >= 0)
        Receivers.erase(static_cast<u32>(index));
}

CContentManager* CQENDevice::createContentManager() {
    return new CContentManager(VideoDriver, FileSystem, ContentProcessorsManager);
}

SceneManager* CQENDevice::createSceneManager() { return SceneManagerMaker ? SceneManagerMaker() : nullptr; }

void CQENDevice::setSceneManagerCreator(SceneManagerCreator creator) { SceneManagerMaker = creator; }

CScheduler* CQENDevice::createScheduler() { return new CScheduler(); }

void CQENDevice::setWindowCaption(const core::stringw&) {}

bool CQENDevice::isWindowActive() const { return false; }

bool CQENDevice::isWindowMinimized() const { return false; }

void CQENDevice::minimizeWindow() {}

void CQENDevice::hideApplication() {}

bool CQENDevice::isFullscreen() const { return Parameters.Video.Fullscreen; }

void* CQENDevice::getReserved0() const { return nullptr; }

void* CQENDevice::getReserved1() const { return nullptr; }

void* CQENDevice::getReserved2() const { return nullptr; }

void CQENDevice::updateCursorControl() {
    if (CursorControl)
        CursorControl->update();
}

// --- Frame rhythm. ---

void CQENDevice::frameStep(bool doUpdate, bool doRender, u32 minInterval, u32 maxStep, u32 lagLimit) {
    if (!doUpdate && !doRender) {
        if (!Timer->isStopped())
            Timer->stop();
        return;
    }
    updateCursorControl();

    if (doUpdate) {
        if (Timer->isStopped())
            Timer->start();
        const u32 startedAt = CTimer::getRealTime();
        sendUpdates(minInterval, maxStep, lagLimit);
        const u32 spent = CTimer::getRealTime() - startedAt;
        if (spent >= SlowFrameWorkMs)
            logTiming("Update time: ", spent);
    } else if (!Timer->isStopped()) {
        Timer->stop();
    }

    if (doRender)
        sendRenderEvent();
}

void CQENDevice::sendUpdates(u32 minInterval, u32 maxStep, u32 lagLimit) {
    // A step or a count of 0 would never catch up with the clock.
    const u32 step = maxStep ? maxStep : 1;
    const u32 repeats = UpdateRepeatCount ? UpdateRepeatCount : 1;
    const u32 now = Timer->getTime();

    // Unsigned on purpose: a LastUpdateTime ahead of the clock (left by a
    // repeat count above 1) reads as a huge lag and is pulled back here, so
    // each frame of fast-forward delivers a full lagLimit step.
    if (now - LastUpdateTime > lagLimit) {
        logTiming("Update lag: ", now - LastUpdateTime - lagLimit);
        LastUpdateTime = now - lagLimit;
    }

    // From here on the gap is at most lagLimit and never wraps, so the tests
    // compare gaps rather than sums that could overflow at the clock's wrap.
    const u32 gap = now - LastUpdateTime;
    if (gap < minInterval)
        return;
    if (gap <= step) {
        sendUpdateEvent(gap, repeats);
        LastUpdateTime = now + (repeats - 1) * gap;
        return;
    }

    // A longer gap goes out in whole steps; the remainder waits for the next
    // frame. The remainder is signed: repeats can carry the updates past now.
    s64 remaining = gap;
    do {
        sendUpdateEvent(step, repeats);
        LastUpdateTime += repeats * step;
        remaining -= static_cast<s64>(repeats) * step;
    } while (remaining >= step);
}

void CQENDevice::sendUpdateEvent(u32 elapsed, u32 repeats) {
    UpdateEvent->elapsed = elapsed;
    for (u32 i = 0; i < repeats; ++i)
        RouteEvent(this, ERM_TUNNEL, UpdateEvent);
}

void CQENDevice::sendRenderEvent() {
    const u32 startedAt = CTimer::getRealTime();
    RouteEvent(this, ERM_TUNNEL, RenderEvent);
    const u32 spent = CTimer::getRealTime() - startedAt;
    if (spent >= SlowFrameWorkMs)
        logTiming("Render time: ", spent);
}

core::stringc CQENDevice::getPropertyText(const c8* name) const {
    if (!Properties || !name)
        return core::stringc();
    return propertyValueToString(Properties->get(name).get());
}

// --- Receivers. ---

bool CQENDevice::dispatchToReceivers(u32 mode, CEvent* event) {
    if (!event)
        return false;
    // A receiver may add or remove receivers while it handles the event.
    const core::array<SEventReceiverPriopityPair> snapshot(Receivers);
    for (const SEventReceiverPriopityPair& entry : snapshot) {
        if (findReceiver(entry.receiver) < 0 || !entry.receiver->wantsEvent(*event))
            continue;
        if (RouteEvent(entry.receiver, mode, event))
            return true;
    }
    return false;
}

s32 CQENDevice::findReceiver(const IEventHandler* receiver) const {
    for (u32 i = 0; i < Receivers.size(); ++i) {
        if (Receivers[i].receiver == receiver)
            return static_cast<s32>(i);
    }
    return -1;
}

CQENDevice* getDevice() {
    if (!DeviceInstance)
        CQENDeviceSDL::createDevice(SQENDeviceParameters());
    return DeviceInstance;
}

} // namespace qen
