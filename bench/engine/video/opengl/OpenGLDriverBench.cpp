// The OpenGL driver on Mesa against what a user would pick instead, on the
// same kind of context (SDL's offscreen or X11 window with a compatibility
// context), in one process, the two sides taking turns:
//
// - Sprites: one 1024 x 768 frame of N alpha-blended square sprites of one
//   texture through the driver's quad batch, against SDL's own 2D renderer
//   (its OpenGL back end, batching on) drawing the same sprites at the same
//   places, sampled the same way (nearest, no mip levels, clamped). Both
//   frames are read back once and must match. Reported as sprites per
//   16.7 ms frame from the median frame times. A third case keeps the
//   engine's texture defaults (mip levels, repeating), which llvmpipe
//   samples more slowly.
// - Upload: a 1024 x 1024 A8R8G8B8 image made a texture through the driver
//   (no mip levels), against a bare glTexImage2D of the same pixels in the
//   same format; the texels read back must match. Reported in MB/s.
//
// Each timed side ends with glFinish, so the GPU's (llvmpipe's threads')
// work is counted. Run with SDL_VIDEODRIVER=offscreen where there is no
// display.

#include "BenchSupport.h"
#include "core/refptr.h"
#include "device/IOpenGLContextOwner.h"
#include "device/SQENDeviceParameters.h"
#include "video/CQuadBatch2D.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoTexture.h"
#include "video/SVideoMaterial.h"
#include "video/opengl/CTextureOpenGL.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr double kFrameSeconds = 0.0167;
constexpr u32 kUploadSide = 1024;
// A frame matches when this share of its pixels are within kPixelTolerance.
constexpr double kMatchingShare = 0.999;
constexpr int kPixelTolerance = 2;

// The window, our context with the driver on it, and SDL's renderer (which
// makes a context of its own on the same window).
class BenchWindow : public IOpenGLContextOwner {
public:
    BenchWindow() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        Window =
            SDL_CreateWindow("qen-bench", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!Window)
            return;
        Context = SDL_GL_CreateContext(Window);
        if (!Context)
            return;
        SQENVideoParameters parameters;
        parameters.DriverType = SQENVideoParameters::EDT_OPENGL;
        parameters.WindowSize = core::size2d<int>(kScreenWidth, kScreenHeight);
        parameters.Bits = 32;
        Driver = core::refptr<CVideoDriverOpenGL>(createVideoDriverOpenGL(parameters, nullptr, this));
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
        makeOursCurrent();
    }
    ~BenchWindow() {
        Driver = nullptr;
        if (Renderer)
            SDL_DestroyRenderer(Renderer);
        if (Context)
            SDL_GL_DeleteContext(Context);
        if (Window)
            SDL_DestroyWindow(Window);
        SDL_Quit();
    }

    bool ready() const { return Driver && Renderer; }
    void makeOursCurrent() { SDL_GL_MakeCurrent(Window, Context); }

    void* getProcAddress(const c8* name) override { return SDL_GL_GetProcAddress(name); }
    void flushBuffer() override {}

    // The back buffer of whichever context is current, as RGBA bytes.
    std::vector<u8> readFrame() const {
        std::vector<u8> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kScreenWidth, kScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    SDL_Renderer* Renderer = nullptr;
    core::refptr<CVideoDriverOpenGL> Driver;
};

BenchWindow& window() {
    static BenchWindow instance;
    return instance;
}

// A round sprite: opaque in the middle, fading out towards the edge.
u32 spriteTexel(int x, int y, int size) {
    const int dx = x * 2 - size + 1;
    const int dy = y * 2 - size + 1;
    const int distance = dx * dx + dy * dy;
    const int limit = size * size;
    const u32 alpha = distance >= limit ? 0u : static_cast<u32>(255 - 255 * distance / limit);
    return (alpha << 24) | (static_cast<u32>(x * 255 / size) << 16) | (static_cast<u32>(y * 255 / size) << 8) | 0xC0u;
}

struct SSpritePlace {
    int x;
    int y;
};

