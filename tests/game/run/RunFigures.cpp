/*
 * Times the running game and sets each time beside a limit taken in the same process, then prints
 * and saves the rows as a table. The load figures run first through the game and then through a
 * direct read and decode of the files it opened. The frame figures time passes of the run loop,
 * record one further frame and replay its draws with plain OpenGL on the game's context. Each
 * measurement also samples the memory held, whose maximum becomes the limit of the memory row that
 * the closing report adds.
 */
#include "RunFigures.h"

#include "support/DirectDecoding.h"
#include "video/CVideoDriverNull.h"
#include "video/IVideoDriver.h"
#include "video/opengl/CTextureOpenGL.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace qen {
namespace test {

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The format must take exactly one double. The result is cut at 63 characters, which the short
// "%.1f" kind of format used here stays well below for ordinary times and sizes.
std::string formatted(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// One draw of 2D vertices, ready for bare OpenGL calls: its texture, its
// primitives and its vertices (already placed on the screen).
struct SBareVertex {
    f32 x, y;
    f32 u, v;
    u8 rgba[4];
};
struct SBareDraw {
    // This reference keeps the texture alive after the driver's recorded draws are cleared, so
    // that textureName still names it while the bare loop runs.
    core::refptr<IVideoTexture> texture;
    GLuint textureName = 0;
    GLenum mode = GL_TRIANGLES;
    GLsizei elements = 0;
    std::vector<SBareVertex> vertices;
    // 16-bit to match the GL_UNSIGNED_SHORT passed to glDrawElements; empty means that the
    // vertices are drawn in their stored order.
    std::vector<u16> indices;
};

// The OpenGL primitive of a draw, or false for the kinds the bare loop
// leaves out (points and lines carry no textured quads).
bool bareModeOf(PrimitiveType type, GLenum& mode) {
    switch (type) {
    case PrimitiveType::TriangleStrip:
        mode = GL_TRIANGLE_STRIP;
        return true;
    case PrimitiveType::TriangleFan:
        mode = GL_TRIANGLE_FAN;
        return true;
    case PrimitiveType::Triangles:
        mode = GL_TRIANGLES;
        return true;
    case PrimitiveType::Quads:
        mode = GL_QUADS;
        return true;
    default:
        return false;
    }
}

// The recorded draws of one frame as bare draws; the 2D ones with a
// primitive of triangles or quads.
std::vector<SBareDraw> bareDrawsOf(const core::array<SRecordedDraw>& recorded) {
    std::vector<SBareDraw> draws;
    for (const SRecordedDraw& from : recorded) {
        SBareDraw draw;
        // Draws left out here are missing from the result, so the caller can tell how many there
        // were by comparing the two sizes.
        if (from.vertexType != VertexType::Vertex2D || !bareModeOf(from.primitiveType, draw.mode))
            continue;
        // Only the first texture layer is carried over. A draw without an OpenGL texture keeps the
        // name 0 and is still replayed, so the number of draw calls is unchanged.
        IVideoTexture* texture = from.material.textureLayers[0].texture;
        if (auto* gl = dynamic_cast<CTextureOpenGL*>(texture)) {
            draw.texture.share(texture);
            draw.textureName = gl->getTextureName();
        }
        draw.elements = static_cast<GLsizei>(getPrimitiveVertexCount(from.primitiveType, from.primitiveCount));
        for (const SVertex2D& vertex : from.vertices) {
            draw.vertices.push_back(SBareVertex{vertex.x,
                                                vertex.y,
                                                vertex.u,
                                                vertex.v,
                                                {static_cast<u8>(vertex.color.getRed()),
                                                 static_cast<u8>(vertex.color.getGreen()),
                                                 static_cast<u8>(vertex.color.getBlue()),
                                                 static_cast<u8>(vertex.color.getAlpha())}});
        }
        draw.indices.assign(from.indices.begin(), from.indices.end());
        draws.push_back(std::move(draw));
    }
    return draws;
}

// The limit of a frame: the same draws with fixed-function OpenGL from
// client arrays, one draw call for each of the game's, on the game's own
// context and window, then the buffer swap and the run loop's
// 1 ms rest, which the game's frames contain too. Every piece of OpenGL
// state it touches is put back afterwards, so the game's driver finds what
// it left.
std::vector<double> bareFrames(const std::vector<SBareDraw>& draws, u32 frames) {
    using UseProgram = void (*)(GLuint);
    // A shader program left bound would replace the fixed-function stages set up below.
    // glPushAttrib does not save the bound program, so it is remembered here and bound again at
    // the end. The function is looked up at run time and may be null, hence the check before each
    // call.
    const auto useProgram = reinterpret_cast<UseProgram>(SDL_GL_GetProcAddress("glUseProgram"));
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (useProgram && program)
        useProgram(0);
    // The starting values keep width and height nonzero for glOrtho should the query leave them
    // alone.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // These two save the server and client state but not the contents of the matrices, which is
    // why each matrix stack is pushed separately below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Maps one unit to one pixel with y growing downwards, as the recorded vertices expect. With
    // an 800 by 600 viewport, (0, 0) lands in the top left corner and (800, 600) in the bottom
    // right.
    glOrtho(0.0, viewport[2], viewport[3], 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Texturing is switched off on the second unit so that only the first one, selected next,
    // colours the draws.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    std::vector<double> times;
    for (u32 frame = 0; frame < frames; ++frame) {
        const Clock::time_point began = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        for (const SBareDraw& draw : draws) {
            glBindTexture(GL_TEXTURE_2D, draw.textureName);
            const SBareVertex* first = draw.vertices.data();
            // The three arrays are interleaved in one block: four floats and four colour bytes
            // give a stride of 20 bytes, with the texture coordinates starting at byte 8 and the
            // colour at byte 16.
            glVertexPointer(2, GL_FLOAT, sizeof(SBareVertex), &first->x);
            glTexCoordPointer(2, GL_FLOAT, sizeof(SBareVertex), &first->u);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(SBareVertex), first->rgba);
            if (draw.indices.empty())
                glDrawArrays(draw.mode, 0, draw.elements);
            else
                glDrawElements(draw.mode, draw.elements, GL_UNSIGNED_SHORT, draw.indices.data());
        }
        if (window)
            SDL_GL_SwapWindow(window);
        SDL_Delay(1);
        // Taken after the swap and the rest, so a sample covers the whole frame, including any
        // wait for the display inside the swap.
        times.push_back(msBetween(began, Clock::now()));
    }

    // The matrices are popped before the attributes because glMatrixMode is itself saved state:
    // glPopAttrib then brings back the mode that was current on entry.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
    if (useProgram && program)
        useProgram(static_cast<GLuint>(program));
    return times;
}

// The resident memory now, from /proc; 0 when it cannot be read.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    // The file counts in pages, with the total size first and the resident part second. With pages
    // of 4096 bytes, 25600 resident pages make 104857600 bytes, or 100 MB.
    if (!(statm >> pages >> resident))
        return 0.0;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Linux gives ru_maxrss in kilobytes. It is the highest value since the process began, so it does
// not fall when memory is released.
long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// With an even number of samples this is the lower of the two middle ones, not their mean: 1, 2,
// 3, 4 gives rank 2 and so 2.
double medianOf(std::vector<double> samples) { return percentileOf(std::move(samples), 50.0); }

double percentileOf(std::vector<double> samples, double percent) {
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    // The rank counts from 1 and is rounded up, so the result is a measured sample, never a value
    // between two. For the 99th percentile of 10 samples, 9.9 becomes rank 10 and index 9, the
    // slowest. A percentage of 0 gives rank 0, which is taken as the first sample, and one above
    // 100 is held to the last.
    const double rank = std::ceil(percent / 100.0 * static_cast<double>(samples.size()));
    const std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

std::string figuresTable(const std::vector<SRunFigure>& figures) {
    std::string table = "| figure | measured | limit | ratio | aim |\n|---|---|---|---|---|\n";
    // Collected apart from the rows because a line of plain text between them would end the
    // Markdown table.
    std::string outside;
    for (const SRunFigure& figure : figures) {
        table += "| " + figure.what + " | " + formatted(figure.measured, "%.1f") + " " + figure.unit + " | " +
                 formatted(figure.limit, "%.1f") + " " + figure.unit + " (" + figure.limitWhat + ") | " +
                 formatted(figure.ratio(), "%.2f") + " | " + formatted(figure.aim, "%.1f") + "x |\n";
        // A figure whose limit is 0 has no usable ratio: it shows 0.00 in its row and is still
        // listed as outside.
        if (!figure.withinAim())
            outside += "outside its aim: " + figure.what + " (" + formatted(figure.ratio(), "%.2f") + " against " +
                       formatted(figure.aim, "%.1f") + ")\n";
    }
    return table + outside;
}

CRunFigures::CRunFigures(CGameDriver& driver) : Driver(driver), ResidentBeforeBytes(residentBytes()) {}

std::string CRunFigures::dataFolder() const {
    return Driver.game() ? core::stringc(Driver.game()->getStartOptions().dataFolder).c_str() : std::string();
}

// Times the whole direct pass over the files, with the game's own streaming threshold handed to
// the decoder. Files that fail are only reported, and the time is returned all the same, so a
// limit with failures covers less decoding than the list suggests.
double CRunFigures::directLoadMs(const std::vector<std::string>& files) {
    const Clock::time_point began = Clock::now();
    const SDirectDecoding decoded =
        readAndDecodeDirectly(dataFolder(), files, GGameApplication::StreamingThresholdBytes);
    const double ms = msBetween(began, Clock::now());
    if (decoded.failures)
        std::fprintf(stderr, "figures: %u of %u files did not decode directly\n", decoded.failures, decoded.files);
    return ms;
}

bool CRunFigures::measureStartUp(const wchar_t* interactiveScene) {
    const CGameDriver::SSceneEntry* loading = Driver.sceneEntry(L"GIntroScene");
    const CGameDriver::SSceneEntry* ready = Driver.sceneEntry(interactiveScene);
    if (!loading || !ready || !Driver.files()) {
        std::fprintf(stderr, "figures: no start-up to measure (the loading or the interactive scene never showed)\n");
        return false;
    }
    // The scene's entry holds how many files had been opened when it showed. Cutting the list
    // there keeps files opened later out of the limit.
    const std::vector<std::string> opened(Driver.files()->opened().begin(),
                                          Driver.files()->opened().begin() +
                                              static_cast<std::ptrdiff_t>(ready->filesOpened));
    const std::vector<std::string> files = dataFilesOf(opened, dataFolder());
    SRunFigure figure;
    figure.what = "start-up to the interactive menu (" + std::to_string(files.size()) + " files; init " +
                  formatted(Driver.initMs(), "%.0f") + " ms, loading scene " +
                  formatted(ready->ms - loading->ms, "%.0f") + " ms)";
    figure.limitWhat = "the same files read and decoded directly";
    figure.unit = "ms";
    // With an init of 400 ms, the loading scene entered at 3000 ms and the interactive one at 4200
    // ms, this is 400 + 1200 = 1600 ms. Against a limit of 800 ms the ratio is 2.00, which still
    // meets the aim.
    figure.measured = Driver.initMs() + (ready->ms - loading->ms);
    figure.limit = directLoadMs(files);
    figure.aim = LoadAim;
    add(figure);
    sampleHeldMemory();
    return true;
}

bool CRunFigures::measureLoad(const std::string& what, const std::function<bool()>& load) {
    if (!Driver.files())
        return false;
    // The length of the list before the load marks where the files opened by it begin.
    const std::size_t mark = Driver.files()->opened().size();
    const Clock::time_point began = Clock::now();
    if (!load()) {
        std::fprintf(stderr, "figures: the load of %s failed\n", what.c_str());
        return false;
    }
    // Read before the direct pass below, which would otherwise count towards the game's time.
    const double ms = msBetween(began, Clock::now());
    const std::vector<std::string> files = dataFilesOf(Driver.files()->openedSince(mark), dataFolder());
    SRunFigure figure;
    figure.what = what + " (" + std::to_string(files.size()) + " files)";
    figure.limitWhat = "the same files read and decoded directly";
    figure.unit = "ms";
    figure.measured = ms;
    figure.limit = directLoadMs(files);
    figure.aim = LoadAim;
    add(figure);
    sampleHeldMemory();
    return true;
}

bool CRunFigures::measureFrames(const std::string& what, u32 frames) {
    GGameApplication* game = Driver.game();
    // The cast gives null for a missing driver or one of another kind; the recording of draws and
    // the primitive count used below belong to this class.
    auto* video = dynamic_cast<CVideoDriverNull*>(getDevice()->VideoDriver.get());
    if (!game || !video || frames == 0) {
        std::fprintf(stderr, "figures: no frames of %s to measure\n", what.c_str());
        return false;
    }
    // Frames are what a player sees: at real time with the usual updates.
    const u32 speed = game->getClockSpeed();
    game->setClockSpeed(1);
    Driver.drainEvents();
    // A pass drew a frame when the driver's count of primitives moved.
    auto drawnSoFar = [&] { return video->getDrawnPrimitiveCount(EDPC_TOTAL); };
    std::vector<double> gameTimes;
    bool running = true;
    // The cap ends the loop on a screen that seldom draws: 100 frames allow at most 2000 passes,
    // and those spent on events count too.
    for (u32 pass = 0; running && gameTimes.size() < frames && pass < frames * 20; ++pass) {
        // A pass with events waiting is run but not timed, so that handling input does not enter
        // the frame times.
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
            running = Driver.pass();
            continue;
        }
        const u32 before = drawnSoFar();
        const Clock::time_point began = Clock::now();
        running = Driver.pass();
        const double ms = msBetween(began, Clock::now());
        if (drawnSoFar() != before)
            gameTimes.push_back(ms);
    }
    // One more frame, recorded (untimed: recording copies every vertex).
    video->clearRecordedDraws();
    video->setRecordingDraws(true);
    // Stops at the first pass that records something, and after 100 passes at the latest.
    for (u32 pass = 0; running && video->getRecordedDraws().empty() && pass < 100; ++pass)
        running = Driver.pass();
    video->setRecordingDraws(false);
    // The draws are copied, and their number read, before the driver's record is cleared.
    const std::vector<SBareDraw> draws = bareDrawsOf(video->getRecordedDraws());
    const u32 recorded = video->getRecordedDraws().size();
    video->clearRecordedDraws();
    // Put back before the check below, so the game gets its clock speed again whether or not
    // enough frames were drawn.
    game->setClockSpeed(speed);
    if (gameTimes.size() < frames || draws.empty()) {
        std::fprintf(stderr, "figures: only %zu frames of %s drew\n", gameTimes.size(), what.c_str());
        return false;
    }
    // As many bare frames as game frames, so both medians and both percentiles are taken at the
    // same rank.
    const std::vector<double> bareTimes = bareFrames(draws, frames);
    std::string limitWhat = "a bare OpenGL loop making the same " + std::to_string(draws.size()) + " draws";
    if (recorded > draws.size())
        limitWhat += " (" + std::to_string(recorded - draws.size()) + " of points or lines left out)";
    add(SRunFigure{what + ", median frame", limitWhat, "ms", medianOf(gameTimes), medianOf(bareTimes), FrameAim});
    add(SRunFigure{what + ", 99th percentile frame",
                   limitWhat,
                   "ms",
                   percentileOf(gameTimes, 99.0),
                   percentileOf(bareTimes, 99.0),
                   FrameAim});
    sampleHeldMemory();
    // False when the game ended during the passes, even though the figures were added.
    return running;
}

void CRunFigures::sampleHeldMemory() {
    IVideoDriver* video = getDevice()->VideoDriver;
    double held = video ? static_cast<double>(video->getTextureMemoryUsed()) : 0.0;
    if (Driver.files()) {
        const std::string data = dataFolder();
        for (const std::string& file : dataFilesOf(Driver.files()->opened(), data)) {
            if (!hasExtension(file, ".ogg") && !hasExtension(file, ".wav"))
                continue;
            // Decoding a sound just to learn its size is slow and this runs after each
            // measurement, so the size is kept by file name and later samples only look it up.
            auto known = SoundBytes.find(file);
            if (known == SoundBytes.end()) {
                const SDirectDecoding decoded =
                    readAndDecodeDirectly(data, {file}, GGameApplication::StreamingThresholdBytes);
                known = SoundBytes.emplace(file, static_cast<double>(decoded.soundBytes)).first;
            }
            held += known->second;
        }
    }
    // The largest sample is kept because the peak it is compared with never falls either: 120 MB
    // followed by 90 MB stays 120 MB.
    HeldBytes = std::max(HeldBytes, held);
}

// Meant as the last call of a run, since each call adds another memory row. A peak of 204800
// kilobytes becomes 200 MB; with 125 MB held, the ratio is 1.60.
bool CRunFigures::report() {
    sampleHeldMemory();
    constexpr double Megabyte = 1024.0 * 1024.0;
    add(SRunFigure{"peak resident memory (" + formatted(ResidentBeforeBytes / Megabyte, "%.0f") +
                       " MB before the game started)",
                   "the decoded textures and sounds held",
                   "MB",
                   static_cast<double>(peakResidentKilobytes()) * 1024.0 / Megabyte,
                   HeldBytes / Megabyte,
                   MemoryAim});
    const std::string table = figuresTable(Figures);
    std::fputs(("\nThe run's figures:\n" + table).c_str(), stdout);
    // An error here is not examined, because a missing folder makes the write below fail and that
    // is reported.
    std::error_code ignored;
    std::filesystem::create_directories(QEN_TEST_OUTPUT_DIR, ignored);
    const std::filesystem::path path = std::filesystem::path(QEN_TEST_OUTPUT_DIR) / "run-figures.md";
    std::ofstream out(path);
    out << table;
    // Closed before the check so that an error in writing out the last buffered text is seen as
    // well.
    out.close();
    if (!out) {
        std::fprintf(stderr, "figures: %s could not be written\n", path.string().c_str());
        return false;
    }
    std::printf("written to %s\n", path.string().c_str());
    return true;
}

} // namespace test
} // namespace qen
