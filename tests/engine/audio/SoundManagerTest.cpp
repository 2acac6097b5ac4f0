/*
 * Drives the sound manager and its cues with scripted sounds, so that picking, fading, limits,
 * pausing and finishing can be checked step by step. A test registers a template with addCue(),
 * lets the manager play it, and moves time on by passing milliseconds to update(). finish() marks
 * the current sound as stopped, which the next update() notices and answers with another sound or
 * the end of the cue. In the checks on getState(), 2 is playing, 1 paused and 0 stopped. Group -1
 * acts as the master over the other groups.
 */
#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "audio/events/CEventSoundCue.h"
#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/refptr.h"

#include "engine/audio/AudioFixtures.h"
#include "engine/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace qen {
namespace {

using test::CScriptedSound;
using testing_support::CRecordingReceiver;

constexpr u32 CueA = 9001;
constexpr u32 CueB = 9002;
// No test registers this id, so playing it shows what an unknown cue gives.
constexpr u32 CueC = 9003;

class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override { Manager = core::refptr<CSoundManager>(new CSoundManager(nullptr)); }

    // A template of the given sounds in the group, registered.
    CSoundCue* addCue(u32 id, s32 group, std::initializer_list<const char*> sounds, bool loop = false) {
        core::refptr<CSoundCue> cue(new CSoundCue(id));
        for (const char* name : sounds) {
            core::refptr<CScriptedSound> sound(new CScriptedSound(name, &Journal));
            sound->clones = &Clones;
            cue->addSound(sound.get());
        }
        setGroup(*cue, group);
        cue->Loop = loop;
        EXPECT_TRUE(Manager->registerCue(cue.get()));
        // The local handle is released here, so the pointer stays valid only as long as the
        // manager holds the template.
        return cue.get();
    }

    static void setGroup(CSoundCue& cue, s32 group) {
        // The group comes from the pack file: read it from a tiny element.
        test::CAudioMemoryFileSystem files;
        const std::string xml = "<SoundCue GroupID=\"" + std::to_string(group) + "\"/>";
        core::refptr<IReadFile> file(test::memoryFile(xml, L"cue.xml"));
        core::refptr<IXMLReader> reader(files.createXMLReader(file.get()));
        // One step is enough to reach the element, as the text has nothing in front of it.
        reader->read();
        const u32 sounds = cue.getSoundCount();
        cue.readXml(reader.get(), nullptr);
        // The element has no children, so reading it must neither add nor drop the sounds already
        // in the cue.
        EXPECT_EQ(sounds, cue.getSoundCount());
    }

    // The cast holds because addCue() puts nothing but scripted sounds into a cue.
    static CScriptedSound* current(CSoundCue* instance) {
        return static_cast<CScriptedSound*>(instance->getSound(instance->getCurrentSoundIndex()));
    }

    static void finish(CSoundCue* instance) { current(instance)->state = ESS_STOPPED; }

    std::vector<std::string> Journal;
    std::vector<CScriptedSound*> Clones;
    core::refptr<CSoundManager> Manager;
};

TEST_F(SoundManagerTest, ACueNeverPicksTheSameSoundTwiceInARow) {
    addCue(CueA, -1, {"A", "B", "C"}, true);
    CSoundCue* instance = Manager->playCue(CueA);
    ASSERT_TRUE(instance);
    std::set<u32> seen;
    u32 previous = instance->getCurrentSoundIndex();
    // With the last sound barred, two candidates remain in each round. 300 rounds give all three
    // indexes ample chance to turn up, which the set checks at the end.
    for (int round = 0; round < 300; ++round) {
        finish(instance);
        Manager->update(10);
        ASSERT_EQ(2, instance->getState());
        const u32 next = instance->getCurrentSoundIndex();
        ASSERT_NE(previous, next);
        seen.insert(next);
        previous = next;
    }
    EXPECT_EQ(3u, seen.size());
}

TEST_F(SoundManagerTest, ASingleLoopingSoundLoopsByItself) {
    addCue(CueA, -1, {"A"}, true);
    CSoundCue* instance = Manager->playCue(CueA);
    ASSERT_TRUE(instance);
    // A lone sound has no other to change to, so the loop is handed to the sound itself and the
    // cue stays in the list without a new pick.
    EXPECT_TRUE(current(instance)->isLooping());
    for (int i = 0; i < 10; ++i)
        Manager->update(100);
    EXPECT_EQ(1u, Manager->getPlaying().size());
}

