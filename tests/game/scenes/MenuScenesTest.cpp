/*
 * Runs the scenes that open over the main menu or over a level, such as options, mode choice, quit
 * question, credits and videos, in a full game on generated scene files. SetUp() writes those
 * files and has a short earlier game save one active player, whom the game under test then finds.
 * A test opens its scene with openOverMenu(), openOverGame() or showVideo(), waits with waitFor()
 * until it has finished entering, and sends clicks, hovers or keys. Results are read from the
 * player's settings, the current scene and the device's count of close calls.
 */
#include "GameDataFixtures.h"

#include "content/CDictionary.h"
#include "content/ContentCast.h"
#include "controls/ButtonNode.h"
#include "controls/MessageBoxNode.h"
#include "controls/SliderNode.h"
#include "device/DeviceServices.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GSettings.h"
#include "game/nodes/GVideoNode.h"
#include "game/scenes/GCreditsScene.h"
#include "game/scenes/GDebugStatsScene.h"
#include "game/scenes/GIntroScene.h"
#include "game/scenes/GMainMenuScene.h"
#include "game/scenes/GOnOffButton.h"
#include "game/scenes/GOptionsScene.h"
#include "game/scenes/GQuitConfirmationScene.h"
#include "game/scenes/GSelectModeScene.h"
#include "game/scenes/GVideoScene.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"

#include "support/VideoFixtures.h"

#include <filesystem>

