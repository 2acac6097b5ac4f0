/*
 * Runs the game application on a scripted device and checks its start and stop, window mode,
 * display sleep, sound fades, focus, pointer, content cache, clock speed and keys. The fixture
 * writes the logos scene that a start needs and clears the saved players; a test then prepares the
 * device or the data, starts the world, and reads the outcome from the device's counters and
 * parameters. What the start itself reads, such as the desktop mode or a saved player, has to be
 * in place before it. Calls counted by the device are cleared or noted after the start where only
 * a later step is of interest.
 */
#include "GameTestSupport.h"

#include "audio/CSoundManager.h"
#include "content/CDictionary.h"
#include "core/properties/CProperties.h"
#include "device/CTimer.h"
#include "device/DeviceServices.h"
#include "device/ICursor.h"
#include "device/events/CEventSystemFlowDevice.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GSettings.h"
#include "game/level/GGameLevelScene.h"
#include "support/ImageFiles.h"

#include <filesystem>

namespace qen {
namespace test {
namespace {

// Shared by the fixture and by savePlayer, since a start fails without this scene.
const std::string LogosScene = sceneFile("GLogosScene", "Logos");

// Notes what the application asks of the pointer.
class CFakeCursor : public ICursor {
public:
    void setVisible(bool visible) override { Visible = visible; }
    bool isVisible() const override { return Visible; }
    void setPosition(const core::vector2di& position) override { Position = position; }
    core::vector2di getPosition() const override { return Position; }
    void update() override {}
    void setPointList(const core::array<core::vector2di>& points) override { Points = points; }
    const core::array<core::vector2di>& getPointList() const override { return Points; }
    // A call with a null image counts as well, so a test can tell an image being taken away from
    // the pointer not being touched at all.
    void setCursorImage(CSoftwareImage* image, s32 hotX, s32 hotY) override {
        ++imageCalls;
        lastImage = image;
        hotSpot = core::vector2di(hotX, hotY);
    }

    int imageCalls = 0;
    // Holds no reference; the tests only compare it with null.
    CSoftwareImage* lastImage = nullptr;
    core::vector2di hotSpot;

private:
    bool Visible = true;
    core::vector2di Position;
    core::array<core::vector2di> Points;
};

class GameApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The smallest data a start succeeds with; a test that needs more adds its own files
        // before it calls start.
        data.write("assets/scenes/LogosScene.qscn", LogosScene);
        removeProfiles();
    }
    void TearDown() override { removeProfiles(); }

    // Nothing of an earlier test's players stays in the scratch home.
    void removeProfiles() {
        // With the error code, remove does not throw, and a user file that does not exist is no
        // failure. The device is there before the start, so its path can be asked for already in
        // SetUp.
        std::error_code ignored;
        std::filesystem::remove(core::stringc(world.Device->ProfileService->getUserFilePath()).c_str(), ignored);
    }

    // Saves one player with the given full-screen choice, as an earlier run
    // would have left it.
    static void savePlayer(bool fullScreen) {
        // The earlier run has a folder and a world of its own, both gone when this returns. Only
        // the user file stays behind, and the fixture's world finds it when it starts, so this has
        // to be called before that start.
        SDataFolder folder;
        folder.write("assets/scenes/LogosScene.qscn", LogosScene);
        SGameWorld earlier;
        ASSERT_TRUE(earlier.start(folder));
        CProfileService* profiles = earlier.Device->ProfileService;
        profiles->addProfile(L"Ann");
        profiles->setActiveProfile(0);
        setSettingBool(profiles->getActiveProfile(), "FullScreen", fullScreen);
        ASSERT_TRUE(profiles->saveUserFile());
    }

    CProfile* addActivePlayer() {
        CProfileService* profiles = world.Device->ProfileService;
        profiles->addProfile(L"Ben");
        // The new profile is the last one, so this activates it whatever profiles were there
        // before. Nothing is saved here: a test can still use the absence of the user file to show
        // that no save took place.
        profiles->setActiveProfile(profiles->getProfileCount() - 1);
        return profiles->getActiveProfile();
    }

