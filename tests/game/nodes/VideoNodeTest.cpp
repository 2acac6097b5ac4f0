/*
 * Plays short generated Theora clips through a video node and checks what reaches its texture, its
 * sound cue, its subtitle states and its saved properties. The clips go through real files, while
 * a memory video driver counts locks and keeps texels, so uploads can be checked without a screen.
 * A test starts a clip with play, or through the node's properties, and then moves time itself by
 * calling tick or updating a scheduler, usually 40 ms at a time, which is one frame of these
 * clips. Sound is mostly scripted: the test sets the play position by hand and reads how the node
 * reacts. Nodes must be released before the device they were made under.
 */
#include "game/nodes/GVideoNode.h"

#include "audio/AudioServices.h"
#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "content/CContentManager.h"
#include "content/CPropertyDataFilePath.h"
#include "content/events/CEventSystemDriver.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/threads/CScheduler.h"
#include "device/CLogger.h"
#include "device/CQENDevice.h"
#include "game/app/GConfigText.h"
#include "game/nodes/GameNodeServices.h"
#include "nodes/SpriteNode.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneNode.h"
#include "video/CSoftwareImage.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include "VideoTestSupport.h"
#include "engine/audio/AudioFixtures.h"
#include "game/nodes/GameNodesTestSupport.h"
#include "support/LogRecorder.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qen;

namespace {

// A memory driver whose textures may be limited in size.
class CLimitedVideoDriver : public test::CMemoryVideoDriver {
public:
    // Read through the virtual call, so a test can lower the limit between two plays on the same
    // driver.
    u32 getMaxTextureSize() const override { return maxTextureSize; }
    u32 maxTextureSize = 16384;
};

// A video node that notes the states it plays on its descendants.
class RecordingVideoNode : public GVideoNode {
public:
    // Notes the name before forwarding, so the list keeps the order of the calls. The fallback and
    // depth are passed on but not recorded.
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        states.push_back(stateId.getName().c_str());
        GVideoNode::setState(stateId, fallback, depth);
    }
    std::vector<std::string> states;
};

// A device with the audio library and a memory video driver; clips are
// written to files of a scratch folder, and the node plays them by path.
class VideoNodeTest : public testing::Test {
protected:
    // The audio services are registered before the device is created. The extra grab gives the
    // fixture its own reference besides the one left with the device, so Driver stays valid until
    // TearDown even when a test puts another driver in the device.
    void SetUp() override {
        registerAudioServices();
        CLogger::getInstance();
        Device = CQENDevice::createDevice(SQENDeviceParameters());
        ASSERT_NE(Device, nullptr);
        Driver = new CLimitedVideoDriver();
        Driver->grab();
        Device->VideoDriver = Driver;
        Node = core::refptr<RecordingVideoNode>(new RecordingVideoNode());
    }

    // The node goes first, while the driver and device it uses still exist; the fixture's
    // reference to the driver and then the device follow.
    void TearDown() override {
        Node = nullptr;
        for (const std::string& path : Written)
            std::remove(path.c_str());
        Driver->releaseRef();
        Device->releaseRef();
    }

    // Remembers the path so that TearDown deletes the file. A failed write marks the test as
    // failed but does not stop it; play then gets an empty path.
    core::stringw writeClip(const std::string& name, const std::string& bytes) {
        const std::string path = test::writeScratchFile("video_node_" + name, bytes);
        EXPECT_FALSE(path.empty());
        Written.push_back(path);
        return core::stringw(path.c_str());
    }

    core::stringw defaultClip() { return writeClip("default.ogv", test::makeTheoraClip()); }

    // A two-second clip: long enough to drift far from its sound.
    core::stringw longClip() {
        test::SClipSpec spec;
        // At 40 ms a frame, 50 frames make 2000 ms. The sound tests run the picture to 1200 ms and
        // still have frames left.
        spec.frames = 50;
        return writeClip("long.ogv", test::makeTheoraClip(spec));
    }

    // The driver's texture behind the node's display frame, or null when a link of that chain is
    // missing, such as after a failed play or while no driver is present. It is looked up anew on
    // each call because a driver change replaces it.
    test::CMemoryTexture* texture() const {
        AtlasTextureResource* frame = Node->getDisplayTexture();
        if (!frame || !frame->getImageTexture())
            return nullptr;
        return dynamic_cast<test::CMemoryTexture*>(frame->getImageTexture()->getTexture());
    }

