/*
 * Builds the small XML files of the level menus as strings, writes them to a temporary data folder
 * and drives a game world over it. LevelMenuTest puts the parts in order: SetUp() writes the data,
 * clears what earlier tests left and installs the tutorial maker; a test then calls
 * startOnMainMenu(), loadScene() and open(), in that order. TearDown() stops the world before it
 * removes the maker and the listed tutorials. That list and the main-menu flag are static and
 * shared between tests, hence the resets on the way in.
 */
#pragma once

// What the tests of the map, the in-game menu and the level-completed scene
// share: their small scene files, a global configuration with its level
// folders, a tutorial double standing in for the tutorial controller, and
// a world started with one active player on the main menu.

#include "GameDataFixtures.h"

#include "content/ContentCast.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GSettings.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/ISceneTutorial.h"
#include "scene/events/CEventControl.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qen {
namespace test {

// A tutorial that runs until told it has ended; every one made is listed.
class CTutorialDouble : public ISceneTutorial {
public:
    explicit CTutorialDouble(const SSceneTutorialRequest& request) : kind(request.kind), skipText(request.skipText) {}

    // startedAt keeps its -1 until this call, so a test can tell a start at index 0 from no start
    // at all.
    void start(s32 index) override { startedAt = index; }
    // True means still running. The elapsed time is ignored, so a tutorial ends only when a test
    // sets ended.
    bool tick(u32) override { return !ended; }
    void stop() override { stopped = true; }

    SSceneTutorialRequest::EKind kind;
    core::stringw skipText;
    s32 startedAt = -1;
    bool ended = false;
    bool stopped = false;

