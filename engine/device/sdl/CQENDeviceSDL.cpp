/*
 * Builds the engine's device around one SDL window and drives it. Construction brings up the
 * delegate, the system services, the window and then the drivers; after that each call of run()
 * takes either one queued event or one frame step. Events go to the delegate first and reach the
 * input translator when the delegate declines them. Parameters.Video is the record all the steps
 * share: window creation writes back what was granted, and driver creation, resizing and
 * full-screen changes read or update it. A change of video parameters drops the old driver first,
 * then settles the window, then makes the new driver.
 */
#include "device/sdl/CQENDeviceSDL.h"

#include "content/events/CEventSystemDriver.h"
#include "core/Log.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/threads/CThread.h"
#include "device/CTimer.h"
#include "device/SOpenGLPixelFormat.h"
#include "device/SVideoModeList.h"
#include "device/VideoLinks.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/linux/CFileSystemLinux.h"
#include "device/sdl/CCursorControlSDL.h"
#include "device/sdl/COSOperatorSDL.h"
#include "device/sdl/CSDLWindow.h"
#include "device/sdl/SDLDisplay.h"

#include <SDL.h>

namespace qen {

namespace {

// Routes a new event to the device and drops the creator's reference.
void routeNew(CQENDevice* device, CEvent* event) {
    RouteEvent(device, ERM_TUNNEL, event);
    event->releaseRef();
}

} // namespace

CQENDevice* CQENDeviceSDL::createDevice(const SQENDeviceParameters& parameters) {
    auto* device = new CQENDeviceSDL(parameters);
    // The constructor cannot report failure, so a missing VideoDriver is the sign of it. With
    // EDT_NULL the device is kept even without a driver.
    if (!device->VideoDriver && parameters.Video.DriverType != SQENVideoParameters::EDT_NULL) {
        device->closeDevice();
        device->run();
        device->releaseRef();
        return nullptr;
    }
    // Reached on success alone, so a failed device never becomes the singleton.
    setInstance(device);
    return device;
}

CQENDeviceSDL::CQENDeviceSDL(const SQENDeviceParameters& parameters)
    : CQENDevice(parameters), Delegate(*this), Input(*this) {
    // Events of a window that is gone are nobody's.
    CSDLSession::discardPendingEvents();
    Delegate.applicationDidFinishLaunching();

    OSOperator = new COSOperatorSDL();
    core::log(ELL_INFORMATION, L"%ls", OSOperator->getOperatingSystemVersion().c_str());
    FileSystem = new CFileSystemLinux(this);
    readDisplayModes(*VideoModeList);

    // The window is first made as an ordinary one and switched here. With the null driver
    // createWindow returns false and there is nothing to switch.
    if (createWindow() && Parameters.Video.Fullscreen)
        enterFullscreen();
    createVideoDriver();
    createAudioDriverOrSilent();
    createServices();
}

CQENDeviceSDL::~CQENDeviceSDL() {
    // The drivers go while their context and SDL still exist; the window,
    // then SDL, after them.
    releaseServices();
    closeDevice();
}

// --- Window. ---

bool CQENDeviceSDL::createWindow() {
    SQENVideoParameters& video = Parameters.Video;
    if (video.DriverType == SQENVideoParameters::EDT_NULL)
        return false;
    // The window survives a change of driver. Its handle is written again because
    // setVideoParameters has just overwritten the parameters with the caller's.
    if (Window) {
        video.WindowId = Window->getHandle();
        return true;
    }
    // A handle passed in means that somebody else owns the window, and run() then leaves the event
    // queue to that owner.
    ExternalWindow = video.WindowId != nullptr;
    if (ExternalWindow)
        Window = CSDLWindow::adopt(static_cast<SDL_Window*>(video.WindowId));
    else if (!createOpenGLWindow())
        return false;
    DesktopHeight = getDesktopMode().Height;
    createCursorControl();
    return true;
}

bool CQENDeviceSDL::createOpenGLWindow() {
    SQENVideoParameters& video = Parameters.Video;
    if (!Session.hasVideo()) {
        core::log(ELL_ERROR, "Could not create a window: no display");
        return false;
    }
    const core::stringw title(propertyValueToStringW(Properties->get("TitleCaption").get()));
    SOpenGLPixelFormat format = makePixelFormatRequest(video);
    // Each candidate is tried by making a real window and context, so a format counts as found
    // only when both exist. CSDLWindow::create destroys the window again when its context fails,
    // so rejected candidates leave nothing behind.
    const bool found = choosePixelFormat(format, [&](const SOpenGLPixelFormat& candidate) {
        Window = CSDLWindow::create(title, video.WindowSize, video.Fullscreen, candidate);
        return Window != nullptr;
    });
    // The parameters now describe the format the search ended on, not the request: with 0 stencil
    // bits, Stencilbuffer becomes false.
    video.AntiAlias = static_cast<u8>(format.samples);
    video.Stencilbuffer = format.stencilBits != 0;
    if (!found) {
        core::log(ELL_ERROR, "Could not create a window with an OpenGL context: %s", SDL_GetError());
        return false;
    }
    // Vsync is not essential: a refusal is logged and the window is kept. The call acts on the
    // context that create has just made current.
    if (!Window->setSwapInterval(video.Vsync ? 1 : 0))
        core::log(ELL_DEBUG, "The swap interval cannot be set here: %s", SDL_GetError());
    // A full-screen window was placed at the display's origin and stays there until
    // enterFullscreen takes over.
    if (!video.Fullscreen)
        Window->centre();
    Window->bringToFront();
    return true;
}

void CQENDeviceSDL::createCursorControl() {
    auto* cursor = new CCursorControlSDL(Window ? Window->getHandle() : nullptr);
    cursor->setFullscreen(Parameters.Video.Fullscreen);
    CursorControl = cursor;
}

// Callers test the result for null, since a device without a window need not have a cursor
// control.
CCursorControlSDL* CQENDeviceSDL::getCursorControlSDL() const {
    return static_cast<CCursorControlSDL*>(CursorControl.get());
}

void CQENDeviceSDL::enterFullscreen() {
    if (!Window || Window->isFullscreen())
        return;
    Window->setFullscreen(true);
    Window->bringToFront();
}

void CQENDeviceSDL::leaveFullscreen() {
    if (!Window || !Window->isFullscreen())
        return;
    if (!Window->setFullscreen(false))
        return;
    // SDL leaves the window at the desktop's size.
    Window->setContentSize(Parameters.Video.WindowSize);
    Window->centre();
    Window->bringToFront();
}

// --- Drivers. ---

bool CQENDeviceSDL::createVideoDriver() {
    const SVideoLinks& links = getVideoLinks();
    const s32 type = Parameters.Video.DriverType;
    bool made = false;
    switch (type) {
    case SQENVideoParameters::EDT_NULL:
        made = links.createNullDriver && links.createNullDriver(*this);
        if (!links.createNullDriver)
            core::log(ELL_ERROR, "No video library registered: no null video driver");
        break;
    case SQENVideoParameters::EDT_DIRECT3D8:
        core::log(ELL_ERROR, "DIRECT3D8 Driver is not available under Linux. Try OPENGL");
        break;
    case SQENVideoParameters::EDT_DIRECT3D9:
        core::log(ELL_ERROR, "DIRECT3D9 Driver is not available under Linux. Try OPENGL");
        break;
    case SQENVideoParameters::EDT_OPENGL:
        // The device is passed twice: as the device, and as the context owner through which the
        // driver finds GL functions and shows its frames.
        made = Window && links.createOpenGLDriver && links.createOpenGLDriver(*this, this);
        if (!made)
            core::log(ELL_ERROR, "Could not create OpenGL driver.");
        break;
    default:
        core::log(ELL_ERROR, "Unable to create video driver of unknown type.");
        break;
    }
    // The factory must both report success and leave a driver in VideoDriver before anything is
    // announced.
    if (!made || !VideoDriver)
        return false;
    // A kept window may still have its old size when new parameters arrive, so it is fitted to
    // WindowSize here. An adopted window keeps the size its owner gave it, and a full-screen one
    // that of the desktop.
    if (Window && !Window->isAdopted() && !Window->isFullscreen()) {
        Window->setContentSize(Parameters.Video.WindowSize);
        Window->centre();
    }
    // Set before the event is routed, so receivers of it already find the window active.
    Active = true;
    routeNew(this, new CEventSystemDriverVideoCreated(VideoDriver));
    return true;
}

void CQENDeviceSDL::releaseVideoDriver() {
    // Announced while VideoDriver is still held, so receivers can let go of what they made with
    // it. The event goes out even when there is no driver.
    routeNew(this, new CEventSystemDriverVideoRemoving());
    VideoDriver.release();
}

bool CQENDeviceSDL::setVideoParameters(const SQENVideoParameters& video) {
    // Both values are saved before the overwrite, as they decide below which way the switch goes.
    const bool wasFullscreen = Parameters.Video.Fullscreen;
    const s32 previousType = Parameters.Video.DriverType;
    Parameters.Video = video;
    if (CCursorControlSDL* cursor = getCursorControlSDL())
        cursor->setFullscreen(video.Fullscreen);
    releaseVideoDriver();

    // Leaving the null driver for a real one is a first start, because no window exists yet. The
    // old Fullscreen flag then says nothing about a window: if it was true and stays true, the
    // plain comparison would give no switch, so a first start looks at the new flag alone.
    const bool first =
        !Window && previousType == SQENVideoParameters::EDT_NULL && video.DriverType != SQENVideoParameters::EDT_NULL;
    const bool goFullscreen = first ? video.Fullscreen : !wasFullscreen && video.Fullscreen;
    const bool leaveFull = wasFullscreen && !first && !video.Fullscreen;
    const SVideoMode& desktop = VideoModeList->DesktopMode;
    // A desktop size of 0 means it is not known, and the requested size is kept.
    if (video.Fullscreen && video.FullscreenWithDesktopResolution && desktop.Width > 0 && desktop.Height > 0)
        Parameters.Video.WindowSize = core::size2di(desktop.Width, desktop.Height);

    // The result can be ignored, because the full-screen switches and createVideoDriver test
    // Window themselves.
    createWindow();
    if (goFullscreen) {
        enterFullscreen();
        return createVideoDriver();
    }
    if (!leaveFull)
        return createVideoDriver();
    leaveFullscreen();
    const bool made = createVideoDriver();
    // The first frame after full screen is drawn at once, before any update.
    routeNew(this, new CEventSystemFlowRender());
    return made;
}

// --- Run loop. ---

bool CQENDeviceSDL::computeActive() const {
    if (!Delegate.isApplicationActive())
        return false;
    // Without a window the application's own state decides, so a device on the null driver still
    // runs frames.
    return !Window || (!Window->isHidden() && !isWindowMinimized());
}

bool CQENDeviceSDL::run() {
    Timer->tick();
    const u32 minInterval = getMinUpdateInterval();
    const u32 maxStep = getMaxUpdateStep();
    const u32 lagLimit = getUpdateLagLimit();
    if (ExternalWindow) {
        // The window's owner runs the event loop.
        frameStep(true, true, minInterval, maxStep, lagLimit);
        return true;
    }
    SDL_Event event;
    // Events come before the close check, so what is still queued after a close request is
    // dispatched before run() returns false. Frames wait until the queue is empty.
    if (SDL_PollEvent(&event)) {
        dispatchSystemEvent(event);
        return true;
    }
    if (CloseRequested || Delegate.mustQuit())
        return false;

    // Worked out anew on each pass without an event, because the window can be hidden or minimised
    // with no change of activation.
    Active = computeActive();
    CCursorControlSDL* cursor = getCursorControlSDL();
    if (!Active && cursor)
        cursor->updateForPointer(cursor->getPosition(), true);
    frameStep(Active, Active, minInterval, maxStep, lagLimit);
    // While inactive, 20 ms of sleep holds the loop to at most about 50 passes a second. While
    // active, a minimum update interval of 0 means no sleep at all.
    if (!Active)
        sleepMs(InactiveSleepMs);
    else if (minInterval != 0)
        sleepMs(FrameSleepMs);
    return true;
}

void CQENDeviceSDL::dispatchSystemEvent(const SDL_Event& event) {
    if (!Delegate.handleEvent(event))
        Input.translate(event);
}

void CQENDeviceSDL::sleep(u32 ms, bool pauseTimer) {
    // A clock that is already stopped must stay so: the start() below would set it running against
    // the wish of whoever stopped it.
    if (!pauseTimer || Timer->isStopped()) {
        sleepMs(ms);
        return;
    }
    Timer->stop();
    sleepMs(ms);
    Timer->start();
}

void CQENDeviceSDL::closeDevice() {
    CQENDevice::closeDevice();
    if (Window) {
        // Leaving full screen and hiding are for the device's own window; an adopted one is left
        // as it stands.
        if (!Window->isAdopted()) {
            if (Window->isFullscreen())
                Window->setFullscreen(false);
            Window->hide();
        }
        delete Window;
        // Cleared so that a second call, such as the destructor's after an explicit close, skips
        // the deleted window.
        Window = nullptr;
    }
    // The cursor control was given the window's handle and outlives the window, so it has to drop
    // it.
    if (CCursorControlSDL* cursor = getCursorControlSDL())
        cursor->forgetWindow();
    Active = false;
    CloseRequested = true;
}

// --- Window operations. ---

void CQENDeviceSDL::setWindowCaption(const core::stringw& caption) {
    if (Window)
        Window->setTitle(caption);
}

bool CQENDeviceSDL::isWindowMinimized() const {
    // Either source is enough: SDL's window flag or the state the delegate has recorded.
    return Window && (Window->isMinimized() || Delegate.isWindowMinimized());
}

void CQENDeviceSDL::minimizeWindow() {
    if (Window)
        Window->minimize();
}

void CQENDeviceSDL::hideApplication() { minimizeWindow(); }

void CQENDeviceSDL::setDisplaySleepAllowed(bool allow) {
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// --- OpenGL context. ---

void* CQENDeviceSDL::getProcAddress(const c8* name) { return Window ? Window->getProcAddress(name) : nullptr; }

void CQENDeviceSDL::flushBuffer() {
    // An adopted window is wrapped without a context, so nothing is swapped for it here.
    if (Window && Window->hasContext())
        Window->swapBuffers();
}

// --- Delegate notifications. ---

void CQENDeviceSDL::onActivationChange(bool active) {
    // Set first, so a receiver asking isWindowActive gets the new state. The next pass of run()
    // without an event recomputes it from the window as well.
    Active = active;
    routeNew(this, new CEventSystemFlowApplicationActive(active));
    routeNew(this, new CEventSystemFlowWindowFocus(active));
}

void CQENDeviceSDL::onWindowResize(int width, int height) {
    // The size is recorded even without a driver; the driver is told when there is one and its
    // library registered a resize function.
    Parameters.Video.WindowSize = core::size2di(width, height);
    const SVideoLinks& links = getVideoLinks();
    if (VideoDriver && links.resizeDriver)
        links.resizeDriver(*this, core::size2du(static_cast<u32>(width), static_cast<u32>(height)));
}

} // namespace qen
