#pragma once

// The scripted run's driver: it starts the real game application on the
// generated data and plays it as a player would, through the device's own
// input path (SDL events pushed into the queue the run loop polls): moving
// the mouse to a named node's centre and clicking it, typing keys. It waits
// on conditions while the run loop turns, bounded by a frame watchdog
// instead of sleeping, and reads frames back for golden images.
//
// When a wait runs out, the watchdog reports what the game was doing: the
// open scenes with their states, the last log lines and a screenshot
// (stall-N.png in the test output folder).
//
// Later steps of the run add their own waits and clicks; every helper takes
// a name or a condition, none knows a scene.

#include "core/events/CEventSystemFlow.h"
#include "core/refptr.h"
#include "device/CLogger.h"
#include "device/CQENDevice.h"
#include "device/CTimer.h"
#include "game/app/GGameApplication.h"
#include "scene/BaseNode.h"
#include "scene/ControlNode.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "support/GameDataFolder.h"
#include "support/GoldenImage.h"
#include "support/RecordingFileSystem.h"
#include "video/CSoftwareImage.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

namespace qen {
namespace test {

// The generated data beside the game, or the folder QEN_GAME_DATA names.
inline core::stringw dataFolder() { return core::stringw(gameDataFolder().c_str()); }

// A golden image of the run.
inline std::string golden(const char* name) { return std::string(QEN_TEST_DATA_DIR "/game/run/") + name; }

// Counts the updates the device sends while the game's clock runs fast, by
// their length in milliseconds.
class CFastUpdateCounter : public IEventHandler {
public:
    CFastUpdateCounter() { setCategoryMask(0xFFFFFFFFu); }
    bool onEvent(CEvent* event) override {
        auto* update = eventCast<CEventSystemFlowUpdate>(event);
        CQENDevice* device = getDevice();
        if (update && device->Timer && device->Timer->getSpeed() > 1)
            ++Lengths[update->elapsed];
        return false;
    }
    std::map<u32, u32> Lengths;
};

class CGameDriver {
public:
    // Passes of the run loop a wait may take before it gives up. A pass
    // handles one event or draws one frame (about a millisecond in the
    // menus, ten or more in a level), so that the watchdog reports well
    // before the test's own time limit ends the run.
    static constexpr u32 DefaultFrameLimit = 15000;

    // Log lines the watchdog's report repeats.
    static constexpr std::size_t ReportedLogLines = 30;

    // The run plays the game's clock up to this many times faster than real
    // time (GGameApplication::setClockSpeed): the same 20 ms logic steps, one
    // a pass of the run loop, so a wait sees every step; how much faster it
    // gets depends on how fast the frames are drawn. The frame figures are
    // taken at real time (CRunFigures::measureFrames).
    static constexpr u32 RunClockSpeed = 4;

    CGameDriver() = default;
    ~CGameDriver() {
        stop();
        stopCopyingLog();
    }
    CGameDriver(const CGameDriver&) = delete;
    CGameDriver& operator=(const CGameDriver&) = delete;

    bool start(const core::stringw& dataFolder, bool developer = false) {
        SGameStartOptions options;
        options.dataFolder = dataFolder;
        options.languageFolder = L"assets_en";
        options.developer = developer;
        options.clockSpeed = RunClockSpeed;
        startCopyingLog();
        Game = core::refptr<GGameApplication>(new GGameApplication());
        // Every file the game opens is noted for the figures' limits.
        CQENDevice* device = getDevice();
        OriginalFiles = device->FileSystem;
        Files = new CRecordingFileSystem(OriginalFiles);
        device->FileSystem = Files;
        StartedAt = std::chrono::steady_clock::now();
        const bool started = Game->init(options);
        InitMs = msSinceStart();
        // First of all receivers, so that it sees every update.
        FastUpdates = core::refptr<CFastUpdateCounter>(new CFastUpdateCounter());
        device->addEventReceiver(FastUpdates.get(), FastUpdatePriority);
        return started;
    }

