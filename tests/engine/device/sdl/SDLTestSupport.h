#pragma once

// Fixtures of the tests of the SDL device: a receiver that writes down every
// event it is offered, SDL events made up the way SDL makes them, and a
// device with its drivers over the offscreen or the X11 video driver.

#include "engine/device/DeviceTestSupport.h"

#include "audio/AudioServices.h"
#include "content/events/CEventSystemDriver.h"
#include "core/events/CEvent.h"
#include "core/events/IEventHandler.h"
#include "device/CLogger.h"
#include "device/VideoLinks.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/sdl/CQENDeviceSDL.h"
#include "device/sdl/CSDLWindow.h"
#include "video/VideoServices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qen {
namespace testing_support {

// One event as a receiver saw it.
struct SSeenEvent {
    u32 type = 0;
    s32 x = 0;
    s32 y = 0;
    f32 wheel = 0.f;
    u32 character = 0;
    u32 keyCode = 0;
    bool shift = false;
    bool control = false;
    bool command = false;
    bool active = false;
};

// Notes every event it is offered and handles none, so every receiver
// after it sees the event as well.
class CEventJournal : public IEventHandler {
public:
    CEventJournal() { setCategoryMask(0xFFFFFFFFu); }

    bool onEvent(CEvent* event) override {
        SSeenEvent seen;
        seen.type = event->getTypeId();
        if (auto* mouse = eventCast<CEventMouseInput>(event)) {
            seen.x = mouse->x;
            seen.y = mouse->y;
            seen.wheel = mouse->wheel;
        }
        if (auto* key = eventCast<CEventKeyInput>(event)) {
            seen.character = key->character;
            seen.keyCode = key->keyCode;
            seen.shift = key->shift;
            seen.control = key->control;
            seen.command = key->command;
        }
        if (auto* focus = eventCast<CEventSystemFlowWindowFocus>(event))
            seen.active = focus->active;
        if (auto* application = eventCast<CEventSystemFlowApplicationActive>(event))
            seen.active = application->active;
        if (auto* created = eventCast<CEventSystemDriverVideoCreated>(event))
            createdDriver = created->driver;
        events.push_back(seen);
        return false;
    }

    // The type ids seen, in order, leaving out the frame's update and render.
    std::vector<u32> types(bool withFrames = false) const {
        std::vector<u32> out;
        for (const SSeenEvent& e : events) {
            if (withFrames || (e.type != EET_SYSTEM_FLOW_UPDATE && e.type != EET_SYSTEM_FLOW_RENDER))
                out.push_back(e.type);
        }
        return out;
    }

    // The input events seen, in order.
    std::vector<SSeenEvent> input() const {
        std::vector<SSeenEvent> out;
        for (const SSeenEvent& e : events) {
            if (e.type >= EET_MOUSE_INPUT_MOVE && e.type <= EET_KEY_INPUT_UP)
                out.push_back(e);
        }
        return out;
    }

    u32 count(u32 type) const {
        u32 n = 0;
        for (const SSeenEvent& e : events)
            n += e.type == type ? 1 : 0;
        return n;
    }

    std::vector<SSeenEvent> events;
    void* createdDriver = nullptr;
};

// SDL events as SDL would queue them.
inline SDL_Event windowEvent(SDL_WindowEventID id, s32 data1 = 0, s32 data2 = 0) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<u8>(id);
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

inline SDL_Event buttonEvent(bool down, u8 button, s32 x, s32 y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event motionEvent(s32 x, s32 y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

inline SDL_Event wheelEvent(f32 preciseY, bool flipped, s32 x, s32 y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEWHEEL;
    event.wheel.preciseY = preciseY;
    event.wheel.y = static_cast<s32>(preciseY);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    return event;
}

inline SDL_Event keyEvent(bool down, SDL_Keycode key, u16 modifiers = KMOD_NONE, bool repeat = false) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    return event;
}

inline SDL_Event textEvent(const char* utf8) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

inline SDL_Event userEvent() {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_USEREVENT;
    return event;
}

inline void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Registers the libraries the device makes its drivers through.
inline void registerDeviceLibraries() {
    registerVideoServices();
    registerAudioServices();
}

// The game's window: OpenGL, 1024 x 768, 32 bits.
inline SQENDeviceParameters gameWindowParameters() {
    SQENDeviceParameters parameters;
    parameters.Video.DriverType = SQENVideoParameters::EDT_OPENGL;
    parameters.Video.WindowSize = core::size2di(1024, 768);
    parameters.Video.Bits = 32;
    parameters.Video.ZBufferBits = 24;
    parameters.Audio.DriverType = SQENAudioParameters::EDT_OPENAL;
    return parameters;
}

// True when the tests run on an X server (under xvfb-run), where cursors,
// the system clipboard and real input exist.
inline bool onX11Display() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return std::getenv("DISPLAY") && driver && std::string(driver) == "x11";
}

// A device of the SDL platform with a journal as its first receiver, made
// with a temporary home so its user folders go nowhere real.
class SDLDeviceFixture : public testing::Test {
protected:
    void SetUp() override {
        registerDeviceLibraries();
        // The device logs through the logger, which takes the log over when
        // it is made: made first, a test's recorder comes after it.
        CLogger::getInstance();
    }

    void TearDown() override { dropDevice(); }

    // False, with a failure, when no device could be made.
    bool makeDevice(const SQENDeviceParameters& parameters) {
        dropDevice();
        CQENDevice* made = CQENDeviceSDL::createDevice(parameters);
        EXPECT_NE(made, nullptr);
        if (!made)
            return false;
        Device = static_cast<CQENDeviceSDL*>(made);
        Device->addEventReceiver(&Journal, -100);
        return true;
    }

    void dropDevice() {
        if (!Device)
            return;
        Device->removeEventReceiver(&Journal);
        Device->releaseRef();
        Device = nullptr;
    }

    // Runs passes until the queue is empty (a pass that found no event).
    void drainEvents() {
        SDL_PumpEvents();
        while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            Device->run();
    }

    STemporaryHome Home;
    CEventJournal Journal;
    CQENDeviceSDL* Device = nullptr;
};

} // namespace testing_support
} // namespace qen