    bool userFileExists() const {
        return std::filesystem::exists(core::stringc(world.Device->ProfileService->getUserFilePath()).c_str());
    }

    // Declared before the world and so destroyed after it: the folder outlasts the game that reads
    // from it.
    SDataFolder data;
    SGameWorld world;
};

TEST_F(GameApplicationTest, StartsTheDeviceAndShowsTheLogos) {
    ASSERT_TRUE(world.start(data));
    CScriptedDevice& device = *world.Device;
    // These two are the real-time values, which setClockSpeed(1) has to bring back after a faster
    // clock.
    EXPECT_EQ(device.getMinUpdateInterval(), 10u);
    EXPECT_EQ(device.getMaxUpdateStep(), 200u);
    EXPECT_EQ(device.getPropertyText("PublisherName"), "TolvaneEntertainment");
    EXPECT_EQ(device.getPropertyText("StudioName"), "TolvaneMarlgate");
    EXPECT_EQ(device.getPropertyText("TitleName"), "PemrikOfVarno");
    EXPECT_EQ(device.ProfileService->getKey().size(), 16u);

    const SQENVideoParameters& video = device.Parameters.Video;
    EXPECT_EQ(video.DriverType, SQENVideoParameters::EDT_OPENGL);
    EXPECT_EQ(video.Bits, 32u);
    EXPECT_EQ(video.ZBufferBits, 0);
    EXPECT_TRUE(video.FullscreenWithDesktopResolution);
    EXPECT_TRUE(video.Doublebuffer);
    EXPECT_FALSE(video.Vsync);
    EXPECT_TRUE(world.Game->getDeviceParameters().Audio.Threaded);

    // Content manager 1, the application 0, the two schedulers and the main
    // scene manager 2, in ascending order.
    const auto& receivers = device.getReceivers();
    auto priorityOf = [&](IEventHandler* receiver) {
        for (const SEventReceiverPriopityPair& entry : receivers)
            if (entry.receiver == receiver)
                return entry.priority;
        // Stands for a receiver the device does not hold, as is expected of the level scene
        // manager below.
        return -100;
    };
    EXPECT_EQ(priorityOf(world.Game.get()), 0);
    EXPECT_EQ(priorityOf(world.Game->getContentManager()), 1);
    EXPECT_EQ(priorityOf(world.Game->getMainScheduler()), 2);
    EXPECT_EQ(priorityOf(world.Game->getLevelScheduler()), 2);
    EXPECT_EQ(priorityOf(world.Game->getSceneManager()), 2);
    EXPECT_EQ(priorityOf(world.Game->getLevelSceneManager()), -100);
    EXPECT_FLOAT_EQ(world.Game->getLevelSceneManager()->getPosition().z, -4000.f);

    const SSoundGroup& music = device.SoundManager->getGroup(GGameApplication::ESC_MUSIC);
    EXPECT_EQ(music.fadeIn, 2000);
    EXPECT_EQ(music.maxCues, 1u);
    EXPECT_EQ(device.SoundManager->getGroup(GGameApplication::ESC_MORE_SOUNDS).maxCues, 16u);
    EXPECT_TRUE(world.currentSceneIs(L"GLogosScene"));
}

TEST_F(GameApplicationTest, WithoutTheLogosSceneTheStartFails) {
    // SetUp has already written the scene, so it is taken out again before the start.
    data.remove("assets/scenes/LogosScene.qscn");
    EXPECT_FALSE(world.start(data));
}

TEST_F(GameApplicationTest, AWindowThatCannotBeMadeEndsTheStart) {
    // The refusal has to be set before the start, which asks for the window.
    world.Device->acceptVideo = false;
    EXPECT_FALSE(world.start(data));
}

TEST_F(GameApplicationTest, TakesEveryReceiverOffTheDeviceBeforeItGoes) {
    // Taken before the start, so that receivers the device already holds do not count. The start
    // adds at least five: the application, the content manager, the two schedulers and the main
    // scene manager, hence more than before + 4.
    const u32 before = world.Device->getReceivers().size();
    ASSERT_TRUE(world.start(data));
    EXPECT_GT(world.Device->getReceivers().size(), before + 4);
    world.stop();
    EXPECT_EQ(GGameApplication::instance, nullptr);
    // The exact count has to come back: a receiver left on the device would still be called after
    // the application is gone.
    EXPECT_EQ(world.Device->getReceivers().size(), before);
}

// One desktop with one saved choice, and the window expected from them. The height is 768 in every
// case, so only the width is listed.
struct SWindowCase {
    s32 desktopWidth, desktopHeight;
    int player; // -1 none, 0 windowed, 1 full screen
    bool fullscreen;
    s32 windowWidth;
    bool sleepBlocked;
};

// Each case runs as a test of its own, with the fixture's SetUp and TearDown around it, so a
// player saved for one case does not reach the next.
class StartWindowTest : public GameApplicationTest, public ::testing::WithParamInterface<SWindowCase> {};

TEST_P(StartWindowTest, ChoosesTheWindowFromTheDesktopAndThePlayer) {
    const SWindowCase& c = GetParam();
    // With -1 there is no user file, since SetUp removed it, and the start has no player's choice
    // to follow.
    if (c.player >= 0)
        savePlayer(c.player == 1);
    world.Device->VideoModeList->DesktopMode = SVideoMode{c.desktopWidth, c.desktopHeight, 32};
    ASSERT_TRUE(world.start(data));
    const SQENVideoParameters& video = world.Device->Parameters.Video;
    EXPECT_EQ(video.Fullscreen, c.fullscreen);
    EXPECT_EQ(video.WindowSize.Width, c.windowWidth);
    EXPECT_EQ(video.WindowSize.Height, 768);
    EXPECT_EQ(world.Game->isDisplaySleepBlocked(), c.sleepBlocked);
    // Sleep is blocked in the one case where a windowed player is put into full screen by a small
    // desktop; the common settings then say full screen although the player's own choice was saved
    // as windowed.
    if (c.sleepBlocked) {
        EXPECT_TRUE(getSettingBool(world.Device->ProfileService->CommonSet, "FullScreen"));
    }
}

// The cases sit on both sides of two limits. A desktop 1248 wide and 1024 high gives a width of
// 1024, one pixel more gives 1228. A windowed player gets the window at a desktop height of 851,
// but full screen at 850. Without a player the start is full screen.
INSTANTIATE_TEST_SUITE_P(Desktops,
                         StartWindowTest,
                         ::testing::Values(SWindowCase{1280, 1024, -1, true, 1228, false},
                                           SWindowCase{1248, 1024, -1, true, 1024, false},
                                           SWindowCase{1249, 1024, 0, false, 1228, false},
                                           SWindowCase{1280, 850, 0, true, 1228, true},
                                           SWindowCase{1280, 851, 0, false, 1228, false},
                                           SWindowCase{1280, 700, 1, true, 1228, false}));

TEST_F(GameApplicationTest, AFailedModeChangeKeepsTheModeAndSavesNothing) {
    ASSERT_TRUE(world.start(data));
    CProfile* player = addActivePlayer();
    setSettingBool(player, "FullScreen", true);
    // The switch below has to be a real change, so the game must be in full screen first.
    ASSERT_TRUE(world.Game->isFullscreen());
    const bool sleepBlocked = world.Game->isDisplaySleepBlocked();

    // The device now refuses the mode. The game's state, the player's setting, the file and the
    // sleep flag all have to stay as they were, so nothing may be stored before the device has
    // agreed.
    world.Device->acceptVideo = false;
    world.Game->setFullScreen(false);
    EXPECT_TRUE(world.Game->isFullscreen());
    EXPECT_TRUE(getSettingBool(player, "FullScreen"));
    EXPECT_FALSE(userFileExists());
    EXPECT_EQ(world.Game->isDisplaySleepBlocked(), sleepBlocked);

    // The same call with a willing device changes and saves everything, which shows that the
    // refusal alone held it back above.
    world.Device->acceptVideo = true;
    world.Game->setFullScreen(false);
    EXPECT_FALSE(world.Game->isFullscreen());
    EXPECT_FALSE(world.Device->Parameters.Video.Fullscreen);
    EXPECT_FALSE(getSettingBool(player, "FullScreen"));
    EXPECT_TRUE(userFileExists());
    EXPECT_FALSE(world.Game->isDisplaySleepBlocked());
}

TEST_F(GameApplicationTest, LeavingFullScreenIsRefusedOnASmallDesktop) {
    // 850 is the greatest height in the window cases at which a windowed player is still put into
    // full screen.
    world.Device->VideoModeList->DesktopMode = SVideoMode{1280, 850, 32};
    ASSERT_TRUE(world.start(data));
    // Noted after the start, so that only the switch could raise it. An equal count afterwards
    // means the refusal comes before the device is asked, unlike a mode the device turns down.
    const int calls = world.Device->videoCalls;
    world.Game->setFullScreen(false);
    EXPECT_TRUE(world.Game->isFullscreen());
    EXPECT_EQ(world.Device->videoCalls, calls);
}

TEST_F(GameApplicationTest, UnusedContentGoesOnceMoreThanFiveSecondsOfUpdatesPassed) {
    data.write("assets/scenes/CursorFullScreen.png", makePngFile(4, 4, [](u32, u32) { return 0xFF000000u; }));
    ASSERT_TRUE(world.start(data));
    CContentManager* contents = world.Game->getContentManager();
    // The cursor's image stays cached with nothing else holding it.
    world.advance(4000);
    // Shows that the image can be had, so that there is something to drop later.
    IContent* probe = contents->getContent(ECT_IMAGE, L"scenes/CursorFullScreen.png", true);
    ASSERT_NE(probe, nullptr);
    // Gives back the reference from the lookup; held on, it would keep the image in use and the
    // count might not fall.
    probe->releaseRef();
    const u32 cached = contents->getCachedCount();
    ASSERT_GT(cached, 0u);
    // 5000 ms since the start: not yet.
    world.advance(1000 - world.Game->getTotalUpdateMs() % 1000);
    // The advance above fills up to the next full second: from 4000 it adds 1000, from 4020 it
    // would add 980. The limit is strict, so at exactly 5000 everything is still cached and the
    // next advance drops it.
    ASSERT_EQ(world.Game->getTotalUpdateMs(), 5000);
    EXPECT_EQ(contents->getCachedCount(), cached);
    world.advance(1);
    EXPECT_LT(contents->getCachedCount(), cached);
}

TEST_F(GameApplicationTest, DisplaySleepIsOneFlag) {
    ASSERT_TRUE(world.start(data));
    // Forgets what the start asked of the device, so the lists below hold only this test's calls.
    world.Device->sleepCalls.clear();
    world.Game->setDisplaySleep(false);
    world.Game->setDisplaySleep(false);
    // The second equal request stops at the application: the device hears of changes only.
    EXPECT_EQ(world.Device->sleepCalls, (std::vector<bool>{false}));
    world.Game->setDisplaySleep(true);
    world.Game->setDisplaySleep(true);
    EXPECT_EQ(world.Device->sleepCalls, (std::vector<bool>{false, true}));
    // Held again when the application goes: it lets go of it.
    world.Game->setDisplaySleep(false);
    world.stop();
    // The last true comes from stop, as the flag was still held; the device is not left with sleep
    // switched off.
    EXPECT_EQ(world.Device->sleepCalls, (std::vector<bool>{false, true, false, true}));
}

TEST_F(GameApplicationTest, SoundSettingsFadeEveryChannel) {
    ASSERT_TRUE(world.start(data));
    CProfile* player = addActivePlayer();
    // The two factors differ so that sounds and music cannot be mixed up: with full volume at 0.4,
    // a quest dialogue gives 0.4 * 0.25 = 0.1 for sounds and 0.4 * 0.5 = 0.2 for music. Channel 3
    // keeps 0.4, but still goes silent when sounds are off.
    world.Game->getGlobalConfig()->QuestDialogueMusicThrottleValue = 0.5f;
    world.Game->getGlobalConfig()->QuestDialogueSoundsThrottleValue = 0.25f;
    struct {
        bool soundOn, musicOn, quest;
        s32 duration;
        f32 sounds, music, unthrottled;
    } cases[] = {
        {true, true, false, 500, 0.4f, 0.4f, 0.4f},
        {true, true, true, 100, 0.1f, 0.2f, 0.4f},
        {false, true, false, 500, 0.f, 0.4f, 0.f},
        {true, false, false, 500, 0.4f, 0.f, 0.4f},
    };
    CSoundManager* sounds = world.Device->SoundManager;
    for (const auto& c : cases) {
        // 0.9 is none of the expected volumes, so every channel has to move to reach its target.
        for (s32 channel = 0; channel < 4; ++channel)
            sounds->setGroupVolume(channel, 0.9f);
        setSettingBool(player, "SoundOn", c.soundOn);
        setSettingBool(player, "MusicOn", c.musicOn);
        world.Game->applySoundSettings(c.quest);
        for (const SVolumeFade& fade : world.Game->getVolumeFades().getFades())
            EXPECT_EQ(fade.durationMs, c.duration);
        // Advancing by just the duration has to bring each channel to its target and also take the
        // finished fades off the list.
        world.advance(c.duration);
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(0), c.sounds);
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(2), c.sounds);
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), c.music);
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(3), c.unthrottled);
        EXPECT_TRUE(world.Game->getVolumeFades().empty());
    }
}