    // Ends the game and its device, so that the next run starts afresh.
    void stop() {
        if (!Game)
            return;
        CQENDevice* device = getDevice();
        Game = nullptr;
        GGameApplication::developerMode = false;
        if (FastUpdates)
            device->removeEventReceiver(FastUpdates.get());
        device->FileSystem = OriginalFiles;
        Files->releaseRef();
        Files = nullptr;
        SceneEntries.clear();
        LastScene = core::stringw();
        // The reference the device was made with belongs to the singleton.
        device->releaseRef();
    }

    GGameApplication* game() const { return Game.get(); }
    SceneManager* scenes() const { return Game ? Game->getSceneManager() : nullptr; }
    SceneNode* currentScene() const { return scenes() ? scenes()->getCurrentScene() : nullptr; }
    bool currentSceneIs(const wchar_t* className) const {
        SceneNode* scene = currentScene();
        return scene && scene->getClassName() == core::stringw(className);
    }

    // One pass of the run loop; false once the game ended.
    bool pass() {
        ++Passes;
        const bool running = Game && Game->runFrame();
        noteScene();
        return running;
    }

    // When a scene class first became the current one: the real
    // milliseconds since the start began, and how many files the game had
    // opened by then.
    struct SSceneEntry {
        double ms = 0.0;
        std::size_t filesOpened = 0;
    };
    const SSceneEntry* sceneEntry(const wchar_t* className) const {
        auto found = SceneEntries.find(className);
        return found == SceneEntries.end() ? nullptr : &found->second;
    }
    // Real milliseconds the game's init took (the first scene loaded).
    double initMs() const { return InitMs; }
    double msSinceStart() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - StartedAt).count();
    }
    // The updates sent while the clock ran fast: how many of each length.
    std::map<u32, u32> fastUpdateLengths() const { return FastUpdates ? FastUpdates->Lengths : std::map<u32, u32>(); }
    // The files the game opened, in the order of their first opening.
    const CRecordingFileSystem* files() const { return Files; }

    // Turns the run loop until the condition holds; false when the game
    // ended or the watchdog ran out first, after its report.
    template <class Condition>
    bool waitUntil(Condition condition, u32 frameLimit = DefaultFrameLimit) {
        for (u32 i = 0; i < frameLimit; ++i) {
            if (condition())
                return true;
            if (!pass()) {
                if (condition())
                    return true;
                reportStall("the game ended");
                return false;
            }
        }
        if (condition())
            return true;
        reportStall("nothing advanced");
        return false;
    }
    bool waitForScene(const wchar_t* className, u32 frameLimit = DefaultFrameLimit) {
        return waitUntil([&] { return currentSceneIs(className); }, frameLimit);
    }
    // Lets every queued event through (a click is three of them).
    void drainEvents() {
        while (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && pass()) {
        }
    }

    // The node of that name in the current scene (or anywhere in the open
    // scenes when the current one lacks it); null when there is none.
    BaseNode* find(const char* name) const {
        const SNameId id(name);
        if (SceneNode* scene = currentScene()) {
            if (BaseNode* node = scene->findChildByName(id))
                return node;
        }
        return scenes() ? scenes()->findChildByName(id) : nullptr;
    }

    // The node's centre in window pixels: the centre of what it shows, the
    // parts of its template (or its children) where it has them, since a
    // control's own bounds need not cover its looks.
    static core::vector2di centreOf(BaseNode* node) {
        node->updateDirty();
        const core::rectf area = shownArea(node);
        const core::vector3df centre = node->getAbsoluteTransform().transformVect(
            core::vector3df((area.x1 + area.x2) * 0.5f, (area.y1 + area.y2) * 0.5f, 0.f));
        return core::vector2di(static_cast<s32>(centre.x), static_cast<s32>(centre.y));
    }

