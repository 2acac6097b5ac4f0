/*
 * Checks when a sound node starts, fades and stops its cue as the scene is collected. Each case
 * builds a node with addSoundNode(), lets collect() walk the scene, moves the sound manager's
 * clock with update() and reads the result off the node's cue instance. The first start of a node
 * added to the scene waits for that walk, while later calls on a visible node act at once. The
 * sound manager is the device's and outlives a case, so the fixture ends the group's cues after
 * each one.
 */
#include "nodes/SoundNode.h"
#include "audio/CAudioDriverNull.h"
#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "device/CQENDevice.h"
#include "engine/audio/AudioFixtures.h"
#include "engine/nodes/ContentNodesTestSupport.h"
#include "nodes/ContentNodeServices.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace qen {
namespace {

using core::refptr;

// Has to match the GroupID in the XML of addCue(), or the fade-in set in SetUp() and the
// stopGroup() calls would miss these cues.
constexpr s32 kTestGroup = 7;
// In milliseconds, and below the 500 that the cases pass to update(), so the fade-in is over
// before a fade-out is asked for.
constexpr s32 kGroupFadeIn = 300;

// Sound nodes in a scene, playing cues of scripted sounds through the
// device's own sound manager (over the null audio driver).
class SoundNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerContentNodeServices());
        Sounds = getDevice()->SoundManager;
        ASSERT_NE(Sounds, nullptr);
        ASSERT_NE(dynamic_cast<CAudioDriverNull*>(Sounds->getAudioDriver()), nullptr);
        Sounds->getGroup(kTestGroup).fadeIn = kGroupFadeIn;
        addCue("TestHorn");
        addCue("TestBell");
        Open = std::make_unique<test::SOpenScene>();
        Scene = Open->scene.get();
    }
    void TearDown() override {
        // The scene goes first: destroying a playing node starts a fade-out, and stopGroup() then
        // ends that fade too. The other way round, a fading cue could reach the next case.
        Open = nullptr;
        Sounds->stopGroup(kTestGroup);
        Sounds->update(0);
    }

    // A template of one scripted sound in the test group, registered once.
    void addCue(const char* name) {
        const u32 id = SNameId(name).getId();
        // Templates stay in the device's manager between cases, so from the second case on both
        // names are found here.
        if (Sounds->findTemplate(id))
            return;
        refptr<CSoundCue> cue(new CSoundCue(id));
        // The temporary refptr lets go at the end of this statement, so the sound lives on through
        // the cue's own reference.
        cue->addSound(refptr<test::CScriptedSound>(new test::CScriptedSound(name)).get());
        test::CAudioMemoryFileSystem files;
        refptr<IReadFile> file(test::memoryFile("<SoundCue GroupID=\"7\"/>", L"cue.xml"));
        refptr<IXMLReader> reader(files.createXMLReader(file.get()));
        reader->read();
        cue->readXml(reader.get(), nullptr);
        ASSERT_TRUE(Sounds->registerCue(cue.get()));
    }

    // With a parent the creation reference is given up and the returned pointer is borrowed from
    // the scene. Without one the caller owns the node and has to wrap it in a refptr.
    SoundNode* addSoundNode(const char* cue, bool play, BaseNode* parent = nullptr) {
        auto* node = new SoundNode(SContentKey(), parent);
        if (parent)
            node->releaseRef();
        node->setSoundCueName(SNameId(cue));
        node->setPlay(play);
        return node;
    }

    void collect() { EXPECT_TRUE(Open->collect().empty()) << "a sound node draws nothing"; }

    // Counts the instances in state 2, which includes those fading out: a cue keeps that state
    // until its fade is over.
    u32 playingOf(const char* cue) const {
        u32 count = 0;
        for (const CSoundCue* instance : Sounds->getPlaying())
            count += instance->getCueId() == SNameId(cue).getId() && instance->getState() == 2 ? 1 : 0;
        return count;
    }

    CSoundManager* Sounds = nullptr;
    // Owns the scene that Scene points into, so Scene dangles once this is reset.
    std::unique_ptr<test::SOpenScene> Open;
    SceneNode* Scene = nullptr;
};