    // A sound cue template named like the clip, whose instances play a
    // scripted sound the test moves by hand.
    void registerScriptedCue(const core::stringw& path) {
        // The cue's id comes from the clip's path, which is how the node finds the sound for a
        // file. A cue registered under another name would leave the clip silent.
        CSoundCue* cue = new CSoundCue(nameIdOf(path).getId());
        test::CScriptedSound* sound = new test::CScriptedSound("clip");
        // Copies made for playback are listed in Clones. The node plays such a copy, not this
        // template, so moving the template's position would have no effect on the test.
        sound->clones = &Clones;
        cue->addSound(sound);
        sound->releaseRef();
        ASSERT_TRUE(Device->SoundManager->registerCue(cue));
        cue->releaseRef();
    }

    // The newest copy is the one the last play started. Tests that play several times in a loop
    // rely on this, since Clones is not emptied between rows.
    test::CScriptedSound* playingSound() const { return Clones.empty() ? nullptr : Clones.back(); }

    test::SDeviceSingletonKeeper Singleton;
    CQENDevice* Device = nullptr;
    CLimitedVideoDriver* Driver = nullptr;
    core::refptr<RecordingVideoNode> Node;
    std::vector<std::string> Written;
    // Plain pointers without ownership; entries from earlier nodes must not be used once those
    // nodes are gone.
    std::vector<test::CScriptedSound*> Clones;
};

// Chroma 128 is neutral, so the result is a grey that depends on luma alone. It is packed as the
// texels are: alpha in the top byte, then red, green and blue.
u32 expectedGrey(int luma) {
    const SRgb rgb = convertYCbCrPixel(static_cast<u8>(luma), 128, 128);
    return 0xFF000000u | rgb.r << 16 | rgb.g << 8 | rgb.b;
}

// Channels within a step of the expected grey (the decoded chroma may be
// off by one).
void expectGreyNear(u32 texel, u32 expected) {
    // The shifts pick blue, green and red in turn. Alpha is left out of the tolerance and must be
    // exactly 0xFF.
    for (u32 shift : {0u, 8u, 16u})
        EXPECT_NEAR(static_cast<int>((texel >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 2);
    EXPECT_EQ(texel >> 24, 0xFFu);
}

} // namespace

// --- Display and upload ------------------------------------------------------------------

TEST_F(VideoNodeTest, PlayingUploadsEachNewFrameIntoTheDisplayTexture) {
    ASSERT_TRUE(Node->play(defaultClip()));
    EXPECT_TRUE(Node->isPlaying());
    SpriteNode* sprite = Node->getDisplaySprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isPartNode());
    EXPECT_EQ(sprite->getParent(), Node.get());
    // The sprite has the node as its parent but is a part node, so it must not show up among the
    // ordinary children.
    EXPECT_TRUE(Node->getChildren().empty());
    EXPECT_EQ(sprite->getAtlasTexture(), Node->getDisplayTexture());
    EXPECT_EQ(Node->getDisplayTexture()->getUVRect(), core::rectf(0.f, 0.f, 1.f, 1.f));
    ASSERT_NE(Node->getFrameImage(), nullptr);
    EXPECT_EQ(Node->getFrameImage()->getSize(), core::size2du(32, 32));
    // Play alone decodes no picture: the image starts out blank and the first tick brings the
    // first frame.
    EXPECT_EQ(Node->getFrameImage()->getPixel(3, 3).value, GVideoNode::kBlank);
    EXPECT_EQ(Node->getBounds(), core::vector3df(32.f, 32.f, 0.f)) << "the sprite's frame size becomes the node's";

    test::CMemoryTexture* target = texture();
    ASSERT_NE(target, nullptr);
    // Each 40 ms tick brings exactly one new frame, so the lock count equals the tick number. An
    // equal unlock count shows that no upload leaves the texture locked.
    for (int tick = 1; tick <= 4; ++tick) {
        Node->tick(40);
        EXPECT_EQ(target->locks, tick);
        EXPECT_EQ(target->unlocks, tick);
        expectGreyNear(target->texel(16, 16), expectedGrey(test::centreLuma(Node->getReader())));
    }
    Node->tick(0);
    EXPECT_EQ(target->locks, 4) << "no new frame, no upload";
}

