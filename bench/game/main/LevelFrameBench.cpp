// A frame of level 1 in play (update, draw and swap on the game's window),
// set against a bare OpenGL loop on a window of the same size that draws the
// same textured triangles with the same textures: the ones a recorded frame
// of the level drew, one draw call per run of equal textures, blended
// unless the game drew them solid. Reports the
// median and the 99th percentile of both; each frame's quad count must be
// the same on both sides.
//
// The whole level fits on the screen, so every object the level shows is
// drawn. Run it on a display (for example under xvfb-run -a -s '-screen 0
// 1280x1024x24') with the game's data generated beside the game, or name
// another data folder with QEN_GAME_DATA.

#include "BenchSupport.h"
#include "GameBench.h"

#include "core/events/CEventSystemFlow.h"
#include "core/events/RouteEvent.h"
#include "device/CQENDevice.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/sdl/CQENDeviceSDL.h"
#include "device/sdl/CSDLWindow.h"
#include "game/scenes/GGamePlayScene.h"
#include "scene/ControlNode.h"
#include "scene/SceneManager.h"
#include "scene/events/CEventControl.h"
#include "video/CVideoDriverNull.h"
#include "video/MaterialType.h"
#include "video/opengl/CTextureOpenGL.h"

#include <GL/gl.h>
#include <SDL.h>

#include <string>
#include <vector>

namespace qen {
namespace {

// The game's steps between two frames at 60 frames a second.
constexpr u32 kFrameStepMs = 16;
// Frames played after the start before the recorded one: the level's
// opening moves have settled.
constexpr u32 kSettlingFrames = 120;

// One run of triangles drawn with one texture, blended or opaque.
struct SBareRun {
    GLuint texture = 0;
    bool blended = false;
    u32 firstIndex = 0;
    u32 indexCount = 0;
};

// The triangles of a recorded frame in the arrays a bare loop draws from.
struct SBareFrame {
    std::vector<GLfloat> positions;
    std::vector<GLfloat> textureCoords;
    std::vector<GLubyte> colours;
    std::vector<GLuint> indices;
    std::vector<SBareRun> runs;
    // Primitives of kinds the bare loop does not draw (lines, points, 3D).
    u32 skippedPrimitives = 0;
};

GLuint textureNameOf(const SVideoMaterial& material) {
    const CTextureOpenGL* texture = dynamic_cast<const CTextureOpenGL*>(material.textureLayers[0].texture);
    return texture ? texture->getTextureName() : 0;
}

// The triangle list of one recorded draw, as indices into its own vertices.
bool trianglesOf(const SRecordedDraw& draw, std::vector<u32>& triangles) {
    auto vertexAt = [&](u32 k) { return draw.indices.empty() ? k : static_cast<u32>(draw.indices[k]); };
    switch (draw.primitiveType) {
    case PrimitiveType::Triangles:
        for (u32 k = 0; k < draw.primitiveCount * 3; ++k)
            triangles.push_back(vertexAt(k));
        return true;
    case PrimitiveType::TriangleFan:
        for (u32 k = 1; k <= draw.primitiveCount; ++k)
            triangles.insert(triangles.end(), {vertexAt(0), vertexAt(k), vertexAt(k + 1)});
        return true;
    case PrimitiveType::TriangleStrip:
        for (u32 k = 0; k < draw.primitiveCount; ++k)
            triangles.insert(triangles.end(), {vertexAt(k), vertexAt(k + 1), vertexAt(k + 2)});
        return true;
    default:
        return false;
    }
}

SBareFrame bareFrameOf(const core::array<SRecordedDraw>& draws) {
    SBareFrame frame;
    std::vector<u32> triangles;
    for (const SRecordedDraw& draw : draws) {
        triangles.clear();
        if (draw.vertexType != VertexType::Vertex2D || draw.vertices.empty() || !trianglesOf(draw, triangles)) {
            frame.skippedPrimitives += draw.primitiveCount;
            continue;
        }
        const u32 base = static_cast<u32>(frame.positions.size() / 3);
        for (const SVertex2D& vertex : draw.vertices) {
            frame.positions.insert(frame.positions.end(), {vertex.x, vertex.y, vertex.z});
            frame.textureCoords.insert(frame.textureCoords.end(), {vertex.u, vertex.v});
            frame.colours.insert(frame.colours.end(),
                                 {static_cast<GLubyte>(vertex.color.getRed()),
                                  static_cast<GLubyte>(vertex.color.getGreen()),
                                  static_cast<GLubyte>(vertex.color.getBlue()),
                                  static_cast<GLubyte>(vertex.color.getAlpha())});
        }
        const GLuint texture = textureNameOf(draw.material);
        // Solid materials are drawn without blending by the game too.
        const bool blended = draw.material.materialType != EMT_SOLID;
        if (frame.runs.empty() || frame.runs.back().texture != texture || frame.runs.back().blended != blended)
            frame.runs.push_back(SBareRun{texture, blended, static_cast<u32>(frame.indices.size()), 0});
        for (u32 index : triangles)
            frame.indices.push_back(base + index);
        frame.runs.back().indexCount += static_cast<u32>(triangles.size());
    }
    return frame;
}

// The bare loop's window and context, sharing the game's textures.
class CBareWindow {
public:
    CBareWindow(SDL_Window* gameWindow, SDL_GLContext gameContext) : GameWindow(gameWindow), GameContext(gameContext) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(gameWindow, &width, &height);
        Width = width;
        Height = height;
        SDL_GL_MakeCurrent(gameWindow, gameContext);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        Window = SDL_CreateWindow(
            "bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_OPENGL);
        Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        if (Context) {
            SDL_GL_SetSwapInterval(0);
            setUpState();
        }
        SDL_GL_MakeCurrent(gameWindow, gameContext);
    }
    ~CBareWindow() {
        if (Context)
            SDL_GL_DeleteContext(Context);
        if (Window)
            SDL_DestroyWindow(Window);
        SDL_GL_MakeCurrent(GameWindow, GameContext);
    }