TEST_F(GameApplicationTest, LosingTheFocusPausesMusicAndSoundsAndHidesOnlyAFullScreenGame) {
    ASSERT_TRUE(world.start(data));
    CSoundManager* sounds = world.Device->SoundManager;
    // Windowed comes first, then full screen; the mode is set only where it differs from the
    // present one.
    for (bool fullscreen : {false, true}) {
        if (world.Game->isFullscreen() != fullscreen)
            world.Game->setFullScreen(fullscreen);
        ASSERT_EQ(world.Game->isFullscreen(), fullscreen);
        // Set back in each round, so that the full-screen round counts its own call only.
        world.Device->hideCalls = 0;
        core::refptr<CEventSystemFlowWindowFocus> lost(new CEventSystemFlowWindowFocus(false));
        world.Game->onWindowFocus(lost.get());
        EXPECT_EQ(world.Device->hideCalls, fullscreen ? 1 : 0);
        EXPECT_TRUE(sounds->getGroup(GGameApplication::ESC_MUSIC).paused);
        EXPECT_TRUE(sounds->getGroup(GGameApplication::ESC_SOUNDS).paused);
        // Only the music and sounds groups stop with the focus; these two play on in either mode.
        EXPECT_FALSE(sounds->getGroup(GGameApplication::ESC_MORE_SOUNDS).paused);
        EXPECT_FALSE(sounds->getGroup(GGameApplication::ESC_UNTHROTTLED).paused);
        core::refptr<CEventSystemFlowWindowFocus> gained(new CEventSystemFlowWindowFocus(true));
        world.Game->onWindowFocus(gained.get());
        EXPECT_FALSE(sounds->getGroup(GGameApplication::ESC_MUSIC).paused);
        EXPECT_FALSE(sounds->getGroup(GGameApplication::ESC_SOUNDS).paused);
    }
}