TEST_F(VideoNodeTest, ALargerDriverTextureKeepsThePictureInItsCorner) {
    Driver->powerOfTwoTextures = true;
    test::SClipSpec spec;
    spec.width = 40;
    spec.height = 20;
    spec.frames = 3;
    ASSERT_TRUE(Node->play(writeClip("padded.ogv", test::makeTheoraClip(spec))));
    // Theora codes whole blocks of 16 pixels, so 40x20 becomes 48x32. The power-of-two driver then
    // needs a 64x32 texture, of which the picture fills 48/64 = 0.75 across and 32/32 = 1 down.
    // The node's bounds follow the 48x32 picture, not the padded texture.
    EXPECT_EQ(Node->getVideoSize(), core::size2du(48, 32));
    EXPECT_EQ(Node->getFrameImage()->getSize(), core::size2du(64, 32));
    EXPECT_EQ(Node->getDisplayTexture()->getUVRect(), core::rectf(0.f, 0.f, 0.75f, 1.f));
    EXPECT_EQ(Node->getBounds(), core::vector3df(48.f, 32.f, 0.f));
    Node->tick(40);
    EXPECT_EQ(texture()->locks, 1);
}

TEST_F(VideoNodeTest, ClipsThatCannotBeShownLeaveTheNodeEmpty) {
    struct SCase {
        const char* what;
        std::string bytes; // empty: no file at all
        u32 maxTextureSize;
        bool refuseTextures;
        const char* logged;
    };
    const std::string clip = test::makeTheoraClip();
    // The rows fail at successive stages: opening the file, finding a video stream, reading its
    // headers, checking the size and creating the texture. The size row works because the default
    // clip is 32x32 and the limit is 16.
    const SCase cases[] = {
        {"a missing clip", std::string(), 16384, false, "cannot open"},
        {"a sound-only file", test::makeOgg(1, 22050, 4000), 16384, false, "holds no Theora stream"},
        {"a broken file", clip.substr(0, 200), 16384, false, "Theora video"},
        {"frames above the driver's textures", clip, 16, false, "do not fit the driver's textures"},
        {"a refused texture", clip, 16384, true, "no texture"},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        // A fresh node for each row, so that nothing set up by an earlier failure can hide a later
        // one.
        Node = core::refptr<RecordingVideoNode>(new RecordingVideoNode());
        Driver->maxTextureSize = row.maxTextureSize;
        Driver->refuseTextures = row.refuseTextures;
        const core::stringw path =
            row.bytes.empty() ? core::stringw(L"/nonexistent/clip.ogv") : writeClip("unplayable.ogv", row.bytes);
        test::LogRecorder log;
        EXPECT_FALSE(Node->play(path));
        // Exactly one error: a failure reported again by an outer caller would count twice and
        // fail here.
        EXPECT_EQ(log.count(ELL_ERROR, row.logged), 1u) << log.all();
        // Whether the sprite exists depends on how far play got. If it does, it must not hold a
        // texture.
        if (Node->getDisplaySprite()) {
            EXPECT_EQ(Node->getDisplaySprite()->getAtlasTexture(), nullptr);
        }
        EXPECT_EQ(Node->getDisplayTexture(), nullptr);
        // A node whose play failed can still be ticked by its scene, so ticks must neither crash
        // nor start it.
        for (int tick = 0; tick < 5; ++tick)
            Node->tick(40);
        EXPECT_FALSE(propertyCast<CPropertyDataBool>(Node->getPropertyByName("Play").get())->value);
    }
}

// --- Following the sound ----------------------------------------------------------------