// The same places for both sides, from a fixed sequence.
std::vector<SSpritePlace> spritePlaces(u32 count, int size) {
    std::vector<SSpritePlace> places(count);
    u32 state = 12345u;
    for (SSpritePlace& place : places) {
        state = state * 1664525u + 1013904223u;
        place.x = static_cast<int>((state >> 8) % static_cast<u32>(kScreenWidth - size));
        state = state * 1664525u + 1013904223u;
        place.y = static_cast<int>((state >> 8) % static_cast<u32>(kScreenHeight - size));
    }
    return places;
}

class SpriteScene {
public:
    SpriteScene(BenchWindow& bench, u32 count, int size, bool engineDefaults)
        : Bench(bench), Size(size), Places(spritePlaces(count, size)) {
        core::refptr<CSoftwareImage> image(
            CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(size, size)));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image->setPixel(x, y, core::color(spriteTexel(x, y, size)));
        Bench.makeOursCurrent();
        // SDL's textures have no mip levels and clamp to their edges; the
        // engine's defaults (mip levels, repeating) are the other case.
        Bench.Driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, engineDefaults);
        Texture = core::refptr<IVideoTexture>(Bench.Driver->addTexture(image.get()));
        Bench.Driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
        Material.materialType = EMT_SPRITE_COLOR_MODULATE;
        Material.lighting = false;
        Material.zBuffer = EDC_OFF;
        Material.layerCount = 1;
        Material.textureLayers[0].texture = Texture.get();
        Material.textureLayers[0].bilinearFilter = false;
        if (!engineDefaults)
            Material.textureLayers[0].wrapMode = ETW_CLAMP_TO_EDGE;

        SdlTexture = SDL_CreateTexture(Bench.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
        SDL_UpdateTexture(SdlTexture, nullptr, image->getData(), static_cast<int>(image->getPitch()));
        SDL_SetTextureBlendMode(SdlTexture, SDL_BLENDMODE_BLEND);
        Bench.makeOursCurrent();
    }
    ~SpriteScene() {
        if (SdlTexture)
            SDL_DestroyTexture(SdlTexture);
        Bench.makeOursCurrent();
    }

    void drawOurs() {
        Bench.makeOursCurrent();
        CVideoDriverOpenGL* driver = Bench.Driver.get();
        driver->beginFrame(true, false, core::color(0xFF204060u));
        CQuadBatch2D* batch = driver->getQuadBatch();
        batch->begin();
        const core::vector2df uv[4] = {
            core::vector2df(0.f, 0.f), core::vector2df(1.f, 0.f), core::vector2df(1.f, 1.f), core::vector2df(0.f, 1.f)};
        for (const SSpritePlace& place : Places) {
            const f32 x = static_cast<f32>(place.x);
            const f32 y = static_cast<f32>(place.y);
            const f32 size = static_cast<f32>(Size);
            const core::vector2df corners[4] = {core::vector2df(x, y),
                                                core::vector2df(x + size, y),
                                                core::vector2df(x + size, y + size),
                                                core::vector2df(x, y + size)};
            batch->addQuad(&Material, corners, 0.f, uv, core::color(0xFFFFFFFFu));
        }
        batch->flush();
        glFinish();
    }

    void drawSdl() {
        SDL_SetRenderDrawColor(Bench.Renderer, 0x20, 0x40, 0x60, 0xFF);
        SDL_RenderClear(Bench.Renderer);
        for (const SSpritePlace& place : Places) {
            const SDL_Rect target = {place.x, place.y, Size, Size};
            SDL_RenderCopy(Bench.Renderer, SdlTexture, nullptr, &target);
        }
        SDL_RenderFlush(Bench.Renderer);
        glFinish();
    }

    // The share of pixels on which the two frames agree.
    double matchingShare() {
        drawOurs();
        const std::vector<u8> ours = Bench.readFrame();
        drawSdl();
        const std::vector<u8> theirs = Bench.readFrame();
        Bench.makeOursCurrent();
        size_t matching = 0;
        for (size_t i = 0; i < ours.size(); i += 4) {
            bool same = true;
            for (size_t c = 0; c < 3; ++c)
                same = same &&
                       std::abs(static_cast<int>(ours[i + c]) - static_cast<int>(theirs[i + c])) <= kPixelTolerance;
            matching += same ? 1 : 0;
        }
        return static_cast<double>(matching) / static_cast<double>(ours.size() / 4);
    }