TEST_F(GameApplicationTest, TheCursorFollowsTheDepthAndTheSetting) {
    data.write("assets/scenes/CursorFullScreen.png", makePngFile(8, 8, [](u32, u32) { return 0xFF112233u; }));
    struct {
        s32 depth;
        bool windowsCursor;
        int calls;
        bool image;
    } cases[] = {{16, false, 1, false}, {32, false, 1, true}, {32, true, 0, false}, {24, false, 1, true}};
    // At a depth of 16 the pointer is called once with no image, at 24 and 32 once with the image.
    // With the WindowsCursor setting it is not called at all, which the call count tells apart
    // from the 16-bit case.
    for (const auto& c : cases) {
        SGameWorld game;
        game.Device->VideoModeList->DesktopMode.Depth = c.depth;
        core::refptr<CFakeCursor> cursor(new CFakeCursor());
        cursor->grab();
        game.Device->CursorControl = cursor.get();
        ASSERT_TRUE(game.start(data));
        setSettingBool(game.Device->ProfileService->CommonSet, "WindowsCursor", c.windowsCursor);
        // The start may have set the pointer already; from here on only updateCursor is measured.
        cursor->imageCalls = 0;
        cursor->lastImage = nullptr;
        game.Game->updateCursor();
        EXPECT_EQ(cursor->imageCalls, c.calls) << c.depth;
        EXPECT_EQ(cursor->lastImage != nullptr, c.image) << c.depth;
        if (c.image) {
            EXPECT_EQ(cursor->hotSpot, core::vector2di(2, 2));
        }
        EXPECT_FALSE(cursor->isVisible());
        game.stop();
        // The cursor is declared after the world and released before it, so the device's pointer
        // is cleared first.
        game.Device->CursorControl = nullptr;
    }
}