namespace qen {
namespace test {
namespace {

// The range of 0 to 100 is the scale of the stored volumes, so a slider value of 75 is stored as
// 75.
std::string slider(const std::string& name) {
    return sceneNode("SliderNode",
                     name,
                     "",
                     boundsProperty(280, 32) + "<float Name=\"MinValue\" Value=\"0\" />"
                                               "<float Name=\"MaxValue\" Value=\"100\" />");
}

// The tests reach the controls by these names, which therefore have to agree with the names they
// click.
std::string optionsScene() {
    return sceneFile("GOptionsScene",
                     "Options",
                     sceneNode("ControlNode",
                               "Scene",
                               slider("SoundSlider") + slider("MusicSlider") + button("MuteSoundButton") +
                                   button("MuteMusicButton") + button("FullscreenButton") + button("CursorButton") +
                                   button("TutorialButton") + button("AutoWideButton") + button("BackButton") +
                                   button("CreditsButton")));
}

std::string selectModeScene() {
    return sceneFile("GSelectModeScene",
                     "SelectMode",
                     sceneNode("ControlNode",
                               "Scene",
                               button("AdventureModeButton") + button("HeroicModeButton") +
                                   sceneNode("ControlNode", "AdventureModeLabel") +
                                   sceneNode("ControlNode", "HeroicModeLabel") +
                                   sceneNode("TextNode", "TextDescription") + button("OkButton")));
}

std::string quitScene() {
    return sceneFile(
        "GQuitConfirmationScene",
        "QuitConfirmation",
        sceneNode("SceneNode", "Scene", sceneNode("TextNode", "InfoText") + button("YesButton") + button("NoButton")));
}

// The two key frames animate nothing; they only give the state a length of ms. When it is over,
// the state named in next follows, if there is one.
std::string timedState(const std::string& name, int ms, const std::string& next = std::string()) {
    return "<State Name=\"" + name + "\"" + (next.empty() ? "" : " NextState=\"" + next + "\"") +
           "><Animator Type=\"KeyFrame\" Dummy=\"1\"><KeyFrame t=\"0\"/><KeyFrame t=\"" + std::to_string(ms) +
           "\"/></Animator></State>";
}

// The pages roll for 200 ms after entering, then end.
std::string creditsScene() {
    const std::string pageStates = "<States>" + timedState("NavTo", 50, "Scroll") +
                                   timedState("Scroll", 200, "CreditsEnd") + timedState("CreditsEnd", 20) + "</States>";
    return sceneFile(
        "GCreditsScene", "Credits", sceneNode("BaseNode", "CreditsPages", pageStates) + button("BackButton"));
}

// Clip1 names no video file and there is no Clip2, so neither choice of clip has anything to play.
std::string videoScene() {
    return sceneFile("GVideoScene", "Video", sceneNode("BaseNode", "Scene", sceneNode("GVideoNode", "Clip1")));
}

// A clip of one second that starts by its state, with one subtitle.
std::string playingVideoScene() {
    // The text is set by the state Sub1, which SubtitleTimes below names for time 0 of the clip.
    const std::string subtitle =
        sceneNode("TextNode",
                  "Sub",
                  "<States><State Name=\"Sub1\"><StartAnimator Type=\"SetProps\">"
                  "<stringw Name=\"Text\" Value=\"%Sub_Intro1%\"/></StartAnimator></State></States>");
    // The clip is hidden and idle until this state shows it and starts it.
    const std::string start = "<States><State Name=\"PlayClip1\"><StartAnimator Type=\"SetProps\">"
                              "<bool Name=\"Visible\" Value=\"true\"/><bool Name=\"Play\" Value=\"true\"/>"
                              "</StartAnimator></State></States>";
    // The video path is relative to the folder of the scene file: from assets/scenes it leads to
    // assets/video/Clip.ogv, where SetUp() puts the clip.
    return sceneFile("GVideoScene",
                     "Video",
                     sceneNode("BaseNode",
                               "Scene",
                               sceneNode("GVideoNode",
                                         "Clip1",
                                         start + subtitle,
                                         "<filePath Name=\"VideoFile\" Value=\"../video/Clip.ogv\" />"
                                         "<string Name=\"SubtitleTimes\" Value=\"0:Sub1\" />"
                                         "<bool Name=\"Visible\" Value=\"false\" />")));
}

std::string betaScene() { return sceneFile("GBetaMessageScene", "Beta", button("YesButton")); }

// Stands in for the gameplay scene, which the options and the quit
// confirmation know only by its type.
class GStandInGamePlay : public GBaseSceneNode {
    QEN_REFLECTIVE_CLASS(GStandInGamePlay, GBaseSceneNode, 2015, L"GStandInGamePlay")
    QEN_NODE_CLONE(GStandInGamePlay)

public:
    using GBaseSceneNode::GBaseSceneNode;
};

class MenuScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeFirstRunData(data);
        data.write("assets/scenes/OptionsScene.qscn", optionsScene());
        data.write("assets/scenes/SelectModeScene.qscn", selectModeScene());
        data.write("assets/scenes/QuitConfirmationScene.qscn", quitScene());
        data.write("assets/scenes/CreditsScene.qscn", creditsScene());
        data.write("assets/scenes/VideoScene.qscn", videoScene());
        data.write("assets/scenes/BetaMessageScene.qscn", betaScene());
        data.write("assets/scenes/PlayingVideoScene.qscn", playingVideoScene());
        data.write("assets/video/Clip.ogv", makeTheoraClip());
        // A static flag of the loading scene, which would otherwise still be set from a test that
        // ran before.
        GIntroScene::resetMainMenuLoadedBefore();
        getDictionary()->clear();
        // Has to come before the player is saved: it clears what another run left, so that the new
        // player gets index 0, and would delete that player if it came later.
        world.removeProfileFiles();
        saveActivePlayer();
    }
    void TearDown() override {
        // The game ends first, so that it is no longer using the profile files when they are
        // removed.
        world.stop();
        world.removeProfileFiles();
        getDictionary()->clear();
    }

    // One player, active, as an earlier run left it.
    void saveActivePlayer() {
        // A folder of its own with only the logos scene is enough here, since this game has to
        // start but not reach a menu.
        SDataFolder folder;
        folder.write("assets/scenes/LogosScene.qscn", logosScene());
        // Destroyed at the end of this function, before the test starts its own game.
        SGameWorld earlier;
        ASSERT_TRUE(earlier.start(folder));
        CProfileService* profiles = earlier.Device->ProfileService;
        profiles->addProfile(L"Wren");
        ASSERT_TRUE(profiles->setActiveProfile(0));
        // Adding and activating change the service in memory; the game under test learns of the
        // player from the saved file.
        ASSERT_TRUE(profiles->saveUserFile());
    }