    bool isReady() const { return Context != nullptr; }
    // Whether every texture of the frame is one this context can draw with:
    // without the shared textures the loop would draw plain quads.
    bool sharesTexturesOf(const SBareFrame& frame) {
        makeCurrent();
        bool shared = true;
        for (const SBareRun& run : frame.runs)
            shared = shared && run.texture != 0 && glIsTexture(run.texture) == GL_TRUE;
        SDL_GL_MakeCurrent(GameWindow, GameContext);
        return shared;
    }
    void makeCurrent() { SDL_GL_MakeCurrent(Window, Context); }

    // Draws the frame and shows it; the quads drawn.
    u32 draw(const SBareFrame& frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        glVertexPointer(3, GL_FLOAT, 0, frame.positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, frame.textureCoords.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, frame.colours.data());
        u32 indices = 0;
        bool blending = true;
        for (const SBareRun& run : frame.runs) {
            if (run.blended != blending) {
                blending = run.blended;
                blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            }
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawElements(GL_TRIANGLES,
                           static_cast<GLsizei>(run.indexCount),
                           GL_UNSIGNED_INT,
                           frame.indices.data() + run.firstIndex);
            indices += run.indexCount;
        }
        if (!blending)
            glEnable(GL_BLEND);
        SDL_GL_SwapWindow(Window);
        return indices / 6;
    }

private:
    // Screen pixels with y downwards, straight alpha blending (switched off
    // for solid runs), textures
    // modulated by the vertex colour, no depth: the plain 2D sprite state.
    void setUpState() {
        glViewport(0, 0, static_cast<GLsizei>(Width), static_cast<GLsizei>(Height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Width, Height, 0, -1e6, 1e6);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glClearColor(0, 0, 0, 1);
    }

    SDL_Window* GameWindow;
    SDL_GLContext GameContext;
    SDL_Window* Window = nullptr;
    SDL_GLContext Context = nullptr;
    double Width = 0;
    double Height = 0;
};

// One frame of the game as its device runs it, without the pause between
// frames: an update step, then the frame drawn and shown; the quads drawn.
u32 playFrame(CQENDevice* device, CEvent* update, CEvent* render) {
    RouteEvent(device, ERM_TUNNEL, update);
    RouteEvent(device, ERM_TUNNEL, render);
    return device->VideoDriver->getDrawnPrimitiveCount(EDPC_LAST_FRAME) / 2;
}

// The level's first click: it leaves the start screen and starts the level.
bool startLevel(GGamePlayScene* play) {
    ControlNode* start = core::reflectCast<ControlNode>(play->getStartButton());
    core::refptr<CEventControlClicked> click(new CEventControlClicked(start));
    play->onButtonClick(click.get());
    return play->getStartState() != GGamePlayScene::ESS_WAITING_FOR_CLICK;
}

void BM_LevelFrameAgainstBareLoop(benchmark::State& state) {
    const std::string data = test::gameDataFolder();
    if (!bench::prepareGameRuns(state, data, "levels/level1/Level.qscn"))
        return;
    bench::CGameSession session;
    if (!session.start(data) || !session.runToInteractiveMenu() || !session.newGameToPlayableLevel()) {
        bench::failCase(state, "New Game did not reach the playable level");
        return;
    }
    CQENDevice* device = session.getDevice();
    GGamePlayScene* play = core::reflectCast<GGamePlayScene>(session.getGame()->getSceneManager()->getCurrentScene());
    CVideoDriverNull* driver = dynamic_cast<CVideoDriverNull*>(device->VideoDriver.get());
    if (!play || !driver || !startLevel(play)) {
        bench::failCase(state, "the level could not be started");
        return;
    }
    // The game's own window and context, not whichever was made current last.
    CQENDeviceSDL* sdlDevice = dynamic_cast<CQENDeviceSDL*>(device);
    CSDLWindow* window = sdlDevice ? sdlDevice->getWindow() : nullptr;
    if (!window || !window->makeCurrent()) {
        bench::failCase(state, "the game has no window of its own");
        return;
    }
    SDL_Window* gameWindow = window->getHandle();
    SDL_GLContext gameContext = SDL_GL_GetCurrentContext();
    SDL_GL_SetSwapInterval(0);
    core::refptr<CEvent> update(new CEventSystemFlowUpdate(kFrameStepMs));
    core::refptr<CEvent> render(new CEventSystemFlowRender());
    for (u32 frame = 0; frame < kSettlingFrames; ++frame)
        playFrame(device, update.get(), render.get());
    driver->clearRecordedDraws();
    driver->setRecordingDraws(true);
    const u32 recordedQuads = playFrame(device, update.get(), render.get());
    driver->setRecordingDraws(false);
    const SBareFrame frame = bareFrameOf(driver->getRecordedDraws());
    driver->clearRecordedDraws();

    CBareWindow bare(gameWindow, gameContext);
    if (!bare.isReady()) {
        bench::failCase(state, std::string("no window for the bare loop: ") + SDL_GetError());
        return;
    }
    if (!bare.sharesTexturesOf(frame)) {
        bench::failCase(state, "the bare loop cannot draw with the level's textures");
        return;
    }
    bench::PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                SDL_GL_MakeCurrent(gameWindow, gameContext);
                return playFrame(device, update.get(), render.get());
            },
            [&] {
                bare.makeCurrent();
                return bare.draw(frame);
            });
    }
    SDL_GL_MakeCurrent(gameWindow, gameContext);
    timer.report(state, bench::SPairCounters{"level_ms", "bare_ms", 1e3});
    state.counters["level_p99_ms"] = timer.oursPercentile(0.99) * 1e3;
    state.counters["bare_p99_ms"] = timer.theirsPercentile(0.99) * 1e3;
    state.counters["quads"] = recordedQuads;
    state.counters["texture_runs"] = static_cast<double>(frame.runs.size());
    state.counters["skipped_primitives"] = frame.skippedPrimitives;
}

BENCHMARK(BM_LevelFrameAgainstBareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
} // namespace qen