    // Moves the pointer onto the named node and clicks its centre; false
    // when no such node is open.
    bool click(const char* name) {
        BaseNode* node = find(name);
        if (!node)
            return false;
        clickAt(centreOf(node));
        return true;
    }
    void clickAt(const core::vector2di& at) {
        // The pointer comes into the window first: the virtual display's
        // own pointer stays where it was, and may have left the window when
        // it changed its size or mode.
        SDL_Event enter{};
        enter.type = SDL_WINDOWEVENT;
        enter.window.windowID = windowId();
        enter.window.event = SDL_WINDOWEVENT_ENTER;
        push(enter);
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = windowId();
        move.motion.x = at.x;
        move.motion.y = at.y;
        push(move);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event button{};
            button.type = type;
            button.button.windowID = windowId();
            button.button.button = SDL_BUTTON_LEFT;
            button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            button.button.clicks = 1;
            button.button.x = at.x;
            button.button.y = at.y;
            push(button);
        }
        drainEvents();
    }

    // A key pressed and released, with the text it types when it types one.
    void key(SDL_Keycode symbol, const char* text = nullptr) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.windowID = windowId();
        down.key.state = SDL_PRESSED;
        down.key.keysym.sym = symbol;
        down.key.keysym.scancode = SDL_GetScancodeFromKey(symbol);
        push(down);
        if (text) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            typed.text.windowID = windowId();
            std::snprintf(typed.text.text, sizeof(typed.text.text), "%s", text);
            push(typed);
        }
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        push(up);
        drainEvents();
    }
    // Types lower-case letters and digits one key at a time.
    void type(const std::string& text) {
        for (char c : text) {
            const char one[2] = {c, 0};
            key(static_cast<SDL_Keycode>(c), one);
        }
    }

    // The frame as it would be shown now, reduced by `reduction` in both
    // directions (box filter), opaque. Null without a video driver.
    core::refptr<CSoftwareImage> shot(u32 reduction = 4) const {
        core::refptr<CSoftwareImage> frame(Game ? Game->captureFrame(0xFF000000u) : nullptr);
        if (!frame || reduction <= 1)
            return frame;
        const core::size2du full = frame->getSize();
        const core::size2du reduced(full.Width / reduction, full.Height / reduction);
        core::refptr<CSoftwareImage> small(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, reduced));
        for (u32 y = 0; y < reduced.Height; ++y) {
            for (u32 x = 0; x < reduced.Width; ++x) {
                u32 r = 0, g = 0, b = 0;
                for (u32 dy = 0; dy < reduction; ++dy) {
                    for (u32 dx = 0; dx < reduction; ++dx) {
                        const core::color c = frame->getPixel(x * reduction + dx, y * reduction + dy);
                        r += c.getRed();
                        g += c.getGreen();
                        b += c.getBlue();
                    }
                }
                const u32 n = reduction * reduction;
                small->setPixel(x, y, core::color(255, r / n, g / n, b / n));
            }
        }
        return small;
    }

    u32 passes() const { return Passes; }

    // What the watchdog prints when a wait runs out: the open scenes (the
    // current one marked) with their states, the last log lines, and where
    // the screenshot of the moment went.
    std::string describeStall(const char* why) {
        std::string report = std::string("watchdog: ") + why + " after " + std::to_string(Passes) + " passes\n";
        report += "open scenes:\n";
        if (SceneManager* manager = scenes()) {
            for (BaseNode* scene : manager->getChildren()) {
                report += scene == currentScene() ? "  * " : "    ";
                report += core::stringc(scene->getClassName()).c_str();
                report += " \"" + std::string(scene->getName().getName().c_str()) + "\"";
                if (NodeState* state = scene->getCurrentState())
                    report += " in state " + std::string(state->getNameId().getName().c_str());
                report += "\n";
            }
        }
        report += "last log lines:\n";
        for (const std::string& line : LogTail)
            report += "  " + line + "\n";
        if (core::refptr<CSoftwareImage> frame = shot(1)) {
            std::filesystem::create_directories(QEN_TEST_OUTPUT_DIR);
            const std::filesystem::path path =
                std::filesystem::path(QEN_TEST_OUTPUT_DIR) / ("stall-" + std::to_string(++Stalls) + ".png");
            report += writePngImage(*frame, path) ? "screenshot: " + path.string() + "\n" : "screenshot failed\n";
        }
        return report;
    }