    // Belongs to the running game. After world.stop() the tests take the profile from the later
    // game instead.
    CProfile* player() const { return world.Device->ProfileService->getActiveProfile(); }

    template <class T>
    T* current() const {
        // Null when the current scene is of another type, which the tests also use to ask what
        // kind of scene is showing.
        return core::reflectCast<T>(world.currentScene());
    }
    // Until the scene of class T is current and has finished entering.
    template <class T>
    T* waitFor(u32 limitMs = 5000) {
        // The outcome of the wait is not passed on. After a time-out the caller gets null, or a
        // scene of type T that is still in transition.
        world.advanceUntil(
            [&] {
                T* scene = current<T>();
                return scene && !world.Game->getSceneManager()->isInTransition(scene);
            },
            limitMs);
        return current<T>();
    }

    // The started game on its main menu, then `path` opened over it as the
    // menu opens it, entering with `enterState`.
    template <class T>
    T* openOverMenu(const wchar_t* path, const char* enterState = "NavTo") {
        if (!world.start(data))
            return nullptr;
        GMainMenuScene* menu = waitFor<GMainMenuScene>();
        // The names are the states played by the menu as it leaves and by the new scene as it
        // enters. The options are opened with NavToSlide, the other scenes with NavTo.
        if (!menu || !menu->navigateToFile(path, true, SNameId("NavFromSlide"), SNameId(enterState)))
            return nullptr;
        return waitFor<T>();
    }

    // The main menu, a level over it and the in-game menu over the level,
    // which then opens `path`.
    template <class T>
    T* openOverGame(const wchar_t* path) {
        if (!world.start(data))
            return nullptr;
        GMainMenuScene* menu = waitFor<GMainMenuScene>();
        const SContentKey key(world.Game->getContentManager(), core::stringw());
        // The level and its menu are built in code instead of being loaded, and the references
        // keep both alive while they are opened.
        core::refptr<GStandInGamePlay> level(new GStandInGamePlay(key));
        core::refptr<GBaseSceneNode> inGameMenu(new GBaseSceneNode(key));
        inGameMenu->setName(SNameId("InGameMenu"));
        // The order of the conditions is the order of the steps: each scene must have finished
        // entering before the next is opened over it. GBaseSceneNode is also the base of other
        // scenes, so the last wait has to be compared with the menu itself; the type alone would
        // prove nothing.
        if (!menu || !menu->navigateTo(level.get()) || !waitFor<GStandInGamePlay>() ||
            !level->navigateTo(inGameMenu.get(), true) || waitFor<GBaseSceneNode>() != inGameMenu.get())
            return nullptr;
        inGameMenu->navigateToFile(path, true, SNameId("NavFrom"), SNameId("NavTo"));
        return waitFor<T>();
    }

    // As the callers show a clip: the scene loaded, its clip chosen, then
    // opened over `below`.
    GVideoScene* showVideo(SceneNode* below, const wchar_t* path, bool firstClip) {
        CContentManager* contents = world.Game->getContentManager();
        GVideoScene* video = takeContentAs<GVideoScene>(contents->getContent(ECT_SCENE_NODE, path, true));
        if (!video)
            return nullptr;
        // The clip is chosen before the scene is opened, because entering the scene is what plays
        // it.
        if (firstClip)
            video->selectFirstClip();
        else
            video->selectSecondClip();
        const bool shown = below->navigateTo(video, true, SNameId("NavFrom"), SNameId("NavTo"));
        // Gives back the reference that takeContentAs() handed over, whether or not the scene was
        // opened. From here on the scene is held by the navigation, so the pointer is returned
        // only if that succeeded.
        video->releaseRef();
        return shown ? video : nullptr;
    }

