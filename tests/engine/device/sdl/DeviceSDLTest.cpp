/*
 * Builds whole SDL devices and checks them from outside: the window and drivers they open, how the
 * run loop treats events, and how they switch to full screen, sleep and close. A typical test
 * makes the device with makeDevice, empties the queue with drainEvents so that start-up events do
 * not count, pushes hand-made SDL events and calls run. The fixture's Journal records the engine
 * events that come out, and is cleared just before the step being measured. The number of run
 * calls matters: with a window of its own, the device spends one pass on each pending event, and
 * only a pass that finds the queue empty steps a frame or sleeps.
 */
#include "engine/device/sdl/SDLTestSupport.h"

#include "core/properties/CProperties.h"
#include "device/CTimer.h"
#include "device/ICursor.h"
#include "device/IOSOperator.h"
#include "device/SVideoModeList.h"
#include "device/profiles/CProfileService.h"
#include "device/sdl/CCursorControlSDL.h"
#include "video/IVideoDriver.h"

#include "support/LogRecorder.h"

#include <chrono>

using namespace qen;
using namespace qen::testing_support;

namespace {

using Clock = std::chrono::steady_clock;

// Adds nothing to the fixture; the derived name gives these tests a suite of their own.
class DeviceSDLTest : public SDLDeviceFixture {};

// The game's window, made and closed twice in one process: everything SDL
// holds for one device is gone before the next one starts.
TEST_F(DeviceSDLTest, OpensTheGameWindowWithItsDriversAndClosesCleanlyTwice) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(makeDevice(gameWindowParameters()));
        // With a device alive, getDevice hands back that one; it does not make a second.
        EXPECT_EQ(getDevice(), Device);
        CSDLWindow* window = Device->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->hasContext());
        // The user cannot drag the window to another size.
        EXPECT_EQ(SDL_GetWindowFlags(window->getHandle()) & SDL_WINDOW_RESIZABLE, 0u);
        EXPECT_EQ(window->getContentSize(), core::size2di(1024, 768));
        EXPECT_EQ(Device->Parameters.Video.WindowSize, core::size2di(1024, 768));
        EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
        EXPECT_NE(Device->getProcAddress("glClear"), nullptr);
        ASSERT_NE(Device->VideoDriver.get(), nullptr);
        EXPECT_EQ(Device->VideoDriver->getDriverType(), u32(SQENVideoParameters::EDT_OPENGL));
        EXPECT_EQ(Device->VideoDriver->getScreenSize(), core::size2du(1024, 768));
        EXPECT_NE(Device->AudioDriver.get(), nullptr);
        EXPECT_NE(Device->CursorControl.get(), nullptr);
        EXPECT_NE(Device->OSOperator.get(), nullptr);
        EXPECT_NE(Device->ProfileService.get(), nullptr);
        EXPECT_NE(Device->ContentProcessorsManager.get(), nullptr);
        EXPECT_NE(Device->SoundManager.get(), nullptr);
        EXPECT_GT(Device->VideoModeList->getModeCount(), 0u);
        EXPECT_GT(Device->VideoModeList->DesktopMode.Width, 0);
        // Opening a window must leave the desktop's mode as it was at startup.
        EXPECT_EQ(Device->VideoModeList->DesktopMode, Device->VideoModeList->StartupDesktopMode);
        EXPECT_EQ(Device->VideoModeList->DesktopMode.Depth, 32);
        EXPECT_TRUE(Device->isWindowActive());

        // A pending event would use up the next pass, and no frame would be counted.
        drainEvents();
        EXPECT_TRUE(Device->run());
        EXPECT_GE(Journal.count(EET_SYSTEM_FLOW_RENDER), 1u);
        // Closing takes the window away but leaves the device object alive until dropDevice, so it
        // can still be asked for its state and run.
        Device->closeDevice();
        EXPECT_EQ(Device->getWindow(), nullptr);
        EXPECT_FALSE(Device->isWindowActive());
        // What closing the window queued is still dispatched first.
        drainEvents();
        EXPECT_FALSE(Device->run());
        dropDevice();
        // SDL counts the initialisations of a subsystem, so one left unmatched in either round
        // would still show here.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

TEST_F(DeviceSDLTest, CaptionComesFromTheTitleProperty) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    EXPECT_STREQ(SDL_GetWindowTitle(Device->getWindow()->getHandle()), "QEN Title");
    // SDL takes titles as UTF-8, so the single wide character U+00E9 has to arrive as the two
    // bytes C3 A9.
    Device->setWindowCaption(L"Caf\u00e9");
    EXPECT_STREQ(SDL_GetWindowTitle(Device->getWindow()->getHandle()), "Caf\xc3\xa9");
}