TEST_F(VideoNodeTest, ThePictureFollowsTheSoundsPlayPosition) {
    // The picture is steered by changing how much of a tick reaches the reader. A sound far ahead
    // doubles the 40 ms to 80; a sound behind cuts it to a half, a quarter or an eighth, giving
    // 20, 10 and 5. Small gaps, such as 50 ms ahead or 30 ms behind, change nothing.
    struct SCase {
        const char* what;
        f32 soundAhead; // the sound's position minus the picture's frame time
        bool soundStarted;
        s32 fed; // of a 40 ms tick
    };
    const SCase cases[] = {
        {"sound 100 ms ahead", 100.f, true, 80},
        {"sound 50 ms ahead", 50.f, true, 40},
        {"sound 30 ms behind", -30.f, true, 40},
        {"sound 100 ms behind", -100.f, true, 20},
        {"sound 300 ms behind", -300.f, true, 10},
        {"sound 1000 ms behind", -1000.f, true, 5},
        {"sound not started", -1200.f, false, 40},
    };
    const core::stringw path = longClip();
    registerScriptedCue(path);
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        Node = core::refptr<RecordingVideoNode>(new RecordingVideoNode());
        Node->setPlaySound(true);
        ASSERT_TRUE(Node->play(path));
        ASSERT_NE(Node->getSoundCue(), nullptr);
        test::CScriptedSound* sound = playingSound();
        ASSERT_NE(sound, nullptr);
        // Thirty ticks in step with the sound bring the picture to 1200 ms.
        for (int tick = 0; tick < 30; ++tick) {
            // Setting the sound to the picture's own time before the tick makes the gap zero, so
            // the full 40 ms are fed and 30 ticks give 1200 ms.
            sound->position = Node->getReader().getFrameTime();
            Node->tick(40);
        }
        ASSERT_FLOAT_EQ(Node->getReader().getFrameTime(), 1200.f);
        // Position 0 stands for a sound that has not begun. Taken as a real position it would be
        // 1200 ms behind and slow the picture to 5 ms; the row expects the full 40 instead.
        sound->position = row.soundStarted ? 1200.f + row.soundAhead : 0.f;
        // The reader's elapsed time counts what it was fed, so the difference shows the adjusted
        // tick even when no new frame is due.
        const s64 before = Node->getReader().getElapsed();
        Node->tick(40);
        EXPECT_EQ(Node->getReader().getElapsed() - before, row.fed);
    }
}

TEST_F(VideoNodeTest, TheSoundWaitsWhileFarAheadOfThePicture) {
    const core::stringw path = longClip();
    registerScriptedCue(path);
    Node->setPlaySound(true);
    ASSERT_TRUE(Node->play(path));
    test::CScriptedSound* sound = playingSound();
    ASSERT_NE(sound, nullptr);
    Node->tick(40);
    const f32 frameTime = Node->getReader().getFrameTime();
    struct SStep {
        f32 ahead;
        s32 state;
    };
    // The order matters, because pausing and resuming have different limits. At 1000 ms ahead a
    // playing sound goes on, but one paused at 2000 ms stays paused at 1000 and resumes only by
    // 250. A single limit would fail one of the two 1000 ms rows.
    const SStep steps[] = {{1000.f, ESS_PLAYING}, {2000.f, ESS_PAUSED}, {1000.f, ESS_PAUSED}, {250.f, ESS_PLAYING}};
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.ahead);
        sound->position = Node->getReader().getFrameTime() + step.ahead;
        // A tick of 0 runs the comparison without moving the picture, so the gap stays the one
        // just set.
        Node->tick(0);
        EXPECT_EQ(sound->state, step.state);
    }
    EXPECT_GE(Node->getReader().getFrameTime(), frameTime);
}

TEST_F(VideoNodeTest, WithoutASoundTheClipPlaysSilentAndUnsynchronised) {
    const core::stringw path = defaultClip();
    Node->setPlaySound(true);
    ASSERT_TRUE(Node->play(path));
    EXPECT_EQ(Node->getSoundCue(), nullptr) << "no cue of that name, and no content manager to load one";
    Node->tick(40);
    // Without a sound to follow, the whole tick is fed.
    EXPECT_EQ(Node->getReader().getElapsed(), 40);

    // With a content manager the clip's own file is tried as the cue's
    // sound; the null audio driver makes no sounds, so it still plays silent.
    core::refptr<CContentManager> contents(Device->createContentManager());
    core::refptr<GVideoNode> withContent(new GVideoNode(SContentKey(contents.get(), L"video")));
    withContent->setPlaySound(true);
    ASSERT_TRUE(withContent->play(path));
    // The template is registered although it yields no playing cue: loading the file and starting
    // its sound are separate steps, and only the second fails here.
    EXPECT_NE(Device->SoundManager->findTemplate(nameIdOf(path).getId()), nullptr);
    EXPECT_EQ(withContent->getSoundCue(), nullptr);
}