TEST_F(SoundNodeTest, StartsOnceAtTheFirstVisibleCollectionWithTheGroupsFadeIn) {
    refptr<SoundNode> loose(addSoundNode("TestHorn", true));
    EXPECT_EQ(loose->getCueInstance(), nullptr) << "outside a scene nothing plays";

    Scene->addChild(loose.get());
    EXPECT_EQ(loose->getCueInstance(), nullptr) << "not before it is collected";
    collect();
    CSoundCue* instance = loose->getCueInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getState(), 2);
    EXPECT_EQ(instance->getFadeState(), CSoundCue::EFS_FADING_IN);
    EXPECT_EQ(instance->getFadeDuration(), kGroupFadeIn);
    // Further collections must keep the same instance; a restart on each walk would stack up
    // horns.
    collect();
    collect();
    EXPECT_EQ(loose->getCueInstance(), instance);
    EXPECT_EQ(playingOf("TestHorn"), 1u);

    // A hidden node is not collected and does not start.
    SoundNode* hidden = addSoundNode("TestBell", false, Scene);
    hidden->setVisible(false);
    hidden->setPlay(true);
    collect();
    EXPECT_EQ(hidden->getCueInstance(), nullptr);
}

// With 400 ms the cue stays in state 2 and fades; with 0 it is in state 0 straight after
// setPlay(false). In both cases the node still hands out the instance.
TEST_F(SoundNodeTest, StoppingFadesOverTheFadeOutTimeAndZeroStopsAtOnce) {
    struct Case {
        s32 fadeOut;
        s32 stateAfter;
        s32 fadeState;
    };
    for (const Case& c : {Case{400, 2, CSoundCue::EFS_FADING_OUT}, Case{0, 0, CSoundCue::EFS_NONE}}) {
        SoundNode* node = addSoundNode("TestHorn", true, Scene);
        node->setFadeOutTime(c.fadeOut);
        collect();
        ASSERT_NE(node->getCueInstance(), nullptr);
        Sounds->update(500); // past the fade-in and the shortest play before a fade-out
        node->setPlay(false);
        EXPECT_EQ(node->getCueInstance()->getState(), c.stateAfter) << c.fadeOut;
        EXPECT_EQ(node->getCueInstance()->getFadeState(), c.fadeState) << c.fadeOut;
        if (c.fadeOut > 0) {
            EXPECT_EQ(node->getCueInstance()->getFadeDuration(), c.fadeOut);
        }
        // Clears the stage for the next case: the 400 ms fade of the first pass is still running
        // here.
        Scene->removeChild(node);
        Sounds->stopGroup(kTestGroup);
    }
}

// The group's fade-in belongs to the first start. A restart during a fade-out gets a fresh
// instance at full level, so for a while two instances of one cue sound together.
TEST_F(SoundNodeTest, PlayingAgainStartsANewInstanceWithoutFadeIn) {
    SoundNode* node = addSoundNode("TestHorn", true, Scene);
    node->setFadeOutTime(1000);
    collect();
    Sounds->update(500);
    node->setPlay(false);
    CSoundCue* fading = node->getCueInstance();
    ASSERT_EQ(fading->getFadeState(), CSoundCue::EFS_FADING_OUT);

    // No update() follows in this case, so the 1000 ms fade stands still and the old instance can
    // be checked after the restart.
    node->setPlay(true);
    CSoundCue* again = node->getCueInstance();
    ASSERT_NE(again, fading) << "a fading instance is not brought back";
    EXPECT_EQ(again->getState(), 2);
    EXPECT_EQ(again->getFadeState(), CSoundCue::EFS_NONE);
    EXPECT_EQ(fading->getFadeState(), CSoundCue::EFS_FADING_OUT) << "the old one fades on";

    // An instance that ended by itself is not restarted by collections, only
    // by asking again.
    again->stop(0);
    collect();
    EXPECT_EQ(node->getCueInstance(), again);
    EXPECT_EQ(again->getState(), 0);
    node->setPlay(true);
    EXPECT_NE(node->getCueInstance(), again);
    EXPECT_EQ(node->getCueInstance()->getState(), 2);
}

TEST_F(SoundNodeTest, AHiddenNodeChangesNothingAudibleUntilItIsShown) {
    SoundNode* node = addSoundNode("TestHorn", true, Scene);
    collect();
    Sounds->update(500);
    node->setVisible(false);
    // The request is kept, not carried out: the cue runs on through the next collection, which
    // skips the hidden node, and stops at the first one after it is shown.
    node->setPlay(false);
    EXPECT_EQ(node->getCueInstance()->getState(), 2);
    collect();
    EXPECT_EQ(node->getCueInstance()->getState(), 2);
    node->setVisible(true);
    collect();
    EXPECT_EQ(node->getCueInstance()->getState(), 0) << "stopped at once with no fade-out time";
}