TEST_F(DeviceSDLTest, RefusedSampleCountsAreLoweredUntilTheWindowOpens) {
    SQENDeviceParameters parameters = gameWindowParameters();
    parameters.Video.AntiAlias = 16;
    parameters.Video.Stencilbuffer = true;
    ASSERT_TRUE(makeDevice(parameters));
    // No display here grants 16 samples; the search settles below.
    EXPECT_LT(Device->Parameters.Video.AntiAlias, 16);
    // Only the sample count is given up in the search; the stencil buffer that was asked for
    // stays.
    EXPECT_TRUE(Device->Parameters.Video.Stencilbuffer);
    // The parameters must tell what the window was granted, not the 16 that was requested, since
    // later readers rely on them.
    EXPECT_EQ(Device->getWindow()->getGrantedFormat().samples, Device->Parameters.Video.AntiAlias);
}

TEST_F(DeviceSDLTest, DriverTypesWithoutADriverGiveNoDevice) {
    struct SCase {
        s32 type;
        const char* logged;
    } cases[] = {
        {SQENVideoParameters::EDT_DIRECT3D8, "DIRECT3D8 Driver is not available under Linux. Try OPENGL"},
        {SQENVideoParameters::EDT_DIRECT3D9, "DIRECT3D9 Driver is not available under Linux. Try OPENGL"},
        {7, "Unable to create video driver of unknown type."},
    };
    for (const SCase& c : cases) {
        // A fresh recorder for each case, so that a message from an earlier driver type cannot
        // satisfy this check.
        test::LogRecorder log;
        SQENDeviceParameters parameters;
        parameters.Video.DriverType = c.type;
        EXPECT_EQ(CQENDeviceSDL::createDevice(parameters), nullptr);
        EXPECT_TRUE(log.contains(ELL_ERROR, c.logged));
    }
}

TEST_F(DeviceSDLTest, NullDriverDeviceHasNoWindowAndStillRuns) {
    SQENDeviceParameters parameters;
    ASSERT_TRUE(makeDevice(parameters));
    EXPECT_EQ(Device->getWindow(), nullptr);
    EXPECT_EQ(Device->CursorControl.get(), nullptr);
    ASSERT_NE(Device->VideoDriver.get(), nullptr);
    // Without a window there is no focus to lose, so the device counts as active. If it did not,
    // the run below would sleep and draw no frame.
    EXPECT_TRUE(Device->isWindowActive());
    drainEvents();
    EXPECT_TRUE(Device->run());
    EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_RENDER), 1u);
}

TEST_F(DeviceSDLTest, GetDeviceMakesTheNullDriverDevice) {
    CQENDevice* device = getDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(getDevice(), device);
    EXPECT_NE(device->VideoDriver.get(), nullptr);
    EXPECT_EQ(device->Parameters.Video.DriverType, SQENVideoParameters::EDT_NULL);
    // This device did not come from makeDevice, so the test gives back the reference itself. One
    // release stands against two getDevice calls: the repeated call is not treated as handing out
    // another reference.
    device->releaseRef();
}

// --- The run loop. ---

TEST_F(DeviceSDLTest, EachPendingEventTakesOnePassWithoutAFrame) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    drainEvents();
    Journal.events.clear();
    for (int i = 0; i < 3; ++i)
        push(userEvent());
    // Three events take three passes, with the render count still 0 after each. The fourth pass
    // finds the queue empty and brings the count to 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Device->run());
        EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_RENDER), 0u);
    }
    EXPECT_TRUE(Device->run());
    EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_RENDER), 1u);
}

TEST_F(DeviceSDLTest, FramesStepWhileActiveAndSleepWithTheTimerStoppedWhileNot) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    drainEvents();
    struct SCase {
        const char* what;
        SDL_WindowEventID leave;
        SDL_WindowEventID back;
    } cases[] = {
        {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
        {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Journal.events.clear();
        push(windowEvent(c.leave));
        // This pass only takes the event. The sleep comes in the next one, which finds the queue
        // empty and the window inactive, so only that one is timed.
        EXPECT_TRUE(Device->run());
        const auto started = Clock::now();
        EXPECT_TRUE(Device->run());
        const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        // A lower bound only: a busy machine may wake the thread later than asked, but not
        // earlier.
        EXPECT_GE(slept, CQENDeviceSDL::InactiveSleepMs);
        EXPECT_FALSE(Device->isWindowActive());
        EXPECT_TRUE(Device->Timer->isStopped());
        EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_RENDER), 0u);
        EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_UPDATE), 0u);

        push(windowEvent(c.back));
        // Again one pass for the event and one for the frame. The journal has not been cleared
        // since the window went inactive, so the count of 1 below also shows that no frame slipped
        // in before.
        EXPECT_TRUE(Device->run());
        EXPECT_TRUE(Device->run());
        EXPECT_TRUE(Device->isWindowActive());
        EXPECT_FALSE(Device->Timer->isStopped());
        EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_RENDER), 1u);
    }
}