    // Hands the event straight to the scene, past the mouse and past whatever lies on top. It also
    // works while a message box covers the scene. A missing control fails the test but does not
    // end it, as the ASSERT leaves only this function.
    static void click(GBaseSceneNode* scene, const char* name) {
        ControlNode* control = core::reflectCast<ControlNode>(scene->findChildByName(SNameId(name)));
        ASSERT_NE(control, nullptr) << name;
        core::refptr<CEventControlClicked> clicked(new CEventControlClicked(control));
        scene->onButtonClick(clicked.get());
    }
    // As with click(), the scene gets the event directly: in for the pointer arriving on the
    // control, out for it leaving.
    static void hover(GBaseSceneNode* scene, BaseNode* control, bool in) {
        if (in) {
            core::refptr<CEventControlHoverIn> event(new CEventControlHoverIn(control));
            scene->onControlHoverIn(event.get());
        } else {
            core::refptr<CEventControlHoverOut> event(new CEventControlHoverOut(control));
            scene->onControlHoverOut(event.get());
        }
    }

    SDataFolder data;
    SGameWorld world;
};

// Pairs a button with the setting it flips. The Mute buttons belong to settings that end in On, so
// such a button is on while the sound plays.
struct SToggleCase {
    const char* button;
    const char* setting;
};

TEST_F(MenuScenesTest, EveryOnOffSettingIsShownToggledAndSavedForTheNextRun) {
    // The order matters, as the full screen choice is looked up by its position, index 2, after
    // the loop.
    const SToggleCase cases[] = {
        {"MuteSoundButton", "SoundOn"},
        {"MuteMusicButton", "MusicOn"},
        {"FullscreenButton", "FullScreen"},
        {"CursorButton", "WindowsCursor"},
        {"TutorialButton", "ShowTutorialOn"},
        {"AutoWideButton", "AutoWideMode"},
    };
    GOptionsScene* options = openOverMenu<GOptionsScene>(L"scenes/OptionsScene.qscn", "NavToSlide");
    ASSERT_NE(options, nullptr);
    std::vector<bool> toggled;
    for (const SToggleCase& row : cases) {
        auto* button = core::reflectCast<ButtonNode>(options->findChildByName(SNameId(row.button)));
        ASSERT_NE(button, nullptr) << row.button;
        // Read from the profile and not written down as a number or flag, so the test holds
        // whatever the default of the setting is.
        const bool before = getSettingBool(player(), row.setting);
        EXPECT_EQ(onoff::isOn(button), before) << row.button << " shows the stored value";
        EXPECT_EQ(button->getText(), core::stringw(before ? L"%Options_On%" : L"%Options_Off%")) << row.button;
        click(options, row.button);
        EXPECT_EQ(getSettingBool(player(), row.setting), !before) << row.setting;
        EXPECT_EQ(onoff::isOn(button), !before) << row.button;
        // Kept outside the profile, for comparison with what the later game loads.
        toggled.push_back(!before);
    }
    // The window follows the full screen choice.
    EXPECT_EQ(world.Game->isFullscreen(), toggled[2]);

    // A later run reads every choice back from the player's file.
    world.stop();
    // A second game on the same data folder. It has to load the player from the file, so what it
    // shows was really saved and not just held in memory.
    SGameWorld later;
    ASSERT_TRUE(later.start(data));
    CProfile* again = later.Device->ProfileService->getActiveProfile();
    ASSERT_NE(again, nullptr);
    for (size_t i = 0; i < toggled.size(); ++i)
        EXPECT_EQ(getSettingBool(again, cases[i].setting), toggled[i]) << cases[i].setting;
}

TEST_F(MenuScenesTest, TheVolumeSlidersStoreEveryChangeAndShowTheStoredVolume) {
    GOptionsScene* options = openOverMenu<GOptionsScene>(L"scenes/OptionsScene.qscn", "NavToSlide");
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->getSoundSlider(), nullptr);
    // Both volumes start at 40, which the sliders must show before they are touched.
    EXPECT_FLOAT_EQ(options->getSoundSlider()->getValue(), 40.f);
    EXPECT_FLOAT_EQ(options->getMusicSlider()->getValue(), 40.f);