private:
    BenchWindow& Bench;
    int Size;
    std::vector<SSpritePlace> Places;
    core::refptr<IVideoTexture> Texture;
    SVideoMaterial Material;
    SDL_Texture* SdlTexture = nullptr;
};

void SpritesPerFrame(benchmark::State& state) {
    BenchWindow& bench = window();
    if (!bench.ready()) {
        qen::bench::failCase(state,
                             "no OpenGL window or SDL renderer (set SDL_VIDEODRIVER=offscreen without a display)");
        return;
    }
    const u32 count = static_cast<u32>(state.range(0));
    SpriteScene scene(bench, count, static_cast<int>(state.range(1)), state.range(2) != 0);
    const double share = scene.matchingShare();
    if (share < kMatchingShare) {
        qen::bench::failCase(state, "the two frames differ");
        return;
    }
    PairTimer timer;
    for (auto _ : state)
        timer.run(
            state, [&] { scene.drawOurs(); }, [&] { scene.drawSdl(); });
    const double ours = timer.oursMedian();
    const double theirs = timer.theirsMedian();
    state.counters["ours_sprites_per_frame"] = ours > 0 ? count * kFrameSeconds / ours : 0;
    state.counters["sdl_sprites_per_frame"] = theirs > 0 ? count * kFrameSeconds / theirs : 0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["matching_pixels"] = share;
}

// Arguments: sprites, sprite side in pixels, 1 for the engine's texture
// defaults (mip levels, repeating) instead of SDL's sampling.
BENCHMARK(SpritesPerFrame)
    ->ArgNames({"sprites", "side", "defaults"})
    ->Args({20000, 32, 0})
    ->Args({20000, 8, 0})
    ->Args({20000, 32, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// --- Texture upload -------------------------------------------------------------------

std::vector<u32> readTexels(GLuint name) {
    std::vector<u32> texels(static_cast<size_t>(kUploadSide) * kUploadSide);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    return texels;
}

void TextureUpload(benchmark::State& state) {
    BenchWindow& bench = window();
    if (!bench.ready()) {
        qen::bench::failCase(state, "no OpenGL window (set SDL_VIDEODRIVER=offscreen without a display)");
        return;
    }
    bench.makeOursCurrent();
    CVideoDriverOpenGL* driver = bench.Driver.get();
    driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(kUploadSide, kUploadSide)));
    u32* pixels = reinterpret_cast<u32*>(image->getData());
    for (u32 i = 0; i < kUploadSide * kUploadSide; ++i)
        pixels[i] = i * 2654435761u;

    auto uploadOurs = [&] {
        core::refptr<IVideoTexture> texture(driver->addTexture(image.get()));
        glFinish();
        return texture;
    };
    auto uploadBare = [&] {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D,
                     0,
                     GL_RGBA,
                     kUploadSide,
                     kUploadSide,
                     0,
                     GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV,
                     image->getData());
        glFinish();
        return name;
    };
    {
        core::refptr<IVideoTexture> texture = uploadOurs();
        const std::vector<u32> ours = readTexels(static_cast<CTextureOpenGL*>(texture.get())->getTextureName());
        const GLuint bare = uploadBare();
        const std::vector<u32> theirs = readTexels(bare);
        glDeleteTextures(1, &bare);
        if (ours != theirs) {
            qen::bench::failCase(state, "the two uploads hold different texels");
            return;
        }
    }
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] { uploadOurs(); },
            [&] {
                GLuint name = uploadBare();
                glDeleteTextures(1, &name);
            });
    }
    const double megabytes = static_cast<double>(image->getDataSize()) / (1024.0 * 1024.0);
    const double ours = timer.oursMedian();
    const double theirs = timer.theirsMedian();
    state.counters["ours_MB_per_s"] = ours > 0 ? megabytes / ours : 0;
    state.counters["bare_MB_per_s"] = theirs > 0 ? megabytes / theirs : 0;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, true);
}

BENCHMARK(TextureUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