TEST_F(SoundNodeTest, ANewCueNameFadesTheOldCueAndStartsTheNew) {
    SoundNode* node = addSoundNode("TestHorn", true, Scene);
    node->setFadeOutTime(250);
    collect();
    Sounds->update(500);
    CSoundCue* horn = node->getCueInstance();
    // Takes effect without a collection, since the node is visible and already playing: the horn
    // fades and the bell starts within this call.
    node->setSoundCueName(SNameId("TestBell"));
    EXPECT_EQ(horn->getFadeState(), CSoundCue::EFS_FADING_OUT);
    ASSERT_NE(node->getCueInstance(), nullptr);
    EXPECT_EQ(node->getCueInstance()->getCueId(), SNameId("TestBell").getId());
    node->setSoundCueName(SNameId("TestBell")); // the same name: nothing
    EXPECT_EQ(playingOf("TestBell"), 1u);

    // Destroying a playing node fades its cue out.
    CSoundCue* bell = node->getCueInstance();
    // Keeps the instance readable after the node is gone; the releaseRef() at the end pairs with
    // it.
    bell->grab();
    // The bell started after the horn's 500 ms, so it needs its own time before it can fade out.
    Sounds->update(500);
    Scene->removeChild(node);
    EXPECT_EQ(bell->getFadeState(), CSoundCue::EFS_FADING_OUT);
    EXPECT_EQ(bell->getFadeDuration(), 250);
    bell->releaseRef();
}

TEST_F(SoundNodeTest, PropertiesAndCopies) {
    refptr<SoundNode> fresh(new SoundNode());
    refptr<CProperties> saved(new CProperties());
    fresh->writeProperties(*saved);
    // Play is written even at its default of false, while the fade-out time and the cue name are
    // left out.
    ASSERT_EQ(saved->getCount(), 1u);
    EXPECT_EQ(saved->getName(0), core::stringc("Play"));
    EXPECT_EQ(saved->get("Play")->toString(), core::stringc("false"));

    refptr<CProperties> stored(new CProperties());
    // A negative time is read as 0. That equals the default, so writing the node again leaves the
    // entry out.
    stored->setInt("FadeOutTime", -100);
    stored->setString("SoundCueName", "TestHorn");
    stored->setBool("Play", true);
    refptr<SoundNode> loaded(new SoundNode());
    loaded->readProperties(*stored);
    EXPECT_EQ(loaded->getFadeOutTime(), 0);
    EXPECT_EQ(loaded->getSoundCueName(), SNameId("TestHorn"));
    EXPECT_TRUE(loaded->getPlay());
    refptr<CProperties> again(new CProperties());
    loaded->writeProperties(*again);
    EXPECT_EQ(again->indexOf("FadeOutTime"), -1);
    EXPECT_EQ(again->get("SoundCueName")->toString(), core::stringc("TestHorn"));

    // A copy made into the scene plays its own instance at once.
    loaded->setFadeOutTime(120);
    // The clone takes over the play flag and starts inside cloneNode(), with no collection in
    // between. The source has the same flag but no scene, so it has no instance.
    auto* copy = nodeCast<SoundNode>(loaded->cloneNode(Scene));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFadeOutTime(), 120);
    EXPECT_EQ(copy->getSoundCueName(), SNameId("TestHorn"));
    ASSERT_NE(copy->getCueInstance(), nullptr);
    EXPECT_EQ(copy->getCueInstance()->getState(), 2);
    EXPECT_EQ(loaded->getCueInstance(), nullptr);

    EXPECT_TRUE(fresh->setPropertyByName("FadeOutTime", refptr<IPropertyData>(new CPropertyDataInt(-5))));
    EXPECT_EQ(fresh->getFadeOutTime(), 0);
    // An int given for the name is turned into its text, so 12 becomes the cue name "12".
    EXPECT_TRUE(fresh->setPropertyByName("SoundCueName", refptr<IPropertyData>(new CPropertyDataInt(12))));
    EXPECT_EQ(fresh->getSoundCueName(), SNameId("12"));
}

} // namespace
} // namespace qen