    // Sound is moved twice, so the last value has to win. The 0 also shows that silence is stored
    // like any other volume and is not taken for a missing setting.
    struct {
        SliderNode* slider;
        const char* setting;
        f32 value;
    } moves[] = {
        {options->getSoundSlider(), "SoundVolume", 75.f},
        {options->getMusicSlider(), "MusicVolume", 10.f},
        {options->getSoundSlider(), "SoundVolume", 0.f},
    };
    for (const auto& move : moves) {
        move.slider->setValue(move.value);
        core::refptr<CEventControlValueChanged> changed(new CEventControlValueChanged(move.slider));
        // The scene stores the value but does not claim the event, hence false.
        EXPECT_FALSE(options->onControlValueChanged(changed.get()));
        EXPECT_FLOAT_EQ(getSettingFloat(player(), move.setting), move.value) << move.setting;
    }
    // Another control's change stores nothing.
    core::refptr<CEventControlValueChanged> other(new CEventControlValueChanged(options->getWideButton()));
    // This button is not one of the two sliders, so both volumes must stay as they are.
    options->onControlValueChanged(other.get());
    EXPECT_FLOAT_EQ(getSettingFloat(player(), "SoundVolume"), 0.f);

    world.stop();
    SGameWorld later;
    ASSERT_TRUE(later.start(data));
    CProfile* again = later.Device->ProfileService->getActiveProfile();
    EXPECT_FLOAT_EQ(getSettingFloat(again, "SoundVolume"), 0.f);
    EXPECT_FLOAT_EQ(getSettingFloat(again, "MusicVolume"), 10.f);
}

TEST_F(MenuScenesTest, ASmallDesktopKeepsFullScreenAndAShallowOneTheSystemCursor) {
    // Set before openOverMenu() starts the game, so that the options meet this desktop from the
    // beginning: small in size and only 16 bits deep.
    world.Device->VideoModeList->DesktopMode = SVideoMode{1280, 800, 16};
    GOptionsScene* options = openOverMenu<GOptionsScene>(L"scenes/OptionsScene.qscn", "NavToSlide");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(onoff::isOn(options->getFullscreenButton()));
    EXPECT_FALSE(onoff::isOn(options->getCursorButton()));
    // The button shows off whatever the setting says on such a desktop, so the stored value is
    // remembered and compared separately.
    const bool cursorBefore = getSettingBool(player(), "WindowsCursor");

    click(options, "FullscreenButton");
    // Refused with a warning; the button and the setting stay on.
    EXPECT_NE(core::reflectCast<MessageBoxNode>(world.currentScene()), nullptr);
    EXPECT_TRUE(onoff::isOn(options->getFullscreenButton()));
    EXPECT_TRUE(getSettingBool(player(), "FullScreen"));

    // The warning is still open, but click() goes to the options directly.
    click(options, "CursorButton");
    EXPECT_FALSE(onoff::isOn(options->getCursorButton()));
    EXPECT_EQ(getSettingBool(player(), "WindowsCursor"), cursorBefore);
}

TEST_F(MenuScenesTest, OverTheGameTheHintsWarnAndTheQuestionTellsOfTheLostProgress) {
    GOptionsScene* options = openOverGame<GOptionsScene>(L"scenes/OptionsScene.qscn");
    ASSERT_NE(options, nullptr);
    // One click switches the hints from off to on. The choice is stored, but with a level in
    // progress a message box tells the player more about it.
    click(options, "TutorialButton");
    EXPECT_TRUE(getSettingBool(player(), "ShowTutorialOn"));
    auto* warning = core::reflectCast<MessageBoxNode>(world.currentScene());
    ASSERT_NE(warning, nullptr);
    // openOverGame() starts the world itself, so the first game has to end before the second
    // question can be asked.
    world.stop();

    GQuitConfirmationScene* quit = openOverGame<GQuitConfirmationScene>(L"scenes/QuitConfirmationScene.qscn");
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(quit->getInfoText(), nullptr);
    // Over the main menu the same scene asks with the text %QuitConfirmation%; the level
    // underneath makes the difference.
    EXPECT_EQ(quit->getInfoText()->getText(), core::stringw(L"%QuitConfirmationRemoveProgress%"));
}