private:
    void noteScene() {
        SceneNode* scene = currentScene();
        if (!scene || !Files || scene->getClassName() == LastScene)
            return;
        LastScene = scene->getClassName();
        SceneEntries.emplace(LastScene, SSceneEntry{msSinceStart(), Files->opened().size()});
    }

    void reportStall(const char* why) { std::fputs(describeStall(why).c_str(), stderr); }

    // The logger's console lines go on to the standard output through a
    // stream that keeps the last lines for the report.
    void startCopyingLog() {
        if (LogStream)
            return;
        cookie_io_functions_t functions{};
        functions.write = &CGameDriver::copyLogText;
        LogStream = fopencookie(this, "w", functions);
        if (!LogStream)
            return;
        std::setvbuf(LogStream, nullptr, _IOLBF, 0);
        CLogger::getInstance()->setConsoleStream(LogStream);
    }
    void stopCopyingLog() {
        if (!LogStream)
            return;
        if (!CLogger::wasDestroyed())
            CLogger::getInstance()->setConsoleStream(stdout);
        std::fclose(LogStream);
        LogStream = nullptr;
    }
    static ssize_t copyLogText(void* cookie, const char* text, size_t size) {
        CGameDriver* driver = static_cast<CGameDriver*>(cookie);
        std::fwrite(text, 1, size, stdout);
        for (size_t i = 0; i < size; ++i) {
            if (text[i] == '\n') {
                driver->LogTail.push_back(driver->PartialLine);
                driver->PartialLine.clear();
                if (driver->LogTail.size() > ReportedLogLines)
                    driver->LogTail.pop_front();
            } else {
                driver->PartialLine += text[i];
            }
        }
        return static_cast<ssize_t>(size);
    }

    // The node's own rectangle, or the union of its parts' (or children's)
    // rectangles in its space.
    static core::rectf shownArea(BaseNode* node) {
        const ControlNode* control = core::reflectCast<ControlNode>(node);
        const BaseNode* holder = control && control->getTemplateRoot() ? control->getTemplateRoot() : node;
        bool any = false;
        core::rectf area;
        for (BaseNode* part : holder->getChildren()) {
            const core::vector3df& at = part->getPosition();
            const core::vector3df size = part->getSize();
            const core::rectf rect(at.x, at.y, at.x + size.x, at.y + size.y);
            if (!any) {
                area = rect;
                any = true;
            } else {
                area = core::rectf(std::min(area.x1, rect.x1),
                                   std::min(area.y1, rect.y1),
                                   std::max(area.x2, rect.x2),
                                   std::max(area.y2, rect.y2));
            }
        }
        if (!any) {
            const core::vector3df size = node->getSize();
            area = core::rectf(0.f, 0.f, size.x, size.y);
        }
        return area;
    }

    static Uint32 windowId() {
        SDL_Window* window = SDL_GetKeyboardFocus();
        if (!window)
            window = SDL_GetMouseFocus();
        return window ? SDL_GetWindowID(window) : 1;
    }
    static void push(SDL_Event& event) {
        event.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }

    static constexpr s32 FastUpdatePriority = -1000;

    core::refptr<GGameApplication> Game;
    core::refptr<CFastUpdateCounter> FastUpdates;
    IFileSystem* OriginalFiles = nullptr;
    CRecordingFileSystem* Files = nullptr;
    std::chrono::steady_clock::time_point StartedAt;
    double InitMs = 0.0;
    std::map<core::stringw, SSceneEntry> SceneEntries;
    core::stringw LastScene;
    u32 Passes = 0;
    u32 Stalls = 0;
    std::FILE* LogStream = nullptr;
    std::deque<std::string> LogTail;
    std::string PartialLine;
};

} // namespace test
} // namespace qen