// --- The end of a clip --------------------------------------------------------------------

TEST_F(VideoNodeTest, AtTheEndTheLastFrameStaysOrALoopStartsAgainWithItsSound) {
    test::SClipSpec spec;
    // Four frames last 160 ms, so the fifth 40 ms tick is the one that meets the end of the clip.
    spec.frames = 4;
    const core::stringw path = writeClip("short.ogv", test::makeTheoraClip(spec));
    registerScriptedCue(path);
    for (bool looped : {false, true}) {
        SCOPED_TRACE(looped);
        Node = core::refptr<RecordingVideoNode>(new RecordingVideoNode());
        Node->setPlaySound(true);
        Node->setLooped(looped);
        ASSERT_TRUE(Node->play(path));
        CSoundCue* firstCue = Node->getSoundCue();
        for (int tick = 0; tick < 5; ++tick)
            Node->tick(40);
        if (looped) {
            EXPECT_TRUE(Node->isPlaying());
            EXPECT_NE(Node->getSoundCue(), firstCue) << "the sound starts again";
            // The tick that meets the end only rewinds, leaving elapsed time at 0. The next tick
            // shows frame 0 again, which the grey check below confirms.
            EXPECT_EQ(Node->getReader().getElapsed(), 0);
            Node->tick(40);
            expectGreyNear(texture()->texel(8, 8), expectedGrey(test::steppedGrey(0).y));
        } else {
            // The clip stops but the texture keeps frame 3, the last one, and a further tick must
            // not blank it.
            EXPECT_FALSE(Node->isPlaying());
            expectGreyNear(texture()->texel(8, 8), expectedGrey(test::steppedGrey(3).y));
            Node->tick(40);
            expectGreyNear(texture()->texel(8, 8), expectedGrey(test::steppedGrey(3).y));
        }
    }
}

// --- Subtitles -----------------------------------------------------------------------------

TEST_F(VideoNodeTest, SubtitleTextsReadTimeAndStatePairs) {
    struct SCase {
        const wchar_t* text;
        std::vector<std::pair<u32, std::string>> entries; // latest first
    };
    // Semicolons and any style of line break separate entries, and blanks around time and state
    // are dropped. A part without a colon is skipped, and a second colon ends the state, so
    // "10:A:B" gives A. Times read leading digits only: "12abc" is 12 and "x" is 0. A negative
    // time wraps in 32 bits, -5 becoming 4294967291, and so sorts as the latest. That row also
    // shows that the list is sorted, not merely reversed.
    const SCase cases[] = {
        {L"0:Sub1;2500:Sub2;5000:SubEnd", {{5000, "SubEnd"}, {2500, "Sub2"}, {0, "Sub1"}}},
        {L" 2500 : Sub2 ", {{2500, "Sub2"}}},
        {L"no colon;10:A", {{10, "A"}}},
        {L"10:A:B", {{10, "A"}}},
        {L"1:A\r\n2:B\n3:C\r4:D", {{4, "D"}, {3, "C"}, {2, "B"}, {1, "A"}}},
        {L"\t7\t:\tTabbed\t", {{7, "Tabbed"}}},
        {L"x:NoDigits;12abc:Cut", {{12, "Cut"}, {0, "NoDigits"}}},
        {L"-5:Late;5:Early", {{4294967291u, "Late"}, {5, "Early"}}},
        {L";;", {}},
        {L"", {}},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(std::string(core::stringc(core::stringw(row.text)).c_str()));
        const core::array<SVideoSubtitle> parsed = GVideoNode::parseSubtitleTimes(row.text);
        std::vector<std::pair<u32, std::string>> entries;
        for (const SVideoSubtitle& entry : parsed)
            entries.emplace_back(entry.time, entry.state.getName().c_str());
        EXPECT_EQ(entries, row.entries);
    }
}