TEST_F(GameApplicationTest, TheWindowKeysSwitchFullScreenAndMinimise) {
    ASSERT_TRUE(world.start(data));
    const bool started = world.Game->isFullscreen();
    // Command+F twice comes back to the starting mode.
    core::refptr<CEvent> commandF(new CEventKeyInputDown(0, 70, false, false, true));
    // The key enters at the device, not by a direct call of the application's handler.
    RouteEvent(world.Device.get(), ERM_TUNNEL, commandF.get());
    EXPECT_NE(world.Game->isFullscreen(), started);
    RouteEvent(world.Device.get(), ERM_TUNNEL, commandF.get());
    EXPECT_EQ(world.Game->isFullscreen(), started);
    // Command+M leaves full screen first, then miniaturises the window.
    world.Game->setFullScreen(true);
    core::refptr<CEvent> commandM(new CEventKeyInputDown(0, 77, false, false, true));
    RouteEvent(world.Device.get(), ERM_TUNNEL, commandM.get());
    EXPECT_FALSE(world.Game->isFullscreen());
    EXPECT_EQ(world.Device->minimizeCalls, 1);
    // A desktop that allows a window gets the miniaturised window and no hiding; the small desktop
    // in the next test gets the reverse.
    EXPECT_EQ(world.Device->hideCalls, 0);
}