TEST_F(SoundManagerTest, FadesFollowTheCueTimes) {
    addCue(CueA, -1, {"A"});
    struct SStopCase {
        u32 playedMs;
        bool fades;
    };
    // A cue stopped soon after its start ends at once, and one that has played longer fades out.
    // The limit lies between 40 and 60 ms, so the tests below first play 100 ms wherever they need
    // a fade.
    for (const SStopCase& c : {SStopCase{40, false}, SStopCase{60, true}}) {
        SCOPED_TRACE(c.playedMs);
        CSoundCue* instance = Manager->playCue(CueA);
        ASSERT_TRUE(instance);
        Manager->update(c.playedMs);
        instance->stop(1000);
        EXPECT_EQ(c.fades ? CSoundCue::EFS_FADING_OUT : CSoundCue::EFS_NONE, instance->getFadeState());
        EXPECT_EQ(c.fades ? 2 : 0, instance->getState());
        // Ends the cue that is still fading, so the next round starts with an empty list.
        Manager->stopGroup(-1);
        Manager->update(1);
        EXPECT_TRUE(Manager->getPlaying().empty());
    }

    // Half through a 2000 ms fade-in, a 1000 ms fade-out starts at half
    // volume with 500 ms left, and the volume falls from there.
    CSoundCue* instance = Manager->playCue(CueA, false, 2000);
    ASSERT_TRUE(instance);
    EXPECT_EQ(static_cast<u32>(EEC_SOUND), instance->getCategoryMask()) << "cues hear sound events only";
    EXPECT_EQ(0.f, current(instance)->volume);
    Manager->update(1000);
    EXPECT_FLOAT_EQ(0.5f, current(instance)->volume);
    instance->stop(1000);
    // The fade-in had reached 1000 / 2000 = 0.5, so the fade-out enters at 0.5 * 1000 = 500 ms
    // left. After 250 ms more the volume is 250 / 1000 = 0.25, with no jump in between.
    EXPECT_EQ(500, instance->getFadePosition());
    EXPECT_EQ(1000, instance->getFadeDuration());
    Manager->update(250);
    EXPECT_FLOAT_EQ(0.25f, current(instance)->volume);
    // The fade ends the cue, and the manager drops it.
    core::refptr<CSoundCue> faded;
    // Takes a reference of its own, since the manager lets go of the cue in the next update and
    // the fade state is read after that.
    faded.share(instance);
    Manager->update(250);
    EXPECT_TRUE(Manager->getPlaying().empty());
    EXPECT_EQ(CSoundCue::EFS_NONE, faded->getFadeState());

    // A paused cue stops at once, whatever the fade-out.
    instance = Manager->playCue(CueA);
    // Long enough for a fade-out, so the immediate stop below is due to the pause alone.
    Manager->update(100);
    instance->setPaused(true);
    instance->stop(1000);
    EXPECT_EQ(0, instance->getState());
}

TEST_F(SoundManagerTest, GroupLimitsReplaceOrRefuse) {
    SSoundGroup& replacing = Manager->getGroup(1);
    replacing.maxCues = 1;
    replacing.policy = SSoundGroup::EP_REPLACE_OLDEST;
    replacing.fadeOut = 1000;
    addCue(CueA, 1, {"A"});
    CSoundCue* first = Manager->playCue(CueA);
    // Without this time the first cue would be stopped at once instead of fading, and there would
    // be no fade state to check.
    Manager->update(100);
    CSoundCue* second = Manager->playCue(CueA);
    ASSERT_TRUE(second);
    EXPECT_EQ(CSoundCue::EFS_FADING_OUT, first->getFadeState());
    EXPECT_EQ(1000, first->getFadeDuration());
    Manager->update(100);
    // The fading cue no longer counts: the third fades out the second.
    CSoundCue* third = Manager->playCue(CueA);
    ASSERT_TRUE(third);
    EXPECT_EQ(CSoundCue::EFS_FADING_OUT, second->getFadeState());
    EXPECT_EQ(CSoundCue::EFS_NONE, third->getFadeState());

    SSoundGroup& refusing = Manager->getGroup(2);
    refusing.maxCues = 2;
    refusing.policy = SSoundGroup::EP_REFUSE;
    addCue(CueB, 2, {"B"});
    CSoundCue* one = Manager->playCue(CueB);
    ASSERT_TRUE(Manager->playCue(CueB));
    EXPECT_EQ(nullptr, Manager->playCue(CueB));
    Manager->update(100);
    // A fading cue gives up its place: two cues had filled the group, and one of them now fades,
    // so the next play succeeds.
    one->stop(500);
    EXPECT_TRUE(Manager->playCue(CueB));
}

TEST_F(SoundManagerTest, VolumesMultiplyAndASilentGroupRefusesNewCues) {
    addCue(CueA, 3, {"A"});
    Manager->setGroupVolume(-1, 0.5f);
    Manager->setGroupVolume(3, 0.5f);
    CSoundCue* instance = Manager->playCue(CueA);
    ASSERT_TRUE(instance);
    // Master 0.5 times group 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(0.25f, current(instance)->volume);
    Manager->setGroupVolume(3, 0.f);
    // The new volume reaches a playing cue without an update. Silence does not stop that cue, it
    // only keeps new ones from starting.
    EXPECT_EQ(0.f, current(instance)->volume);
    EXPECT_EQ(2, instance->getState());
    EXPECT_EQ(nullptr, Manager->playCue(CueA));
}