TEST_F(DeviceSDLTest, ActivationChangesSendApplicationThenWindowEvents) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    drainEvents();
    Journal.events.clear();
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Device->run();
    Device->run();
    ASSERT_EQ(Journal.types(),
              (std::vector<u32>{EET_SYSTEM_FLOW_APPLICATION_ACTIVE,
                                EET_SYSTEM_FLOW_WINDOW_FOCUS,
                                EET_SYSTEM_FLOW_APPLICATION_ACTIVE,
                                EET_SYSTEM_FLOW_WINDOW_FOCUS}));
    // Entries 0 and 1 are the application and window events of the lost focus, 2 and 3 those of
    // the regained one. Both events of a pair must carry the same state.
    EXPECT_FALSE(Journal.events[0].active);
    EXPECT_FALSE(Journal.events[1].active);
    EXPECT_TRUE(Journal.events[2].active);
    EXPECT_TRUE(Journal.events[3].active);
}

TEST_F(DeviceSDLTest, QuitRequestsEndTheLoopAfterThePendingEvents) {
    // Closing the window and SDL's own quit event must end the loop alike. The second is built by
    // a lambda called on the spot, zeroed first so that no field of the event union is left
    // undefined.
    const SDL_Event requests[] = {windowEvent(SDL_WINDOWEVENT_CLOSE), []() {
                                      SDL_Event quit;
                                      std::memset(&quit, 0, sizeof(quit));
                                      quit.type = SDL_QUIT;
                                      return quit;
                                  }()};
    for (const SDL_Event& request : requests) {
        ASSERT_TRUE(makeDevice(gameWindowParameters()));
        drainEvents();
        Journal.events.clear();
        push(request);
        // Queued behind the request, to show that input already waiting is not lost.
        push(motionEvent(5, 6));
        // The first pass takes the request and sets mustQuit but still returns true. The second
        // delivers the motion, the third finds the queue empty and returns false, and a further
        // call must keep returning false.
        EXPECT_TRUE(Device->run());
        EXPECT_TRUE(Device->getDelegate().mustQuit());
        EXPECT_TRUE(Device->run());
        EXPECT_EQ(Journal.count(EET_MOUSE_INPUT_MOVE), 1u);
        EXPECT_FALSE(Device->run());
        EXPECT_FALSE(Device->run());
    }
}

TEST_F(DeviceSDLTest, SleepCanHoldTheGamesClock) {
    ASSERT_TRUE(makeDevice(SQENDeviceParameters()));
    constexpr u32 Nap = 40;
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause);
        // Compared with the real time the whole step took, so that a loaded
        // machine, which only makes every step longer, cannot fail it.
        const u32 realBefore = CTimer::getRealTime();
        // The timer is ticked before each reading, so that both readings are up to date.
        Device->Timer->tick();
        const u32 before = Device->Timer->getTime();
        Device->sleep(Nap, pause);
        Device->Timer->tick();
        // Read after the last tick, as realBefore was read before the first, so the real span
        // encloses the span measured on the game's clock.
        const u32 realPassed = CTimer::getRealTime() - realBefore;
        EXPECT_FALSE(Device->Timer->isStopped());
        const u32 passed = Device->Timer->getTime() - before;
        // Besides checking the nap, this guards the unsigned subtraction below, which would wrap
        // to a huge bound if realPassed were smaller than Nap.
        ASSERT_GE(realPassed, Nap);
        // If the whole step took 45 ms, a paused clock may have moved on by at most 45 - 40 + 1 =
        // 6 ms, while a running one must show at least 40.
        if (pause) {
            // The nap is missing from the game's clock (one millisecond of
            // rounding aside).
            EXPECT_LE(passed, realPassed - Nap + 1);
        } else {
            EXPECT_GE(passed, Nap);
        }
    }
}

// --- Full screen. ---

