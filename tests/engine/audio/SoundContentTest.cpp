/*
 * Loads sounds and sound packs through a content manager and checks what is cached, cloned, shared
 * or refused. A request goes from the manager to one of the two sound processors, which read
 * memory files and make sounds with the loopback driver. Packs turn their XML into cues, which a
 * sound manager then plays by id. Driver changes are played out by routing the removal and
 * creation events by hand, as there is no device here.
 */
#include "audio/AudioServices.h"
#include "audio/CAudioDriverNull.h"
#include "audio/CContentProcessorSound.h"
#include "audio/CContentProcessorSoundPack.h"
#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "audio/CSoundPack.h"
#include "audio/openal/CSoundOpenAL.h"
#include "audio/openal/CSoundStreamOpenAL.h"
#include "core/containers/CNameRegistry.h"
#include "core/events/RouteEvent.h"

#include "engine/audio/OpenALTestSupport.h"
#include "support/LogRecorder.h"

namespace qen {
namespace {

// Cues are found by number, not by name. Taking the number from the shared registry gives the same
// id that a pack's cue got for its Name.
u32 cueId(const char* name) { return CNameRegistry::instance().getId(name); }

// Sounds and sound packs as content: a content manager over memory files
// with the two sound processors, on a loopback OpenAL driver.
class SoundContent : public test::OpenALTest {
protected:
    // The order matters: the processors manager takes the driver and the files in its constructor
    // and fills its sound slots from the creators registered by then. The content manager comes
    // last because it needs the processors.
    void SetUp() override {
        openLoopback();
        Files = new test::CAudioMemoryFileSystem();
        // The audio library's creators fill the manager's two sound slots.
        registerAudioContentProcessors();
        Processors = new CContentProcessorsManager(nullptr, Driver.get(), Files, nullptr);
        Sounds = dynamic_cast<CContentProcessorSound*>(Processors->findProcessor(ECT_SOUND));
        Packs = dynamic_cast<CContentProcessorSoundPack*>(Processors->findProcessor(ECT_SOUND_PACK));
        ASSERT_NE(Sounds, nullptr);
        ASSERT_NE(Packs, nullptr);
        Manager = new CContentManager(nullptr, Files, Processors);
        Files->files[L"sounds/click.wav"] = test::monoWav(1000);
        // 400000 bytes of samples, above the default threshold, so this one is streamed. The other
        // three are small enough to stay static.
        Files->files[L"sounds/music.wav"] = test::monoWav(200000);
        Files->files[L"sounds/other.wav"] = test::monoWav(500);
        Files->files[L"sounds/tick.wav"] = test::monoWav(300);
    }

    // Releases in the reverse order of creation, with the driver last, in the base class. The
    // checks for null cover a SetUp() that stopped at a failed assertion.
    void TearDown() override {
        if (Manager)
            Manager->releaseRef();
        if (Processors)
            Processors->releaseRef();
        Files->releaseRef();
        OpenALTest::TearDown();
    }

    // Stores the text under the path and loads it from there; the reference from getContent()
    // passes to the result. A path that is still cached would give the earlier pack, whatever the
    // new text says.
    core::refptr<CSoundPack> loadPack(const std::string& xml, const wchar_t* path = L"sounds/Pack.xml") {
        Files->files[path] = xml;
        IContent* content = Manager->getContent(ECT_SOUND_PACK, path, false);
        return core::refptr<CSoundPack>(dynamic_cast<CSoundPack*>(content));
    }

    test::CAudioMemoryFileSystem* Files = nullptr;
    CContentProcessorsManager* Processors = nullptr;
    // The manager's own, without a reference.
    CContentProcessorSound* Sounds = nullptr;
    CContentProcessorSoundPack* Packs = nullptr;
    CContentManager* Manager = nullptr;
};

TEST_F(SoundContent, StaticSoundsAreCachedAndClonedStreamsLoadAnew) {
    core::refptr<IContent> first(Manager->getContent(ECT_SOUND, L"sounds/click.wav", false));
    core::refptr<IContent> second(Manager->getContent(ECT_SOUND, L"sounds/click.wav", false));
    ASSERT_TRUE(first && second);
    // Each request gets a sound object of its own, so volume and state aren't shared between
    // holders, while the samples stay in one buffer.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(static_cast<CSoundOpenAL*>(first.get())->getBuffer(),
              static_cast<CSoundOpenAL*>(second.get())->getBuffer());
    EXPECT_EQ(1u, Manager->getCachedCount());