TEST_F(MenuScenesTest, TheFullScreenKeysSwitchTheWindowAndTheButtonFollows) {
    GOptionsScene* options = openOverMenu<GOptionsScene>(L"scenes/OptionsScene.qscn", "NavToSlide");
    ASSERT_NE(options, nullptr);
    const bool before = world.Game->isFullscreen();
    // 13 is the key code of Return.
    core::refptr<CEventKeyInputDown> altReturn(new CEventKeyInputDown(0, 13, false, false));
    // The platform's Alt switch stands in the reserved field.
    altReturn->reserved = true;
    // Sent through the device and not to the options, as a real key would be. The window, the
    // button and the stored setting must all follow from it.
    RouteEvent(world.Device.get(), ERM_TUNNEL, altReturn.get());
    EXPECT_EQ(world.Game->isFullscreen(), !before);
    EXPECT_EQ(onoff::isOn(options->getFullscreenButton()), !before);
    EXPECT_EQ(getSettingBool(player(), "FullScreen"), !before);
}

TEST_F(MenuScenesTest, TheOptionsGoBackToTheMenuAndOpenTheCreditsOverThemselves) {
    GOptionsScene* options = openOverMenu<GOptionsScene>(L"scenes/OptionsScene.qscn", "NavToSlide");
    ASSERT_NE(options, nullptr);
    // Switching the hints on over the menu warns of nothing.
    click(options, "TutorialButton");
    // The same scene is still on top, so no message box was opened.
    EXPECT_EQ(world.currentScene(), options);

    click(options, "CreditsButton");
    GCreditsScene* credits = waitFor<GCreditsScene>();
    ASSERT_NE(credits, nullptr);
    // The link leads to the options and not to the menu below them, so that closing the credits
    // returns there.
    EXPECT_EQ(credits->getBackLink(), options);
    // Over the options the credits wait for their button after the last page.
    world.advance(600);
    EXPECT_EQ(world.currentScene(), credits);
    click(credits, "BackButton");
    ASSERT_EQ(waitFor<GOptionsScene>(), options);

    world.keyUp(GBaseSceneNode::KeyEscape);
    EXPECT_NE(waitFor<GMainMenuScene>(), nullptr);
}

TEST_F(MenuScenesTest, CreditsOverTheMainMenuCloseByThemselvesAfterTheLastPage) {
    GCreditsScene* credits = openOverMenu<GCreditsScene>(L"scenes/CreditsScene.qscn");
    ASSERT_NE(credits, nullptr);
    // The pages take 50 + 200 + 20 = 270 ms, so one second leaves time for the way back too.
    EXPECT_NE(waitFor<GMainMenuScene>(1000), nullptr);
}

TEST_F(MenuScenesTest, TheModeSelectionStoresTheChosenModeOnce) {
    GSelectModeScene* mode = openOverMenu<GSelectModeScene>(L"scenes/SelectModeScene.qscn");
    ASSERT_NE(mode, nullptr);
    // A player who has not chosen yet is in adventure mode.
    EXPECT_TRUE(onoff::isOn(mode->getAdventureButton()));
    EXPECT_FALSE(onoff::isOn(mode->getHeroicButton()));
    EXPECT_EQ(mode->getDescription()->getText(), core::stringw(L"%AdventureModeDesc%"));

    click(mode, "HeroicModeButton");
    // The two buttons work as a pair: switching one on stores the mode and switches the other off.
    EXPECT_TRUE(getSettingBool(player(), "HeroicMode"));
    EXPECT_TRUE(onoff::isOn(mode->getHeroicButton()));
    EXPECT_FALSE(onoff::isOn(mode->getAdventureButton()));
    // A second click on the mode already on changes nothing.
    click(mode, "HeroicModeButton");
    EXPECT_TRUE(getSettingBool(player(), "HeroicMode"));
    EXPECT_TRUE(onoff::isOn(mode->getHeroicButton()));

    // The description follows the hover, and falls back to the chosen mode.
    hover(mode, mode->getAdventureButton(), true);
    EXPECT_EQ(mode->getDescription()->getText(), core::stringw(L"%AdventureModeDesc%"));
    // Heroic is the chosen mode by now, so its text comes back when the pointer leaves the other
    // button.
    hover(mode, mode->getAdventureButton(), false);
    EXPECT_EQ(mode->getDescription()->getText(), core::stringw(L"%HeroicModeDesc%"));

    click(mode, "AdventureModeButton");
    EXPECT_FALSE(getSettingBool(player(), "HeroicMode"));
    // Enter closes the scene as a confirmation and leads back to the menu.
    world.keyUp(GBaseSceneNode::KeyEnter);
    EXPECT_NE(waitFor<GMainMenuScene>(), nullptr);
}