TEST_F(VideoNodeTest, SubtitlesFireInOrderDuringTheFirstRunOfALoopOnly) {
    Node->setLooped(true);
    // The entries are out of order on purpose: Sub1 at 0 must still fire before Sub2 at 600.
    Node->setPropertyByName("SubtitleTimesText", new CPropertyDataStringW(L"600:Sub2;0:Sub1;900:Sub3"));
    ASSERT_TRUE(Node->play(defaultClip()));
    ASSERT_EQ(Node->getSubtitles().size(), 3u);
    // Nine ticks of 30 ms make 270 ms, just short of the first check; the tenth reaches 300. Each
    // entry plays HideSubtitle first, so the previous text is gone before the next one shows.
    for (int tick = 0; tick < 9; ++tick)
        Node->tick(30);
    EXPECT_TRUE(Node->states.empty()) << "an entry at 0 waits for the first check, after 300 ms";
    Node->tick(30);
    EXPECT_EQ(Node->states, (std::vector<std::string>{"HideSubtitle", "Sub1"}));
    // Three runs of the one-second clip.
    for (int tick = 0; tick < 100; ++tick)
        Node->tick(30);
    EXPECT_EQ(Node->states,
              (std::vector<std::string>{"HideSubtitle", "Sub1", "HideSubtitle", "Sub2", "HideSubtitle", "Sub3"}));
    // Entries are removed as they fire, so the later runs of the loop find nothing left to play.
    EXPECT_TRUE(Node->getSubtitles().empty());
}

// --- The video file -----------------------------------------------------------------------

TEST_F(VideoNodeTest, TheSameVideoFileKeepsPlayingAndAnotherStopsIt) {
    const core::stringw path = defaultClip();
    ASSERT_TRUE(Node->play(path));
    // A different object with an equal path. The node compares paths, so playback goes on while
    // the new object is stored.
    core::refptr<CFilePathContent> same(new CFilePathContent(SContentKey(nullptr, path)));
    Node->setVideoFile(same.get());
    EXPECT_TRUE(Node->isPlaying());
    EXPECT_EQ(Node->getVideoFile(), same.get());

    core::refptr<CFilePathContent> other(new CFilePathContent(SContentKey(nullptr, L"clips/other.ogv")));
    // Another path stops playback and does not start the new clip; the path and the cue id both
    // follow the new file.
    Node->setVideoFile(other.get());
    EXPECT_FALSE(Node->isPlaying());
    EXPECT_EQ(Node->getVideoPath(), core::stringw(L"clips/other.ogv"));
    EXPECT_EQ(Node->getSoundCueId(), SNameId("clips/other.ogv"));

    // "Play" plays the stored path.
    Node->setVideoFile(same.get());
    Node->setPropertyByName("Play", new CPropertyDataBool(true));
    EXPECT_TRUE(Node->isPlaying());
    Node->setPropertyByName("Play", new CPropertyDataBool(false));
    EXPECT_FALSE(Node->isPlaying());
}