    // The tutorials made since reset(), with a reference each.
    static std::vector<core::refptr<CTutorialDouble>>& made() {
        // A static inside the function needs no definition in a source file, which suits a header
        // that several tests include.
        static std::vector<core::refptr<CTutorialDouble>> list;
        return list;
    }
    // The list holds one reference and grab() adds another for the caller. A test can therefore
    // still read stopped after the scene has let go of the tutorial.
    static ISceneTutorial* make(const SSceneTutorialRequest& request) {
        CTutorialDouble* tutorial = new CTutorialDouble(request);
        made().push_back(core::refptr<CTutorialDouble>(tutorial));
        tutorial->grab();
        return tutorial;
    }
    static void reset() { made().clear(); }
};

// The name goes in unescaped, so it must not contain quotes or other characters special to XML.
inline std::string intProperty(const std::string& name, int value) {
    return "<int Name=\"" + name + "\" Value=\"" + std::to_string(value) + "\" />";
}

// Stages are named from S1 on, so 2 gives S1 and S2, and 0 leaves the objectives empty.
inline std::string levelConfiguration(int stages) {
    std::string text = "<?xml version=\"1.0\"?>\n<LevelConfiguration><Objectives>";
    for (int i = 0; i < stages; ++i)
        text += "<Stage Name=\"S" + std::to_string(i + 1) + "\"></Stage>";
    return text + "</Objectives></LevelConfiguration>\n";
}

// The global values with `levels` level folders whose stage counts are
// given, and the replay's length.
inline void writeLevels(const SDataFolder& data, const std::vector<int>& stageCounts, int replayMs = 2000) {
    // Folders count from 1 and indexes from 0: two stage counts make level1 and level2 and a
    // MaxLevelIndex of 1. An empty list would give -1.
    data.write("assets/levels/common/GlobalConfig.xml",
               "<?xml version=\"1.0\"?>\n<GlobalConfig><MaxLevelIndex Value=\"" +
                   std::to_string(static_cast<int>(stageCounts.size()) - 1) +
                   "\"/><LevelCompletedProgressBarTime Value=\"" + std::to_string(replayMs) + "\"/></GlobalConfig>\n");
    for (size_t i = 0; i < stageCounts.size(); ++i)
        data.write("assets/levels/level" + std::to_string(i + 1) + "/LevelConfiguration.xml",
                   levelConfiguration(stageCounts[i]));
}

// Number 1 gives the button "Loc1", with the marker and the hint position as its children.
inline std::string locationButton(int number) {
    return sceneNode("GMapLocationButton",
                     "Loc" + std::to_string(number),
                     sceneNode("ControlNode", "LevelMarker", "", boundsProperty(96, 96)) +
                         sceneNode("BaseNode", "HintPosition"),
                     boundsProperty(96, 96));
}

inline std::string mapStar(const std::string& name) {
    return sceneNode("BaseNode", name, lastingStates({"Gold", "Silver"}));
}

// The content is 1640 wide in a view of 1232, which leaves 408 to scroll. The hint is placed
// beside the scroller and not inside it, so it is not part of the scrolled content.
inline std::string mapScene(int buttons) {
    std::string locations;
    for (int i = 1; i <= buttons; ++i)
        locations += locationButton(i);
    const std::string hint = sceneNode(
        "BaseNode",
        "HintHolder",
        sceneNode(
            "BaseNode",
            "Hint1",
            sceneNode(
                "BaseNode", "Stars", mapStar("Star1") + mapStar("Star2") + mapStar("Star3"), boundsProperty(96, 32)) +
                sceneNode("BaseNode", "Bg") + sceneNode("TextNode", "Text") + sceneNode("BaseNode", "Arrow")));
    return sceneFile("GMapScene",
                     "Map",
                     sceneNode("BaseNode",
                               "Scene",
                               sceneNode("GScrollNode",
                                         "SettingsScroller",
                                         sceneNode("BaseNode",
                                                   "Scroller",
                                                   sceneNode("BaseNode", "LocationButtons", locations),
                                                   boundsProperty(1640, 768)),
                                         boundsProperty(1232, 768)) +
                                   hint + button("LeftScrollButton") + button("RightScrollButton") +
                                   button("MenuButton") + button("PlayButton") + button("SelectModeButton")));
}

// The names matter: "Lvl" is the text that shows the level, and the tests click the buttons by
// these names.
inline std::string inGameMenuScene() {
    return sceneFile("GInGameMenuScene",
                     "InGameMenu",
                     sceneNode("BaseNode",
                               "Scene",
                               sceneNode("TextNode", "Lvl") + button("ResumeButton") + button("RestartButton") +
                                   button("OptionsButton") + button("ReturnToMapButton") + button("MainMenuButton") +
                                   button("ExitGameButton")));
}

// The bar has a single checkpoint node in the file, while a level of three stages shows three
// checkpoints. "Elsewhere" is a second button, for clicks that are not on OK.
inline std::string levelCompletedScene() {
    const std::string bar = sceneNode("GProgressBarWithCheckpointsNode",
                                      "TimeProgressBar",
                                      sceneNode("BaseNode", "Checkpoint"),
                                      boundsProperty(300, 20));
    return sceneFile("GLevelCompletedScene",
                     "LevelCompleted",
                     sceneNode("BaseNode",
                               "Scene",
                               bar + sceneNode("TextNode", "TitleText") + button("OkButton") + button("Elsewhere") +
                                   sceneNode("BaseNode", "NumbersControl", sceneNode("TextNode", "Nomber")) +
                                   sceneNode("BaseNode", "ArrowControl", sceneNode("TextNode", "RangText"))));
}

// "#P" marks where a value is filled in, so "Level #P" becomes "Level 2". The rank keys have no
// entry, which is why the tests see them as raw keys.
inline std::string levelMenuDictionary() {
    return dictionary("<s n=\"PlayerName\">Wren</s><s n=\"TitleName\">Kettlemere</s>"
                      "<s n=\"MainMenu_WelcomeTxt\">Hello, #P!</s><s n=\"GamePlay_LEVEL\">Level #P</s>"
                      "<s n=\"Level_End\">Level #P mended!</s><s n=\"number_etaps\">Stages: #P</s>"
                      "<s n=\"Level_1\">The Landing</s><s n=\"Level_2\">Mill Hill</s>");
}

// A world on the main menu with one active player, over the first-run data
// and the scenes of the levels' menus.
class LevelMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFirstRunData(data);
        // Written after the first-run data, so that this dictionary is the one that remains.
        data.write("assets_en/strings/Dictionary.xml", levelMenuDictionary());
        data.write("assets/scenes/MapNewScene.qscn", mapScene(2));
        data.write("assets/scenes/InGameMenuScene.qscn", inGameMenuScene());
        data.write("assets/scenes/LevelCompletedScene.qscn", levelCompletedScene());
        // Two levels, the first with one stage and the second with two, so the last level index is
        // 1.
        writeLevels(data, {1, 2});
        GIntroScene::resetMainMenuLoadedBefore();
        world.removeProfileFiles();
        CTutorialDouble::reset();
        // Installed before any world starts, so that a scene asking for a tutorial gets the
        // double, which made() lists for the test.
        setSceneTutorialMaker(&CTutorialDouble::make);
    }
    void TearDown() override {
        // The world goes first, since its scenes may still hold a tutorial. Some tests have
        // stopped it already, so stop() can run twice.
        world.stop();
        setSceneTutorialMaker(nullptr);
        CTutorialDouble::reset();
        world.removeProfileFiles();
    }

    CProfileService* profiles() const { return world.Device->ProfileService; }
    CProfile* player() const { return profiles()->getActiveProfile(); }

    // Starts the game with one player and waits for the main menu.
    bool startOnMainMenu(bool developer = false) {
        if (!world.start(data, developer))
            return false;
        // The player is added between the start and the first load's end; without one the game
        // would open the name input scene instead of the main menu. Activating index 0 relies on
        // there being no saved profiles.
        profiles()->addProfile(L"Ann");
        profiles()->setActiveProfile(0);
        return world.advanceUntil([&] { return current<GMainMenuScene>() != nullptr; }, 5000);
    }

    // Null when the current scene is not a T, so the tests also use it to ask what kind of scene
    // is open.
    template <class T>
    T* current() const {
        return core::reflectCast<T>(world.currentScene());
    }

    // The scene of the file, loaded through the game's content manager.
    template <class T>
    core::refptr<T> loadScene(const wchar_t* path) {
        // The result may be null; open() accepts that and passes the null on to the test's
        // assertion.
        IContent* content = world.Game->getContentManager()->getContent(ECT_SCENE_NODE, path, true);
        return core::refptr<T>(takeContentAs<T>(content));
    }

    // Opens the scene over the current one and lets its transition end.
    template <class T>
    T* open(const core::refptr<T>& scene) {
        // The current scene is used without a check, so the world must be started and showing a
        // scene.
        if (!scene || !world.currentScene()->navigateTo(scene.get(), true))
            return nullptr;
        // Being current is not enough: the scene must also tick before a test clicks in it or
        // measures time. If the wait runs out, the return value is simply the current scene, or
        // null if that is no T.
        world.advanceUntil([&] { return current<T>() == scene.get() && scene->isTicking(); }, 2000);
        return current<T>();
    }

    // A click of the named control as the control itself reports it.
    static bool click(GBaseSceneNode* scene, const char* name) {
        // Goes past mouse position and enabled state, which are not checked here. False means that
        // no such control exists or that the scene did not take the click.
        ControlNode* control = core::reflectCast<ControlNode>(scene->findChildByName(SNameId(name)));
        if (!control)
            return false;
        core::refptr<CEventControlClicked> clicked(new CEventControlClicked(control));
        return scene->onButtonClick(clicked.get());
    }

    // Declared before the world so that it is destroyed after it; the world reads its files from
    // this folder.
    SDataFolder data;
    SGameWorld world;
};

} // namespace test
} // namespace qen