TEST_F(MenuScenesTest, TheQuitConfirmationQuitsOnYesOrEnterAndReturnsOnNoOrEscape) {
    struct {
        const char* button; // null: the key instead
        // Used only in the rows without a button.
        u32 key;
        bool quits;
    } cases[] = {
        {"YesButton", 0, true},
        {nullptr, GBaseSceneNode::KeyEnter, true},
        {"NoButton", 0, false},
        {nullptr, GBaseSceneNode::KeyEscape, false},
    };
    ASSERT_TRUE(world.start(data));
    GMainMenuScene* menu = waitFor<GMainMenuScene>();
    ASSERT_NE(menu, nullptr);
    for (const auto& row : cases) {
        // The count goes on through all rows, as one game serves them all, so each row compares
        // with the count before it.
        const int closes = world.Device->closeCalls;
        // Escape on the menu asks.
        world.keyUp(GBaseSceneNode::KeyEscape);
        GQuitConfirmationScene* quit = waitFor<GQuitConfirmationScene>();
        ASSERT_NE(quit, nullptr);
        ASSERT_NE(quit->getInfoText(), nullptr);
        EXPECT_EQ(quit->getInfoText()->getText(), core::stringw(L"%QuitConfirmation%"));
        if (row.button)
            click(quit, row.button);
        else
            world.keyUp(row.key);
        EXPECT_EQ(world.Device->closeCalls, closes + (row.quits ? 1 : 0)) << (row.button ? row.button : "key");
        // The device here only counts the request to close and the game runs on, so the question
        // has to be left by hand before the next row.
        if (row.quits)
            quit->navigateBack();
        // Compared by pointer: the menu underneath must have stayed the same one.
        EXPECT_EQ(waitFor<GMainMenuScene>(), menu);
    }
}

TEST_F(MenuScenesTest, TheBetaMessageQuitsOnlyByItsButton) {
    GBetaMessageScene* beta = openOverMenu<GBetaMessageScene>(L"scenes/BetaMessageScene.qscn");
    ASSERT_NE(beta, nullptr);
    world.keyUp(GBaseSceneNode::KeyEnter);
    world.keyUp(GBaseSceneNode::KeyEscape);
    // Neither key may quit the game or close the message.
    EXPECT_EQ(world.Device->closeCalls, 0);
    EXPECT_EQ(world.currentScene(), beta);
    click(beta, "YesButton");
    EXPECT_EQ(world.Device->closeCalls, 1);
}

TEST_F(MenuScenesTest, AVideoWithoutAPlayableClipFinishesAtOnce) {
    ASSERT_TRUE(world.start(data));
    GMainMenuScene* menu = waitFor<GMainMenuScene>();
    ASSERT_NE(menu, nullptr);
    // The first clip returns to the scene below it.
    GVideoScene* video = showVideo(menu, L"scenes/VideoScene.qscn", true);
    ASSERT_NE(video, nullptr);
    // The node is found although it has nothing to play, so it is the missing clip that ends the
    // scene here.
    EXPECT_NE(video->getVideoNode(), nullptr);
    EXPECT_EQ(waitFor<GMainMenuScene>(), menu);

    // The second clip has no node here: shown anywhere but over the map, it
    // switches to the main menu through the loading scene.
    video = showVideo(menu, L"scenes/VideoScene.qscn", false);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->getVideoNode(), nullptr);
    EXPECT_TRUE(world.advanceUntil([&] { return current<GIntroScene>() != nullptr; }));
}