TEST_F(SoundManagerTest, PausedGroupsStartNewCuesPausedAndMasterPausesOnlyPlayingOnes) {
    addCue(CueA, 3, {"A"});
    addCue(CueB, 0, {"B"});
    Manager->pauseGroup(true, 3);
    CSoundCue* paused = Manager->playCue(CueA);
    ASSERT_TRUE(paused);
    EXPECT_EQ(1, paused->getState());

    CSoundCue* playing = Manager->playCue(CueB);
    Manager->pauseGroup(true, -1);
    EXPECT_EQ(1, playing->getState());
    // A pause of the master acts on the cues playing at that moment and is not remembered for
    // later ones, unlike the pause of group 3 above.
    CSoundCue* later = Manager->playCue(CueB);
    EXPECT_EQ(2, later->getState());
    Manager->pauseGroup(false, -1);
    EXPECT_EQ(2, playing->getState());
    // Resuming the master also resumes the cue that was started paused by its own group.
    EXPECT_EQ(2, paused->getState());
}

TEST_F(SoundManagerTest, FinishedCuesAreAnnouncedToTheirHandlersAndWhenTrackedToTheTarget) {
    std::vector<std::string> heard;
    CRecordingReceiver target("target", &heard, EEC_SOUND);
    Manager->setEventTarget(&target);
    for (bool tracked : {false, true}) {
        SCOPED_TRACE(tracked);
        heard.clear();
        // Removes the template of the previous round; otherwise the same id could not be
        // registered again.
        Manager->removeGroupCues(-1);
        CSoundCue* cue = addCue(CueA, -1, {"A"});
        cue->TrackPlayStates = tracked;
        CSoundCue* instance = Manager->playCue(CueA);
        ASSERT_TRUE(instance);
        // The receiver lives for one round only. The cue it is attached to has left the list by
        // the end of that round.
        CRecordingReceiver own("own", &heard);
        instance->addPreHandler(&own);
        Manager->update(10);
        EXPECT_TRUE(heard.empty());
        finish(instance);
        Manager->update(10);
        // The cue's own handler comes first. The manager's target hears of the finish only when
        // the cue tracks its play states.
        const std::vector<std::string> expected =
            tracked ? std::vector<std::string>{"own", "target"} : std::vector<std::string>{"own"};
        EXPECT_EQ(expected, heard);
        EXPECT_TRUE(Manager->getPlaying().empty());
    }
}

TEST_F(SoundManagerTest, AHandlerMayPlayOrRemoveCuesWhileAFinishIsAnnounced) {
    addCue(CueA, 4, {"A"});
    addCue(CueB, 4, {"B"});
    CSoundCue* first = Manager->playCue(CueA);
    Manager->playCue(CueB);
    CRecordingReceiver handler("handler", nullptr);
    // This runs inside update(), while the manager is announcing the finish, and takes away both
    // cues and both templates. The manager must therefore not depend on its list or on the
    // finished cue staying as they were.
    handler.onOffer = [&] { Manager->removeGroupCues(4); };
    first->addPreHandler(&handler);
    finish(first);
    Manager->update(10);
    EXPECT_TRUE(Manager->getPlaying().empty());
    EXPECT_EQ(0u, Manager->getTemplateCount());
}

TEST_F(SoundManagerTest, RegistrationKeepsTheFirstTemplateAndPlayingMayWait) {
    addCue(CueA, -1, {"A"}, true);
    core::refptr<CSoundCue> second(new CSoundCue(CueA));
    EXPECT_FALSE(Manager->registerCue(second.get()));
    // A refused template is not kept: the test's reference is still the only one.
    EXPECT_EQ(1, second->getReferenceCount());
    EXPECT_EQ(nullptr, Manager->playCue(CueC));

    // With the second argument true, a cue that is already playing is not started again, so the
    // repeat gives null and the list keeps one entry.
    ASSERT_TRUE(Manager->playCue(CueA, true));
    EXPECT_EQ(nullptr, Manager->playCue(CueA, true));
    EXPECT_EQ(1u, Manager->getPlaying().size());
    EXPECT_TRUE(Manager->isGroupPlaying(-1));

    // A cue whose sound cannot start gives null and stays out of the list.
    CSoundCue* broken = addCue(CueB, -1, {"B"});
    // The flag is set on the template and takes effect in the instance made from it.
    static_cast<CScriptedSound*>(broken->getSound(0))->playResult = false;
    EXPECT_EQ(nullptr, Manager->playCue(CueB));
    EXPECT_EQ(1u, Manager->getPlaying().size());
}

} // namespace
} // namespace qen
