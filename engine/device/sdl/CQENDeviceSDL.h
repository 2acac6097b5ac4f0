#pragma once

#include "device/CQENDevice.h"
#include "device/IOpenGLContextOwner.h"
#include "device/sdl/CAppDelegateSDL.h"
#include "device/sdl/CInputTranslatorSDL.h"
#include "device/sdl/CSDLSession.h"

union SDL_Event;

namespace qen {

class CCursorControlSDL;
class CSDLWindow;

// The device on Linux, over SDL2: it owns the game window with its OpenGL
// context, switches between the window and full screen, polls the system's
// event queue one event per pass of the run loop, turns system events into
// the engine's events and runs the frame step while the application is
// active. It makes the video driver on its context and the audio driver,
// replaces them when the parameters change, and shows each drawn frame
// when the OpenGL driver ends it (flushBuffer).
//
// Made by getDevice (or createDevice) and owned by whoever holds its one
// reference. Main thread only; SDL's video is started by the device and
// ended when it goes, so a process can make one device after another.
class CQENDeviceSDL : public CQENDevice, public IOpenGLContextOwner {
public:
    // How long a pass of the run loop sleeps while the application is
    // inactive, and after a frame while it is active.
    static constexpr u32 InactiveSleepMs = 20;
    static constexpr u32 FrameSleepMs = 1;
    // The audio driver's place among the receivers.
    static constexpr s32 AudioDriverPriority = 1;

    // Makes the device with its window and drivers and makes it the
    // singleton. Null when a video driver other than the null driver was
    // asked for and none could be made; a missing audio device gives way to
    // the null audio driver. One reference for the caller.
    static CQENDevice* createDevice(const SQENDeviceParameters& parameters);

    explicit CQENDeviceSDL(const SQENDeviceParameters& parameters);
    ~CQENDeviceSDL() override;

    // --- The device's operations. ---

    // Replaces the video parameters: the old driver goes (announced first),
    // the window is made when there is none, full screen is entered or left
    // as asked, and the new driver is made and announced. True when a
    // driver exists afterwards.
    bool setVideoParameters(const SQENVideoParameters& video) override;
    // One pass: one pending system event is dispatched (true); else false
    // once the device was closed or a quit was requested; else a frame step
    // while active, or a 20 ms sleep with the timer stopped while not.
    bool run() override;
    // Leaves full screen, drops the context and the window; the next pass
    // of run without a pending event returns false.
    void closeDevice() override;
    void setWindowCaption(const core::stringw& caption) override;
    bool isWindowActive() const override { return Active; }
    bool isWindowMinimized() const override;
    void minimizeWindow() override;
    // There is no hiding a whole application here: the window is minimised,
    // which the user can always undo.
    void hideApplication() override;
    // SDL's screen saver switch.
    void setDisplaySleepAllowed(bool allow) override;

    // Sleeps; with pauseTimer the game's clock stands still meanwhile.
    void sleep(u32 ms, bool pauseTimer);

    // --- The OpenGL context, for the video driver. ---

    void* getProcAddress(const c8* name) override;
    // Shows the drawn back buffer.
    void flushBuffer() override;

    // --- Called by the application delegate. ---

    // The active flag, then the application-active and window-focus events.
    void onActivationChange(bool active);
    // The client area's new size: the parameters and the video driver follow.
    void onWindowResize(int width, int height);

    // --- For the input translation and the tests. ---

    // Delegates a system event to the delegate or the input translation.
    void dispatchSystemEvent(const SDL_Event& event);
    CSDLWindow* getWindow() const { return Window; }
    CCursorControlSDL* getCursorControlSDL() const;
    const CInputTranslatorSDL& getInput() const { return Input; }
    const CAppDelegateSDL& getDelegate() const { return Delegate; }
    bool isCloseRequested() const { return CloseRequested; }
    s32 getDesktopHeight() const { return DesktopHeight; }

private:
    // Makes the window for OpenGL, trying pixel formats from the one asked
    // for down; adopts a window passed in through WindowId instead. True
    // when a window exists afterwards.
    bool createWindow();
    // The window with the first pixel format the platform grants; the
    // parameters are rewritten with what was granted.
    bool createOpenGLWindow();
    void createCursorControl();
    bool createVideoDriver();
    // Announces the driver's removal and drops it.
    void releaseVideoDriver();
    void enterFullscreen();
    void leaveFullscreen();
    // Whether the application may run its frame: active, shown, not minimised.
    bool computeActive() const;

    // Started first and ended last: everything else uses SDL.
    CSDLSession Session;
    CAppDelegateSDL Delegate;
    CInputTranslatorSDL Input;
    CSDLWindow* Window = nullptr;
    s32 DesktopHeight = 0;
    // Application active, window shown and not minimised; false until a
    // video driver exists.
    bool Active = false;
    bool CloseRequested = false;
};

} // namespace qen