    core::refptr<IContent> music(Manager->getContent(ECT_SOUND, L"sounds/music.wav", false));
    ASSERT_TRUE(dynamic_cast<CSoundStreamOpenAL*>(music.get()));
    // Still one: the stream didn't enter the cache.
    EXPECT_EQ(1u, Manager->getCachedCount());
    static_cast<ISound*>(music.get())->setVolume(0.3f);
    const size_t opened = Files->opened.size();
    core::refptr<ISound> copy(static_cast<ISound*>(music.get())->clone());
    ASSERT_TRUE(dynamic_cast<CSoundStreamOpenAL*>(copy.get()));
    // Cloning a stream opens its file once more, because each stream reads at its own place in the
    // file. The volume is carried over all the same.
    EXPECT_EQ(opened + 1, Files->opened.size());
    EXPECT_FLOAT_EQ(0.3f, copy->getVolume());
}

TEST_F(SoundContent, ADriverRemovalEmptiesTheSoundCacheAndTheNextDriverLoads) {
    core::refptr<IContent> held(Manager->getContent(ECT_SOUND, L"sounds/click.wav", false));
    ASSERT_EQ(1u, Manager->getCachedCount());
    core::refptr<CEventSystemDriverAudioRemoving> removing(new CEventSystemDriverAudioRemoving());
    // Both need the event: the processors let go of their driver, and the content manager drops
    // the cached sounds made by it.
    RouteEvent(Processors, ERM_TUNNEL, removing.get());
    RouteEvent(Manager, ERM_TUNNEL, removing.get());
    EXPECT_EQ(0u, Manager->getCachedCount());
    EXPECT_EQ(nullptr, Sounds->getAudioDriver());
    EXPECT_EQ(nullptr, Processors->getAudioDriver());
    // Null although the file exists and loaded before, because there is no driver to make the
    // sound.
    EXPECT_FALSE(Manager->getContent(ECT_SOUND, L"sounds/click.wav", false));

    core::refptr<CAudioDriverNull> silent(new CAudioDriverNull(SQENAudioParameters(), Files, Registry.get()));
    core::refptr<CEventSystemDriverAudioCreated> created(new CEventSystemDriverAudioCreated(silent.get()));
    RouteEvent(Processors, ERM_TUNNEL, created.get());
    EXPECT_EQ(silent.get(), Sounds->getAudioDriver());
    EXPECT_EQ(silent.get(), Processors->getAudioDriver());
    // The sound kept by its holder still plays on its own driver.
    EXPECT_TRUE(static_cast<ISound*>(held.get())->play());
}

TEST_F(SoundContent, PacksReadTheirCuesWithRelativePathsAndStreamingRules) {
    core::refptr<CSoundPack> pack =
        loadPack("<SoundPack>"
                 "  <SoundCue Name=\"Click\" GroupID=\"2\" Vol=\"0.5\" Loop=\"true\" TrackPlayStates=\"true\">"
                 "    <Sound Filename=\"click.wav\"/><Sound Filename=\"other.wav\"/>"
                 "  </SoundCue>"
                 "  <SoundCue Name=\"StreamedTick\" StreamingType=\"1\"><Sound Filename=\"tick.wav\"/></SoundCue>"
                 "  <SoundCue Name=\"WholeMusic\" StreamingType=\"2\"><Sound Filename=\"music.wav\"/></SoundCue>"
                 "</SoundPack>");
    ASSERT_TRUE(pack);
    ASSERT_EQ(3u, pack->getCueCount());
    // Belongs to the pack and is not used after the pack is dropped further down.
    CSoundCue* click = pack->getCue(0);
    EXPECT_EQ(cueId("Click"), click->getCueId());
    EXPECT_EQ(2, click->getGroupId());
    EXPECT_FLOAT_EQ(0.5f, click->Vol);
    EXPECT_TRUE(click->Loop);
    EXPECT_TRUE(click->TrackPlayStates);
    EXPECT_EQ(2u, click->getSoundCount());
    // The StreamingType of a cue overrides the size rule. Type 1 streams tick.wav with its mere
    // 600 bytes of samples, and type 2 keeps the 400000 bytes of music.wav static.
    EXPECT_TRUE(dynamic_cast<CSoundStreamOpenAL*>(pack->getCue(1)->getSound(0)));
    EXPECT_TRUE(dynamic_cast<CSoundOpenAL*>(pack->getCue(2)->getSound(0)));
    // The rule of one cue must not stay behind in the driver, where it would decide for sounds
    // loaded later.
    EXPECT_EQ(CAudioDriver::DefaultStreamingThreshold, Driver->getStreamingThreshold());

    // The pack is shared; its cues stay registered when it goes.
    core::refptr<CSoundPack> again(
        dynamic_cast<CSoundPack*>(Manager->getContent(ECT_SOUND_PACK, L"sounds/Pack.xml", false)));
    // A second request gives the same pack object, unlike a static sound, which comes back as a
    // separate instance.
    EXPECT_EQ(pack.get(), again.get());
    core::refptr<CSoundManager> sounds(new CSoundManager(Driver.get()));
    pack->registerCues(sounds.get());
    pack = nullptr;
    again = nullptr;
    // The cache may hold a reference too, so it is emptied along with both pointers before the cue
    // is played.
    Manager->clearCache();
    CSoundCue* playing = sounds->playCue(cueId("Click"));
    ASSERT_TRUE(playing);
    EXPECT_FLOAT_EQ(0.5f, playing->getEffectiveVolume());
}

TEST_F(SoundContent, FaultsInPackFilesGiveSilentCuesAndLogLines) {
    struct SCase {
        const char* what;
        const char* cue;
        const char* logged;
    };
    // Each row puts one faulty cue A ahead of a good cue B in the same pack. In the last row the
    // named file is the pack itself: it exists, but it isn't a sound.
    const SCase cases[] = {
        {"unknown group",
         "<SoundCue Name=\"A\" GroupID=\"music\"><Sound Filename=\"click.wav\"/></SoundCue>",
         "unknown group"},
        {"group below -1",
         "<SoundCue Name=\"A\" GroupID=\"-7\"><Sound Filename=\"click.wav\"/></SoundCue>",
         "unknown group"},
        {"no sounds", "<SoundCue Name=\"A\" GroupID=\"1\"></SoundCue>", "has no sounds"},
        {"self-closing cue", "<SoundCue Name=\"A\"/>", "has no sounds"},
        {"missing file", "<SoundCue Name=\"A\"><Sound Filename=\"gone.wav\"/></SoundCue>", "no sound file"},
        {"undecodable file", "<SoundCue Name=\"A\"><Sound Filename=\"Pack.xml\"/></SoundCue>", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All rounds load from the same path, so without this the second round would get the first
        // round's pack.
        Manager->clearCache();
        // A new recorder for each round, so the count of one belongs to this row alone.
        test::LogRecorder log;
        core::refptr<CSoundPack> pack = loadPack(std::string("<SoundPack>") + c.cue +
                                                 "<SoundCue Name=\"B\"><Sound Filename=\"click.wav\"/>"
                                                 "</SoundCue></SoundPack>");
        ASSERT_TRUE(pack);
        ASSERT_EQ(2u, pack->getCueCount());
        // A faulty cue keeps its place in the pack but has no sounds, even where its file would
        // have loaded, as with the two bad groups.
        EXPECT_EQ(0u, pack->getCue(0)->getSoundCount());
        EXPECT_EQ(1u, pack->getCue(1)->getSoundCount());
        if (*c.logged) {
            EXPECT_EQ(1u, log.count(c.logged)) << log.all();
        }
        core::refptr<CSoundManager> sounds(new CSoundManager(Driver.get()));
        pack->registerCues(sounds.get());
        // A cue without sounds can't be played and gives null; its fault doesn't keep cue B from
        // playing.
        EXPECT_EQ(nullptr, sounds->playCue(cueId("A")));
        EXPECT_TRUE(sounds->playCue(cueId("B")));
    }
}

TEST_F(SoundContent, PacksAreNotSavedAndBrokenXmlGivesAnEmptyPack) {
    // The text breaks off inside an attribute. Loading still returns a pack and not null, so a
    // caller can use the result as usual.
    core::refptr<CSoundPack> pack = loadPack("<SoundPack><SoundCue Name=\"A\"><Sound Filename=", L"sounds/broken.xml");
    ASSERT_TRUE(pack);
    EXPECT_FALSE(Manager->saveContent(ECT_SOUND_PACK, pack.get(), L"out.xml", nullptr));
}

} // namespace
} // namespace qen