TEST_F(VideoNodeTest, SavesItsClipAndSettingsButNeverItsPlayingState) {
    core::refptr<CContentManager> contents(Device->createContentManager());
    // File paths are relative to the folder of the scene being read: "clips/intro.ogv" becomes
    // "scenes/clips/intro.ogv" in the node and is written back in its short form, so a scene
    // folder can be moved.
    contents->pushFolder(L"scenes/Video.qscn");
    CProperties in(contents.get());
    core::refptr<CPropertyDataFilePath> file(new CPropertyDataFilePath(contents.get()));
    file->fromStringW(L"clips/intro.ogv");
    in.set("VideoFile", file.get());
    in.setBool("Looped", true);
    in.setBool("PlaySound", true);
    in.setString("SubtitleTimes", "0:Sub1");
    // Play and Paused are put in to show that reading ignores them: a loaded node starts idle and
    // unpaused.
    in.setBool("Play", true);
    in.setBool("Paused", true);
    Node->readProperties(in);
    EXPECT_EQ(Node->getVideoPath(), core::stringw(L"scenes/clips/intro.ogv"));
    EXPECT_TRUE(Node->isLooped());
    EXPECT_TRUE(Node->getPlaySound());
    EXPECT_EQ(Node->getSubtitleTimesText(), core::stringw(L"0:Sub1"));
    EXPECT_FALSE(Node->isPlaying());
    EXPECT_FALSE(Node->isPaused());

    CProperties out(contents.get());
    Node->writeProperties(out);
    EXPECT_EQ(propertyValueToString(out.get("VideoFile").get()), core::stringc("clips/intro.ogv"));
    EXPECT_EQ(out.get("VideoFile")->getTypeId(), static_cast<u32>(EPT_FILE_PATH));
    // The text went in as a narrow string but is written as a wide one.
    EXPECT_EQ(out.get("SubtitleTimes")->getTypeId(), static_cast<u32>(EPT_STRINGW));
    // These four lines check whether an entry is present, not what value it holds.
    EXPECT_TRUE(out.get("Looped"));
    EXPECT_TRUE(out.get("PlaySound"));
    EXPECT_FALSE(out.get("Play"));
    EXPECT_FALSE(out.get("Paused"));

    CProperties fresh;
    // A node with default settings writes nothing at all, so a saved scene holds only what
    // differs.
    core::refptr<GVideoNode> idle(new GVideoNode());
    idle->writeProperties(fresh);
    EXPECT_EQ(fresh.getCount(), 0u);

    // A value of another type gives no file.
    CProperties wrong;
    // Only this key is present, so the other settings keep their values; the clone below still
    // finds the loop flag and the subtitle text.
    wrong.setString("VideoFile", "clips/intro.ogv");
    Node->readProperties(wrong);
    EXPECT_EQ(Node->getVideoFile(), nullptr);

    core::refptr<BaseNode> copy(Node->cloneNode());
    GVideoNode* video = nodeCast<GVideoNode>(copy.get());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isLooped());
    EXPECT_EQ(video->getSubtitleTimesText(), core::stringw(L"0:Sub1"));
}

// --- Driver changes and scenes ---------------------------------------------------------------

TEST_F(VideoNodeTest, ANewVideoDriverShowsTheCurrentFrameAtOnce) {
    ASSERT_TRUE(Node->play(defaultClip()));
    for (int tick = 0; tick < 6; ++tick)
        Node->tick(40);
    // Copied as a value, because the texture is given up with the driver.
    const u32 shown = texture()->texel(16, 16);

    core::refptr<CEventSystemDriverVideoRemoving> removing(new CEventSystemDriverVideoRemoving());
    EXPECT_FALSE(Node->onEvent(removing.get())) << "other receivers see the event too";
    EXPECT_EQ(Node->getFrameImage(), nullptr);
    EXPECT_EQ(Node->getDisplayTexture(), nullptr);
    EXPECT_EQ(Node->getDisplaySprite()->getAtlasTexture(), nullptr);
    // With no texture to fill, the reader still advances. The last check of this test depends on
    // that: the new texture must show a later frame than the one saved above.
    Node->tick(40);

    // The fixture's Driver still points to the first driver, so the counts below are read from the
    // replacement.
    CLimitedVideoDriver* replacement = new CLimitedVideoDriver();
    Device->VideoDriver = replacement;
    core::refptr<CEventSystemDriverVideoCreated> created(new CEventSystemDriverVideoCreated(replacement));
    EXPECT_FALSE(Node->onEvent(created.get()));
    ASSERT_NE(texture(), nullptr);
    // One request only: the node must not create its texture twice for one driver.
    EXPECT_EQ(replacement->textureRequests, 1);
    EXPECT_EQ(Node->getDisplaySprite()->getAtlasTexture(), Node->getDisplayTexture());
    EXPECT_EQ(texture()->locks, 1) << "uploaded without waiting for the next frame";
    expectGreyNear(texture()->texel(16, 16), expectedGrey(test::centreLuma(Node->getReader())));
    EXPECT_NE(texture()->texel(16, 16), shown) << "the frame decoded meanwhile";
}

