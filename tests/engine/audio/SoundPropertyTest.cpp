/*
 * Checks how a sound property loads, prints, compares, blends and clones its value. The fixture
 * joins a file system in memory, a processor that makes a scripted sound from whatever file it
 * gets, and a content manager whose current folder is sounds/. valueOf() asks the engine's factory
 * for a property by its type name, so SetUp() has to register the audio services before that.
 */
#include "audio/AudioServices.h"
#include "audio/CPropertyDataSound.h"
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/IContentProcessor.h"
#include "core/CEngineServices.h"
#include "core/properties/CPropertyDataFactory.h"

#include "engine/audio/AudioFixtures.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

// A scripted sound known by the name it was loaded under, shared by every
// request like a loaded sound.
class CNamedSound : public test::CScriptedSound {
public:
    explicit CNamedSound(const SContentKey& key) : CScriptedSound("named") {
        // The key lets a test see which path the name was resolved to.
        ContentKey = key;
        setContentFlags(ECF_SHARED);
    }
};

// Loads a named sound from any file.
class CNamedSoundProcessor : public IContentProcessor {
public:
    u32 getContentType() const override { return ECT_SOUND; }
    // The file's content is ignored, so the test files need to exist but hold no real sound.
    IContent* load(IContentManager*, IReadFile*, const SContentKey& key) override { return new CNamedSound(key); }
    bool save(IContentManager*, IContent*, IWriteFile*, void*) override { return false; }
    void onContentsEvent(CEvent*, core::map<s32, IContent*>&) override {}
};

// Serves sounds with the named sound processor alone: a processors manager
// of the engine's would hold the real sound processor in that slot.
class CNamedSoundProcessors : public IContentProcessorsManager {
public:
    // The pointer is lent: the processor lives as long as this object holds it.
    IContentProcessor* findProcessor(u32 type) const override { return type == ECT_SOUND ? Sounds.get() : nullptr; }
    void registerProcessor(IContentProcessor*) override {}

private:
    refptr<IContentProcessor> Sounds{new CNamedSoundProcessor()};
};

class SoundPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioServices();
        files = new test::CAudioMemoryFileSystem();
        processors = new CNamedSoundProcessors();
        // The manager is given the other two objects, so they are made before it and released
        // after it in TearDown().
        manager = new CContentManager(nullptr, files, processors);
        files->files[L"sounds/click.wav"] = "RIFF";
        files->files[L"sounds/tick.wav"] = "RIFF";
        // The folder part of this path is what counts: "click.wav" then resolves to
        // "sounds/click.wav".
        manager->pushFolder(L"sounds/Pack.xml");
    }
    void TearDown() override {
        manager->releaseRef();
        processors->releaseRef();
        files->releaseRef();
    }

    refptr<CPropertyDataSound> valueOf(const wchar_t* text) {
        refptr<IPropertyData> made(CEngineServices::instance()->getPropertyDataFactory()->create(L"sound", manager));
        made->fromStringW(text);
        // detach() gives up the reference held by made and the new handle takes it over, so it is
        // neither lost nor counted twice.
        return refptr<CPropertyDataSound>(propertyCast<CPropertyDataSound>(made.detach()));
    }

    test::CAudioMemoryFileSystem* files = nullptr;
    IContentProcessorsManager* processors = nullptr;
    CContentManager* manager = nullptr;
};

TEST_F(SoundPropertyTest, TheTextLoadsTheSoundAndAnEmptyTextClearsIt) {
    refptr<CPropertyDataSound> click = valueOf(L"click.wav");
    ASSERT_NE(click, nullptr);
    ASSERT_NE(click->getSound(), nullptr);
    EXPECT_EQ(click->getSound()->getContentKey().getName(), stringw(L"sounds/click.wav"));
    // The key holds the full path, while the text is relative to the current folder again, just as
    // it was given.
    EXPECT_EQ(click->toStringW(), stringw(L"click.wav"));
    EXPECT_EQ(click->getTypeName(), stringw(L"sound"));
    // The same file through another path is the same cached sound.
    EXPECT_TRUE(click->equals(valueOf(L"../sounds/click.wav").get()));
    EXPECT_FALSE(click->equals(valueOf(L"tick.wav").get()));

    click->fromStringW(L"");
    EXPECT_EQ(click->getSound(), nullptr);
    click->fromString("tick.wav");
    EXPECT_NE(click->getSound(), nullptr);
    // A name that cannot be loaded clears the value; the sound of tick.wav set just before is not
    // kept.
    click->fromStringW(L"missing.wav");
    EXPECT_EQ(click->getSound(), nullptr);
}

TEST_F(SoundPropertyTest, SoundsSwitchAtTheEndAndClonesWithoutASoundIgnoreText) {
    refptr<CPropertyDataSound> start = valueOf(L"click.wav");
    refptr<CPropertyDataSound> end = valueOf(L"tick.wav");
    refptr<CPropertyDataSound> out(new CPropertyDataSound(manager));
    // The result tells whether out changed. At 0.99 the empty value takes the start sound, at 0.5
    // it already has it and the call gives false, and at 1 it switches to the end sound.
    EXPECT_TRUE(start->interpolate(end.get(), out.get(), 0.99f));
    EXPECT_EQ(out->getSound(), start->getSound());
    EXPECT_FALSE(start->interpolate(end.get(), out.get(), 0.5f));
    EXPECT_TRUE(start->interpolate(end.get(), out.get(), 1.f));
    EXPECT_EQ(out->getSound(), end->getSound());

    refptr<IPropertyData> copy(start->clone());
    EXPECT_TRUE(copy->equals(start.get()));
    refptr<CPropertyDataSound> empty(new CPropertyDataSound(manager));
    // A copy made from a value with no sound stays empty, even for a name that loads through
    // valueOf().
    refptr<IPropertyData> emptyCopy(empty->clone());
    emptyCopy->fromStringW(L"click.wav");
    EXPECT_EQ(propertyCast<CPropertyDataSound>(emptyCopy.get())->getSound(), nullptr);
}

} // namespace
} // namespace qen
