#pragma once

union SDL_Event;

namespace qen {

class CQENDeviceSDL;

// The application's and the window's notifications, turned into calls on
// the device: activation changes, window resizes and the quit request that
// the device's run loop checks. A quit is requested by the system (the
// window manager's close button, a quit from the session or a terminating
// signal) and never cleared again; the device's run returns false at its
// next pass without a pending event. The device owns it; main thread only.
class CAppDelegateSDL {
public:
    explicit CAppDelegateSDL(CQENDeviceSDL& device) : Device(device) {}

    // Handles the event when it is an application or window notification;
    // false for any other kind.
    bool handleEvent(const SDL_Event& event);

    // The application finished starting: no quit is pending.
    void applicationDidFinishLaunching() { MustQuit = false; }
    // The user or the system asked the application to quit.
    void terminate() { MustQuit = true; }
    // The window is being closed.
    void windowWillClose() { MustQuit = true; }
    bool mustQuit() const { return MustQuit; }

    void applicationDidResignActive();
    void applicationDidBecomeActive();
    void windowDidResize(int width, int height);

    // The application has the input focus; true from the start, since a
    // program that was just launched is in front.
    bool isApplicationActive() const { return ApplicationActive; }
    // The window was minimised and not yet restored.
    bool isWindowMinimized() const { return WindowMinimized; }

private:
    CQENDeviceSDL& Device;
    bool MustQuit = false;
    bool ApplicationActive = true;
    bool WindowMinimized = false;
};

} // namespace qen