TEST_F(VideoNodeTest, InASceneItTicksOnTheScenesSchedulerUnlessPaused) {
    core::refptr<CScheduler> scheduler(new CScheduler());
    core::refptr<SceneNode> scene(new SceneNode());
    scene->setScheduler(scheduler.get());
    scene->setSceneManager(nullptr, scene.get());
    scene->addChild(Node.get());

    // Drawn before it plays, an idle node joins the scheduler; its ticks do
    // nothing.
    RenderList list;
    // Collecting render items is what puts an idle node on the scheduler.
    Node->collectRenderItems(list);
    EXPECT_EQ(Node->getScheduler(), scheduler.get());
    scheduler->update(30);

    ASSERT_TRUE(Node->play(defaultClip()));
    EXPECT_EQ(Node->getScheduler(), scheduler.get());
    scheduler->update(40);
    // Only the 40 ms after play count. The 30 ms update while idle must not bring the first frame
    // forward.
    EXPECT_EQ(Node->getReader().getDecodedFrameCount(), 1u);

    Node->setPropertyByName("Paused", new CPropertyDataBool(true));
    scheduler->update(40);
    // Leaving the scheduler is checked after an update, not right after the property is set. The
    // frame count below stays at 1 through both paused updates.
    EXPECT_EQ(Node->getScheduler(), nullptr);
    list.clear();
    Node->collectRenderItems(list);
    EXPECT_EQ(Node->getScheduler(), nullptr) << "a paused node stays off the scheduler";
    scheduler->update(40);
    EXPECT_EQ(Node->getReader().getDecodedFrameCount(), 1u);

    Node->setPaused(false);
    // Unpausing joins the scheduler directly, without waiting for the node to be drawn.
    EXPECT_EQ(Node->getScheduler(), scheduler.get());
    scheduler->update(40);
    EXPECT_EQ(Node->getReader().getDecodedFrameCount(), 2u);

    Node->stop();
    scheduler->update(40);
    EXPECT_EQ(Node->getScheduler(), nullptr);
    // The fixture's node outlives this local scene, so it is detached before the scene goes.
    scene->removeChild(Node.get());
}

TEST_F(VideoNodeTest, TheFactoryMakesVideoNodes) {
    CNodeFactory factory;
    registerGameNodeClasses(factory);
    core::refptr<BaseNode> node(factory.createNode(L"GVideoNode", SContentKey()));
    ASSERT_NE(node.get(), nullptr);
    EXPECT_EQ(node->getTypeId(), 2050u);
    EXPECT_TRUE(node->isOfType(0));
    EXPECT_FALSE(node->isOfType(2026));
    // The node has to rebuild its texture when the driver changes, so its mask must include the
    // driver events.
    EXPECT_NE(node->getCategoryMask() & EEC_DRIVER, 0u);
}

TEST(VideoNodeSound, TheClipsOwnVorbisStreamPlaysAsItsCue) {
    registerAudioServices();
    CLogger::getInstance();
    SQENDeviceParameters parameters;
    // Needs a real audio driver, since the null one makes no sounds; this is why the test creates
    // its own device instead of using the fixture.
    parameters.Audio.DriverType = SQENAudioParameters::EDT_OPENAL;
    test::SDeviceSingletonKeeper singleton;
    CQENDevice* device = CQENDevice::createDevice(parameters);
    ASSERT_NE(device, nullptr);
    device->VideoDriver = new test::CMemoryVideoDriver();
    test::SClipSpec spec;
    spec.withSound = true;
    spec.soundFirst = true;
    const std::string path = test::writeScratchFile("video_node_sound.ogv", test::makeTheoraClip(spec));
    ASSERT_FALSE(path.empty());
    {
        // This inner block releases the node and the content manager before the device they depend
        // on.
        core::refptr<CContentManager> contents(device->createContentManager());
        core::refptr<GVideoNode> node(new GVideoNode(SContentKey(contents.get(), L"video")));
        node->setPlaySound(true);
        ASSERT_TRUE(node->play(core::stringw(path.c_str())));
        // No cue was registered for this path, so the node had to load one from the clip file
        // itself through its content manager.
        ASSERT_NE(node->getSoundCue(), nullptr);
        EXPECT_EQ(node->getSoundCue()->getState(), 2);
        node->stop();
        EXPECT_EQ(node->getSoundCue(), nullptr);
    }
    std::remove(path.c_str());
    device->releaseRef();
}
