#pragma once

// What the game scene tests share: a headless device whose window answers
// as the test says, a scratch data folder the tests write their small
// scene files into, and a world that starts the real application on them
// and drives it with update events.

#include "content/CContentManager.h"
#include "core/events/CEventSystemFlow.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/SVideoModeList.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "device/linux/CFileSystemLinux.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGameApplication.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qen {
namespace test {

// The headless device with a window that exists only as far as the test
// says: setVideoParameters succeeds or fails as asked, and the calls the
// application makes of the platform are counted. Becomes the singleton.
class CScriptedDevice : public CQENDevice {
public:
    explicit CScriptedDevice(s32 desktopWidth = 1280, s32 desktopHeight = 1024)
        : CQENDevice(SQENDeviceParameters()), Previous(peekInstance()) {
        FileSystem = new CFileSystemLinux(this);
        VideoModeList->DesktopMode = SVideoMode{desktopWidth, desktopHeight, 32};
        // The game's names, which the user folder is built from, before the
        // game sets them: the tests find the profile files from the start.
        Properties->setStringW("PublisherName", L"TolvaneEntertainment");
        Properties->setStringW("TitleName", L"PemrikOfVarno");
        // A driver that keeps textures in memory, so pictures have sizes.
        VideoDriver = new CMemoryVideoDriver(core::size2du(1024, 768));
        createAudioDriverOrSilent();
        createServices();
        setInstance(this);
    }
    // The device made before this one is the singleton again.
    ~CScriptedDevice() override {
        if (peekInstance() == this)
            setInstance(Previous);
    }

    bool setVideoParameters(const SQENVideoParameters& video) override {
        ++videoCalls;
        if (!acceptVideo)
            return false;
        Parameters.Video = video;
        return true;
    }
    void closeDevice() override { ++closeCalls; }
    void setDisplaySleepAllowed(bool allow) override { sleepCalls.push_back(allow); }
    void minimizeWindow() override { ++minimizeCalls; }
    void hideApplication() override { ++hideCalls; }

    bool acceptVideo = true;
    int videoCalls = 0;
    int closeCalls = 0;
    int minimizeCalls = 0;
    int hideCalls = 0;
    std::vector<bool> sleepCalls;

private:
    CQENDevice* Previous;
};

// A scratch folder holding "assets" and "assets_en", removed with it.
class SDataFolder {
public:
    SDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-game-data-XXXXXX").string();
        if (mkdtemp(&pattern[0]))
            Root = pattern;
        std::filesystem::create_directories(Root / "assets");
    }
    ~SDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    SDataFolder(const SDataFolder&) = delete;
    SDataFolder& operator=(const SDataFolder&) = delete;

    // Writes a file below the root ("assets/scenes/X.qscn").
    void write(const std::string& path, const std::string& text) const {
        const std::filesystem::path file = Root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void remove(const std::string& path) const { std::filesystem::remove(Root / path); }
    bool exists(const std::string& path) const { return std::filesystem::exists(Root / path); }
    core::stringw root() const { return core::stringw(Root.c_str()); }

private:
    std::filesystem::path Root;
};

// The text of a scene file: the root node of `type` with its name and the
// given children (already written as scene file nodes).
inline std::string sceneNode(const std::string& type,
                             const std::string& name,
                             const std::string& children = std::string(),
                             const std::string& properties = std::string()) {
    return "<SceneNode Type=\"" + type + "\"><Properties><string Name=\"Name\" Value=\"" + name + "\" />" + properties +
           "</Properties>" + children + "</SceneNode>";
}

inline std::string
sceneFile(const std::string& type, const std::string& name, const std::string& children = std::string()) {
    return "<?xml version=\"1.0\"?>\n" + sceneNode(type, name, children);
}

inline std::string boundsProperty(float width, float height) {
    return "<vector3d Name=\"Bounds\" Value=\"" + std::to_string(width) + ";" + std::to_string(height) + ";0\" />";
}

// The application started on a data folder over a scripted device, and
// the update events that drive it. The tests own the device: it outlives
// the application and goes after it.
class SGameWorld {
public:
    SGameWorld() : Device(new CScriptedDevice()) {}
    ~SGameWorld() { stop(); }

    bool start(const SDataFolder& data, bool developer = false) {
        SGameStartOptions options;
        options.dataFolder = data.root();
        options.languageFolder = L"assets_en";
        options.developer = developer;
        Game = core::refptr<GGameApplication>(new GGameApplication());
        return Game->init(options);
    }
    void stop() {
        Game = nullptr;
        GGameApplication::developerMode = false;
    }

    // Update events of at most `step` ms until `ms` have passed, as the
    // device sends them between frames.
    void advance(u32 ms, u32 step = 10) {
        while (ms > 0) {
            const u32 elapsed = ms < step ? ms : step;
            core::refptr<CEventSystemFlowUpdate> update(new CEventSystemFlowUpdate(elapsed));
            RouteEvent(Device.get(), ERM_TUNNEL, update.get());
            ms -= elapsed;
        }
    }
    // Advances until the condition holds; false when `limitMs` ran out.
    template <class Condition>
    bool advanceUntil(Condition condition, u32 limitMs = 10000) {
        for (u32 spent = 0; spent < limitMs; spent += 10) {
            if (condition())
                return true;
            advance(10);
        }
        return condition();
    }

    void keyUp(u32 keyCode, u32 character = 0) {
        core::refptr<CEvent> down(new CEventKeyInputDown(character, keyCode, false, false));
        RouteEvent(Device.get(), ERM_TUNNEL, down.get());
        core::refptr<CEvent> up(new CEventKeyInputUp(character, keyCode, false, false));
        RouteEvent(Device.get(), ERM_TUNNEL, up.get());
    }
    template <class Event>
    void mouse(s32 x, s32 y) {
        core::refptr<CEvent> event(new Event(x, y));
        RouteEvent(Device.get(), ERM_TUNNEL, event.get());
    }

    SceneNode* currentScene() const {
        return Game && Game->getSceneManager() ? Game->getSceneManager()->getCurrentScene() : nullptr;
    }
    bool currentSceneIs(const wchar_t* className) const {
        SceneNode* scene = currentScene();
        return scene && scene->getClassName() == core::stringw(className);
    }

    // The players' file of the device's profile service.
    std::filesystem::path userFile() const { return core::stringc(Device->ProfileService->getUserFilePath()).c_str(); }
    // Removes the players' file and the files beside it whose names begin
    // with its own.
    void removeProfileFiles() const {
        std::error_code ignored;
        const std::filesystem::path file = userFile();
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored))
            if (entry.path().filename().string().rfind("profile.dat", 0) == 0)
                std::filesystem::remove(entry.path(), ignored);
    }

    core::refptr<CScriptedDevice> Device;
    core::refptr<GGameApplication> Game;
};

} // namespace test
} // namespace qen
