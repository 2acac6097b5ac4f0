// The run loop's cost per frame on the offscreen driver against the least a
// frame can cost on the same window: a bare SDL loop that polls the event
// queue, clears and swaps. Our frame is one pass of the device's run with
// an empty scene: the event poll, the frame step with its update and render
// events, the render receiver that begins the frame, draws the (empty)
// scene manager and ends the frame through the OpenGL driver, which shows
// it. Both sides yield 1 ms after the frame, as the run loop does after
// every frame while the application is active; the CPU case leaves that
// sleep out of the measure by counting the main thread's CPU time.
//
// Both sides clear to the same colour; once the timing is over, each draws
// one more frame whose middle pixel is read before it is shown, and the two
// must agree.

#include "BenchSupport.h"

#include "core/events/CEventSystemFlow.h"
#include "core/events/IEventHandler.h"
#include "core/refptr.h"
#include "device/CQENDevice.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/sdl/CQENDeviceSDL.h"
#include "device/sdl/CSDLWindow.h"
#include "scene/SceneManager.h"
#include "scene/SceneServices.h"
#include "video/IVideoDriver.h"
#include "video/VideoServices.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace qen;

namespace {

const core::color ClearColor(0xFF204060u);
constexpr float ClearRed = 0x20 / 255.f;
constexpr float ClearGreen = 0x40 / 255.f;
constexpr float ClearBlue = 0x60 / 255.f;

u32 middlePixel() {
    u8 rgba[4] = {};
    glReadPixels(512, 384, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<u32>(rgba[0]) << 16 | static_cast<u32>(rgba[1]) << 8 | rgba[2];
}

// What the game does on the render event, with nothing to draw.
class CEmptySceneRenderer : public IEventHandler {
public:
    CEmptySceneRenderer(CQENDevice& device, SceneManager* manager) : Device(device), Manager(manager) {
        setCategoryMask(EEC_SYSTEM_FLOW);
    }

    bool onEvent(CEvent* event) override {
        if (!eventCast<CEventSystemFlowRender>(event))
            return false;
        IVideoDriver* driver = Device.VideoDriver;
        driver->beginFrame(true, true, ClearColor);
        if (Manager)
            Manager->render(driver);
        if (ReadPixel)
            Pixel = middlePixel();
        driver->endFrame();
        ++Frames;
        return false;
    }

    u64 Frames = 0;
    bool ReadPixel = false;
    u32 Pixel = 0;

private:
    CQENDevice& Device;
    SceneManager* Manager;
};

// The device with the game's window and an empty scene manager.
struct SRunLoopWorld {
    SRunLoopWorld() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        registerVideoServices();
        registerSceneServices();
        SQENDeviceParameters parameters;
        parameters.Video.DriverType = SQENVideoParameters::EDT_OPENGL;
        parameters.Video.WindowSize = core::size2di(1024, 768);
        parameters.Video.Bits = 32;
        parameters.Video.ZBufferBits = 24;
        Device = static_cast<CQENDeviceSDL*>(CQENDeviceSDL::createDevice(parameters));
        if (!Device)
            return;
        Manager = Device->createSceneManager();
        Renderer = new CEmptySceneRenderer(*Device, Manager.get());
        Device->addEventReceiver(Renderer, 0);
        // Whatever making the window queued is dispatched before timing.
        while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            Device->run();
    }

    ~SRunLoopWorld() {
        if (!Device)
            return;
        Device->removeEventReceiver(Renderer);
        delete Renderer;
        Manager = nullptr;
        Device->releaseRef();
    }

    SRunLoopWorld(const SRunLoopWorld&) = delete;
    SRunLoopWorld& operator=(const SRunLoopWorld&) = delete;

    CQENDeviceSDL* Device = nullptr;
    core::refptr<SceneManager> Manager;
    CEmptySceneRenderer* Renderer = nullptr;
};

void sleepOneMs() {
    timespec wait{0, 1000000};
    nanosleep(&wait, nullptr);
}

// The least a frame can do: take what the queue holds, clear, swap.
void bareFrame(SDL_Window* window, bool yield, u32* pixel = nullptr) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClearColor(ClearRed, ClearGreen, ClearBlue, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (pixel)
        *pixel = middlePixel();
    glFlush();
    SDL_GL_SwapWindow(window);
    if (yield)
        sleepOneMs();
}

// One frame of each side per iteration, in alternating order; the medians
// of both and their ratio (ours / bare) as counters, in µs per frame.
void runLoopAgainstBareLoop(benchmark::State& state, bench::PairTimer::ETimeSource source) {
    SRunLoopWorld world;
    if (!world.Device) {
        qen::bench::failCase(state, "no OpenGL window on this machine");
        return;
    }
    SDL_Window* window = world.Device->getWindow()->getHandle();
    const u64 framesBefore = world.Renderer->Frames;
    bench::PairTimer timer(source);
    for (auto _ : state)
        timer.run(
            state, [&] { world.Device->run(); }, [&] { bareFrame(window, true); });
    // Both sides draw the same frame: checked once more outside the timing.
    world.Renderer->ReadPixel = true;
    world.Device->run();
    u32 barePixel = 0;
    bareFrame(window, false, &barePixel);
    const u32 ourPixel = world.Renderer->Pixel;
    const bool same = barePixel == ourPixel && ourPixel == (ClearColor.value & 0xFFFFFFu);
    const u64 frames = world.Renderer->Frames - framesBefore;
    timer.check(
        state, same && frames >= static_cast<u64>(state.iterations()), "the two loops did not draw the same frames");
    timer.report(state, bench::SPairCounters{"ours_us", "bare_us", 1e6});
}

void BM_RunLoopFrameWall(benchmark::State& state) {
    runLoopAgainstBareLoop(state, bench::PairTimer::ETimeSource::Wall);
}
void BM_RunLoopFrameMainThreadCpu(benchmark::State& state) {
    runLoopAgainstBareLoop(state, bench::PairTimer::ETimeSource::ThreadCpu);
}

BENCHMARK(BM_RunLoopFrameWall)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_RunLoopFrameMainThreadCpu)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