TEST_F(DeviceSDLTest, FullScreenTogglesThroughTheVideoParameters) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    drainEvents();
    CSDLWindow* window = Device->getWindow();
    // Copied before the switch, so the full-screen size is compared with the desktop as it was
    // beforehand.
    const SVideoMode desktop = Device->VideoModeList->DesktopMode;

    Journal.events.clear();
    SQENVideoParameters video = Device->Parameters.Video;
    video.Fullscreen = true;
    video.FullscreenWithDesktopResolution = true;
    ASSERT_TRUE(Device->setVideoParameters(video));
    // The window is switched in place, not replaced, so the pointer taken above stays valid
    // through both changes.
    EXPECT_EQ(Device->getWindow(), window);
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_TRUE(Device->isFullscreen());
    EXPECT_TRUE(Device->getCursorControlSDL()->isFullscreen());
    EXPECT_EQ(Device->Parameters.Video.WindowSize, core::size2di(desktop.Width, desktop.Height));
    // The removal is announced before the creation, so a listener can let go of what belongs to
    // the old driver before it meets the new one.
    EXPECT_EQ(Journal.types(), (std::vector<u32>{EET_SYSTEM_DRIVER_VIDEO_REMOVING, EET_SYSTEM_DRIVER_VIDEO_CREATED}));
    EXPECT_EQ(Journal.createdDriver, static_cast<void*>(Device->VideoDriver.get()));
    // Events queued by the switch to full screen must not reach the journal of the switch back.
    drainEvents();

    Journal.events.clear();
    video.Fullscreen = false;
    // The device's own parameters hold the desktop size by now, so the size to return to is given
    // explicitly.
    video.WindowSize = core::size2di(1024, 768);
    ASSERT_TRUE(Device->setVideoParameters(video));
    EXPECT_FALSE(window->isFullscreen());
    EXPECT_EQ(window->getContentSize(), core::size2di(1024, 768));
    // Back in the window, a frame is drawn at once.
    EXPECT_EQ(
        Journal.types(true),
        (std::vector<u32>{EET_SYSTEM_DRIVER_VIDEO_REMOVING, EET_SYSTEM_DRIVER_VIDEO_CREATED, EET_SYSTEM_FLOW_RENDER}));
}

TEST_F(DeviceSDLTest, FirstWindowComesWithTheFirstOpenGLParameters) {
    ASSERT_TRUE(makeDevice(SQENDeviceParameters()));
    EXPECT_EQ(Device->getWindow(), nullptr);
    SQENVideoParameters video = gameWindowParameters().Video;
    video.Fullscreen = true;
    ASSERT_TRUE(Device->setVideoParameters(video));
    ASSERT_NE(Device->getWindow(), nullptr);
    EXPECT_TRUE(Device->getWindow()->isFullscreen());
    // The cursor control arrives together with the window; a device without a window has none.
    EXPECT_NE(Device->CursorControl.get(), nullptr);
}

TEST_F(DeviceSDLTest, ResizedWindowResizesTheDriver) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    drainEvents();
    // The event is made by hand and the real window is not resized, so 800 by 500 can only come
    // from the event's data.
    push(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 500));
    Device->run();
    EXPECT_EQ(Device->Parameters.Video.WindowSize, core::size2di(800, 500));
    EXPECT_EQ(Device->VideoDriver->getScreenSize(), core::size2du(800, 500));
}

TEST_F(DeviceSDLTest, ExternalWindowRunsFramesWithoutPolling) {
    // The test takes its own count on the video subsystem, so that dropping the device does not
    // shut down video under the window. The SDL_QuitSubSystem at the end pairs with it.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* own = SDL_CreateWindow("own", 0, 0, 320, 200, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(own, nullptr);
    SQENDeviceParameters parameters = gameWindowParameters();
    parameters.Video.WindowId = own;
    ASSERT_TRUE(makeDevice(parameters));
    EXPECT_TRUE(Device->ExternalWindow);
    push(userEvent());
    // With a window of its own the device would spend this pass on the user event. Here it draws a
    // frame at once and leaves the queue to the window's owner; SDL_HasEvent looks without
    // removing anything.
    EXPECT_TRUE(Device->run());
    EXPECT_EQ(Journal.count(EET_SYSTEM_FLOW_RENDER), 1u);
    EXPECT_TRUE(SDL_HasEvent(SDL_USEREVENT));
    dropDevice();
    // The window stays its owner's.
    EXPECT_EQ(SDL_GetWindowID(own) != 0, true);
    SDL_DestroyWindow(own);
    // The user event was never polled, so it is thrown away here before it can reach a later test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// --- OS operator. ---

TEST_F(DeviceSDLTest, OSOperatorAnswersAndTheClipboardRoundTrips) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    IOSOperator* os = Device->OSOperator;
    EXPECT_FALSE(os->getOperatingSystemVersion().empty());
    u32 rate = 0;
    EXPECT_TRUE(os->getClockRate(&rate));
    EXPECT_GT(rate, 0u);
    // The rate pointer is optional: with null the call still reports success.
    EXPECT_TRUE(os->getClockRate(nullptr));

    // Nine characters: h, é, l, l, o, a space, the emoji, a space and the euro sign. In UTF-8 they
    // take one, two, four and three bytes, so each length is covered.
    const core::stringw text(L"h\u00e9llo \U0001F600 \u20ac");
    os->copyToClipboard(text);
    EXPECT_EQ(os->getTextFromClipboard(), text);
    // One wide character per code point, the one beyond 16 bits too.
    EXPECT_EQ(os->getTextFromClipboard().size(), 9u);
    // Copying an empty string does not clear the clipboard; the earlier text has to remain.
    os->copyToClipboard(core::stringw());
    EXPECT_EQ(os->getTextFromClipboard(), text);
}

} // namespace