TEST_F(GameApplicationTest, OnASmallDesktopMinimisingHidesTheFullScreenGame) {
    // A height of 800 is below the limit for a window, so full screen cannot be left and hiding
    // the game takes the place of minimising it.
    world.Device->VideoModeList->DesktopMode = SVideoMode{1280, 800, 32};
    ASSERT_TRUE(world.start(data));
    core::refptr<CEvent> commandM(new CEventKeyInputDown(0, 77, false, false, true));
    RouteEvent(world.Device.get(), ERM_TUNNEL, commandM.get());
    EXPECT_TRUE(world.Game->isFullscreen());
    EXPECT_EQ(world.Device->hideCalls, 1);
    EXPECT_EQ(world.Device->minimizeCalls, 0);
}

TEST_F(GameApplicationTest, AFasterClockUpdatesInFixedStepsOfTheLevelTick) {
    ASSERT_TRUE(world.start(data));
    CScriptedDevice& device = *world.Device;
    // The shipped game starts at real time.
    EXPECT_EQ(world.Game->getClockSpeed(), 1u);

    world.Game->setClockSpeed(8);
    EXPECT_EQ(device.Timer->getSpeed(), 8u);
    // With the smallest interval, the largest step and the lag limit all equal to the tick, an
    // update can be neither shorter nor longer than one tick of the level, however fast the clock
    // runs.
    EXPECT_EQ(device.getMinUpdateInterval(), GGameLevelScene::kTickIntervalMs);
    EXPECT_EQ(device.getMaxUpdateStep(), GGameLevelScene::kTickIntervalMs);
    EXPECT_EQ(device.getUpdateLagLimit(), GGameLevelScene::kTickIntervalMs);

    // Going back to real time has to restore all three limits, not just the timer's speed.
    world.Game->setClockSpeed(1);
    EXPECT_EQ(device.Timer->getSpeed(), 1u);
    EXPECT_EQ(device.getMinUpdateInterval(), 10u);
    EXPECT_EQ(device.getMaxUpdateStep(), 200u);
    EXPECT_EQ(device.getUpdateLagLimit(), CQENDevice::UpdateLagLimit);
}