TEST_F(MenuScenesTest, TheFirstClipPlaysWithItsSubtitleSwallowsKeysAndReturnsWhenItEnds) {
    // The first round lets the clip run out, the second cuts it short with Escape; both must lead
    // back to the same menu.
    for (bool skipped : {false, true}) {
        ASSERT_TRUE(world.start(data));
        GMainMenuScene* menu = waitFor<GMainMenuScene>();
        ASSERT_NE(menu, nullptr);
        GVideoScene* video = showVideo(menu, L"scenes/PlayingVideoScene.qscn", true);
        ASSERT_NE(video, nullptr);
        GVideoNode* clip = video->getVideoNode();
        ASSERT_EQ(waitFor<GVideoScene>(), video);
        EXPECT_TRUE(clip->isVisible());
        EXPECT_TRUE(clip->isPlaying());
        // A looped clip would not end, and the scene would not return by itself.
        EXPECT_FALSE(clip->isLooped());
        auto* subtitle = core::reflectCast<TextNode>(clip->findChildByName(SNameId("Sub")));
        ASSERT_NE(subtitle, nullptr);
        EXPECT_TRUE(world.advanceUntil([&] { return subtitle->getText() == core::stringw(L"%Sub_Intro1%"); }, 500));
        // Keys other than Escape do nothing.
        world.keyUp(GBaseSceneNode::KeyEnter);
        // 65 is the key code of the letter A.
        world.keyUp(65);
        EXPECT_EQ(world.currentScene(), video);
        if (skipped)
            world.keyUp(GBaseSceneNode::KeyEscape);
        // The limit is tight for a skip, to tell it from a clip that merely ran out, and generous
        // for the clip of one second played in full.
        EXPECT_EQ(waitFor<GMainMenuScene>(skipped ? 500 : 3000), menu) << (skipped ? "skipped" : "played to its end");
        // The next round starts the world again. The profile files stay, so the same player is
        // found.
        world.stop();
    }
}

TEST_F(MenuScenesTest, TheStatisticsOverlayShowsTheFrameRateAndHidesOnF1) {
    EXPECT_EQ(GDebugStatsScene::statisticsText(57),
              core::stringw(L"Build: 8243 Date: Thu, Feb 28 20:39:49 2013\nfps: 57"));
    // The overlay is expected in a game started with this second argument; the other tests leave
    // it out.
    ASSERT_TRUE(world.start(data, true));
    GMainMenuScene* menu = waitFor<GMainMenuScene>();
    ASSERT_NE(menu, nullptr);
    // Searched for among the children of the scene manager, since the overlay lies beside the menu
    // and is not the current scene.
    auto* overlay = core::reflectCast<GDebugStatsScene>(
        world.Game->getSceneManager()->findChildByName(SNameId("GDebugStatsScene"), 1));
    ASSERT_NE(overlay, nullptr);
    // The text is filled in while the game runs, so it can still be empty when the menu has
    // finished entering.
    ASSERT_TRUE(world.advanceUntil([&] { return overlay->getText() && !overlay->getText()->getText().empty(); }));
    // The first line has 43 characters and the line break stands at index 43, so the frame rate
    // begins at 44.
    EXPECT_EQ(overlay->getText()->getText().find(L"fps: "), 44);
    EXPECT_TRUE(overlay->getText()->isVisible());

    // F1 on the menu hides it at its next refresh, and shows it again.
    world.keyUp(112);
    // The key takes effect at a refresh of the overlay. Waiting one interval and 50 ms more is
    // sure to include one.
    world.advance(GDebugStatsScene::RefreshIntervalMs + 50);
    EXPECT_FALSE(overlay->getText()->isVisible());
    world.keyUp(112);
    world.advance(GDebugStatsScene::RefreshIntervalMs + 50);
    EXPECT_TRUE(overlay->getText()->isVisible());
}

} // namespace
} // namespace test
} // namespace qen