TEST_F(GameApplicationTest, DeveloperKeysWorkOnlyInTheDeveloperMode) {
    // The mode is given to start, so each round needs a world of its own. The same two keys are
    // sent in both rounds, and without the mode the clear colour stays 0 and the repeat count 1.
    for (bool developer : {false, true}) {
        SGameWorld game;
        ASSERT_TRUE(game.start(data, developer));
        core::refptr<CEvent> clear(new CEventKeyInputDown(0, 75, true, true));
        RouteEvent(game.Device.get(), ERM_TUNNEL, clear.get());
        EXPECT_EQ(game.Game->getClearColor(), developer ? 0xFFFFFFFFu : 0u);
        core::refptr<CEvent> repeat(new CEventKeyInputDown('@', 50, true, false));
        RouteEvent(game.Device.get(), ERM_TUNNEL, repeat.get());
        EXPECT_EQ(game.Device->UpdateRepeatCount, developer ? 2u : 1u);
        game.stop();
    }
}

TEST_F(GameApplicationTest, F3AlternatesTheDictionariesOfTheDataFolders) {
    // The file begins with the UTF-8 byte order mark, which the reader has to get past before the
    // XML declaration.
    data.write("assets_en/strings/Dictionary.xml",
               "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<Dictionary><s n=\"Probe\">English</s></Dictionary>");
    ASSERT_TRUE(world.start(data, true));
    // The dictionary and the index outlive a single world, so both are set to a known state; what
    // is looked up below can then come from the switches only.
    getDictionary()->clear();
    GGameApplication::dictionaryIndex = 0;
    // The first switch names the Russian folder, which this data lacks.
    core::refptr<CEventKeyInputUp> f3(new CEventKeyInputUp(0, 114, false, false));
    EXPECT_TRUE(world.Game->onKeyUp(f3.get()));
    // A name without an entry comes back between percent signs, so this shows that the switch left
    // no text for it.
    EXPECT_EQ(getDictionary()->lookup("Probe"), core::stringw(L"%Probe%"));
    EXPECT_TRUE(world.Game->onKeyUp(f3.get()));
    // Two switches lead back to index 0, the folder written above.
    EXPECT_EQ(GGameApplication::dictionaryIndex, 0);
    EXPECT_EQ(getDictionary()->lookup("Probe"), core::stringw(L"English"));
    // Leaves no entries behind for the tests that follow.
    getDictionary()->clear();
}

} // namespace
} // namespace test
} // namespace qen
