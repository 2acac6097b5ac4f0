/*
 * Checks the property value that refers to one frame of a texture atlas: it reads and prints the
 * frame's path, goes through XML, and steps along numbered frames between two key values. The
 * fixture sets up a content manager over an empty in-memory file system, so a lookup by name finds
 * just what addFrame put in the cache. A test adds its frames first and then builds values with
 * valueOf, because a value looks its frame up while it reads the text. Animation tests call
 * prepareInterpolation on the start value to fill its frame cache, then interpolate into a third
 * value and compare frame pointers.
 */
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/CEngineServices.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyDataFactory.h"
#include "engine/content/MemoryFileSystem.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "support/AtlasFrames.h"
#include "video/VideoServices.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

// A content manager whose cache holds the frames the test makes; frames it
// lacks cannot be loaded (there are no files).
class AtlasTexturePropertyTest : public ::testing::Test {
protected:
    // The processors take the file system and the manager takes both, so they are built in the
    // order files, processors, manager. The raw pointers own the reference that new gives, which
    // TearDown must release.
    void SetUp() override {
        registerVideoServices();
        files = new test::CMemoryFileSystem();
        processors = new CContentProcessorsManager(nullptr, nullptr, files, nullptr);
        manager = new CContentManager(nullptr, files, processors);
    }
    void TearDown() override {
        // The frames go while the manager is still alive; the rest follows in the reverse order of
        // SetUp.
        frames.clear();
        manager->releaseRef();
        processors->releaseRef();
        files->releaseRef();
    }

    // Returns a borrowed pointer. The frames list holds a reference until TearDown, so the pointer
    // stays valid through a test even when a value lets its frame go.
    AtlasTextureResource* addFrame(const std::wstring& name) {
        frames.push_back(test::makeFrame(manager, name.c_str(), image.get()));
        return frames.back().get();
    }

    // walk<first>.png to walk<last>.png, numbered with four digits.
    void addWalk(s32 first, s32 last) {
        for (s32 n = first; n <= last; ++n) {
            wchar_t name[32];
            // Padding is a minimum width: 3 gives anim/walk0003.png, while 10000 would keep its
            // five digits. The longest positive number has ten digits, so a name needs at most 24
            // characters with its terminator.
            swprintf(name, 32, L"anim/walk%04d.png", n);
            addFrame(name);
        }
    }

    AtlasTextureResource* cached(const wchar_t* name) const {
        return dynamic_cast<AtlasTextureResource*>(manager->findCached(ECT_ATLAS_TEXTURE, SContentKey(manager, name)));
    }

    // The text is resolved at once, against the folder that is current at the call. A name that
    // cannot be found gives a value without a frame, not a null refptr.
    refptr<CPropertyDataAtlasTexture> valueOf(const wchar_t* name) {
        refptr<CPropertyDataAtlasTexture> value(new CPropertyDataAtlasTexture(manager));
        value->fromStringW(name);
        return value;
    }

    test::CMemoryFileSystem* files = nullptr;
    CContentProcessorsManager* processors = nullptr;
    CContentManager* manager = nullptr;
    // Shared by the frames of a test, which are told apart by name and number and not by their
    // pixels.
    refptr<ImageTextureResource> image = test::makeImageTexture(8, 8);
    std::vector<refptr<AtlasTextureResource>> frames;
};

TEST_F(AtlasTexturePropertyTest, TextIsTheFramesPathRelativeToTheCurrentFolder) {
    AtlasTextureResource* frame = addFrame(L"scenes/anim/walk0003.png");
    // The folder is taken from the path of a file in it, so names now start at scenes/ and
    // anim/walk0003.png finds the frame added as scenes/anim/walk0003.png.
    manager->pushFolder(L"scenes/Main.qscn");
    refptr<CPropertyDataAtlasTexture> value = valueOf(L"anim/walk0003.png");
    EXPECT_EQ(value->getAtlasTexture(), frame);
    EXPECT_EQ(value->getContentManager(), manager);
    EXPECT_EQ(value->toStringW(), stringw(L"anim/walk0003.png"));
    EXPECT_EQ(value->toString(), core::stringc("anim/walk0003.png"));
    EXPECT_EQ(frame->getReferenceCount(), 3) << "test, cache and value";

    // An empty text keeps the frame; a missing one clears it.
    value->fromStringW(L"");
    EXPECT_EQ(value->getAtlasTexture(), frame);
    value->fromString("anim/none.png");
    EXPECT_EQ(value->getAtlasTexture(), nullptr);
    // A value without a frame prints as empty text. Since empty text is skipped on reading, this
    // output cannot be used to clear another value's frame.
    EXPECT_EQ(value->toStringW(), stringw());
    value->fromString("anim/walk0003.png");
    EXPECT_EQ(value->getAtlasTexture(), frame);

    // Without a manager text is ignored.
    refptr<CPropertyDataAtlasTexture> loose(new CPropertyDataAtlasTexture(static_cast<CContentManager*>(nullptr)));
    loose->fromStringW(L"anim/walk0003.png");
    EXPECT_EQ(loose->getAtlasTexture(), nullptr);
    // The checks above use EXPECT, which carries on after a failure, so the pushed folder is still
    // popped.
    manager->popFolder();
}

TEST_F(AtlasTexturePropertyTest, ValuesRoundTripThroughXmlAndTheFactory) {
    AtlasTextureResource* frame = addFrame(L"ui/button.png");
    refptr<IPropertyData> made(CEngineServices::instance()->getPropertyDataFactory()->create(L"atlasTexture", manager));
    auto* typed = propertyCast<CPropertyDataAtlasTexture>(made.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getContentManager(), manager);
    EXPECT_EQ(typed->getTypeName(), stringw(L"atlasTexture"));
    EXPECT_EQ(typed->getTypeId(), u32(EPT_ATLAS_TEXTURE));

    refptr<CProperties> saved(new CProperties(manager));
    // Built from the frame alone, with no manager passed in, and it must still write the frame's
    // path. The temporary refptr ends with this statement, so the property set has to hold the
    // value by itself.
    saved->set("Image", refptr<IPropertyData>(new CPropertyDataAtlasTexture(frame)).get());
    proptest::XmlOutput output;
    ASSERT_TRUE(saved->writeXml(output.writer()));
    // The search text stops before the end of the tag, so further attributes or another way of
    // closing the element do not break the check.
    EXPECT_NE(output.text().find(L"<atlasTexture Name=\"Image\" Value=\"ui/button.png\""), std::wstring::npos)
        << std::string(output.text().begin(), output.text().end());

    proptest::XmlInput input(output.bytes());
    ASSERT_TRUE(input.toElement());
    // The new set needs the manager to turn the path back into a frame. The checks below expect
    // the very same cached frame object, not an equal copy.
    refptr<CProperties> loaded(new CProperties(manager));
    ASSERT_TRUE(loaded->readXml(input.reader()));
    refptr<IPropertyData> value = loaded->get("Image");
    ASSERT_NE(propertyCast<CPropertyDataAtlasTexture>(value.get()), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(value.get())->getAtlasTexture(), frame);
    EXPECT_TRUE(value->equals(saved->get("Image").get()));
}

TEST_F(AtlasTexturePropertyTest, AnimationsStepThroughTheNumberedFramesBetween) {
    addWalk(3, 7);
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        std::vector<s32> cache;
    };
    const Case cases[] = {
        {L"anim/walk0003.png", L"anim/walk0007.png", {3, 4, 5, 6, 7}},
        {L"anim/walk0007.png", L"anim/walk0003.png", {7, 6, 5, 4, 3}},
    };
    for (const Case& c : cases) {
        refptr<CPropertyDataAtlasTexture> start = valueOf(c.from);
        refptr<CPropertyDataAtlasTexture> end = valueOf(c.to);
        // Fills the cache of the start value in playing order with both ends included, so the run
        // from 7 to 3 is stored backwards.
        start->prepareInterpolation(end.get());
        // The loop below indexes the cache by the expected length, so a wrong size must stop the
        // test here.
        ASSERT_EQ(start->getFrameCache().size(), c.cache.size()) << c.from;
        for (u32 k = 0; k < c.cache.size(); ++k)
            EXPECT_EQ(start->getFrameCache()[k]->getFrameNumber(), c.cache[k]) << c.from << " entry " << k;

        refptr<CPropertyDataAtlasTexture> out(new CPropertyDataAtlasTexture(manager));
        EXPECT_TRUE(start->interpolate(end.get(), out.get(), 0.5f));
        // Five frames have four steps between them, and 0.5 * 4 = 2 picks entry 2. That is frame 3
        // + 2 = 5 going up and 7 - 2 = 5 going down.
        EXPECT_EQ(out->getAtlasTexture(), start->getFrameCache()[2]);
        EXPECT_EQ(out->getAtlasTexture()->getFrameNumber(), 5);
        // The result tells whether the target's frame changed, not whether the call worked: 0.6 *
        // 4 = 2.4 still falls on entry 2, which the target already holds.
        EXPECT_FALSE(start->interpolate(end.get(), out.get(), 0.6f)) << "still frame 5";
        EXPECT_TRUE(start->interpolate(end.get(), out.get(), 0.f));
        EXPECT_EQ(out->getAtlasTexture(), start->getAtlasTexture());
        EXPECT_TRUE(start->interpolate(end.get(), out.get(), 1.f));
        EXPECT_EQ(out->getAtlasTexture(), end->getAtlasTexture());
    }
}

TEST_F(AtlasTexturePropertyTest, FramesWithoutNumbersSwitchAtTheEnd) {
    addFrame(L"anim/idle.png");
    addFrame(L"anim/walk0003.png");
    refptr<CPropertyDataAtlasTexture> start = valueOf(L"anim/idle.png");
    refptr<CPropertyDataAtlasTexture> end = valueOf(L"anim/walk0003.png");
    // A name without digits before its extension has no frame number, so there is no range to step
    // through and the cache stays empty.
    start->prepareInterpolation(end.get());
    EXPECT_TRUE(start->getFrameCache().empty());
    refptr<CPropertyDataAtlasTexture> out(new CPropertyDataAtlasTexture(manager));
    // At 0.9 the start frame is still shown, yet the result is true because the target was empty
    // before.
    EXPECT_TRUE(start->interpolate(end.get(), out.get(), 0.9f));
    EXPECT_EQ(out->getAtlasTexture(), start->getAtlasTexture());
    EXPECT_TRUE(start->interpolate(end.get(), out.get(), 1.f));
    EXPECT_EQ(out->getAtlasTexture(), end->getAtlasTexture());
    // A value of another class is neither a target nor an end.
    refptr<CPropertyDataInt> other(new CPropertyDataInt(1));
    EXPECT_FALSE(start->interpolate(other.get(), out.get(), 1.f));
    EXPECT_FALSE(start->interpolate(end.get(), other.get(), 1.f));
}

TEST_F(AtlasTexturePropertyTest, FrameNumbersOfFiveDigitsAndMoreKeepEveryDigit) {
    AtlasTextureResource* first = addFrame(L"anim/walk9999.png");
    addFrame(L"anim/walk10000.png");
    addFrame(L"anim/walk10001.png");
    // The name is put together from the prefix and extension of the given frame and a new number,
    // padded to at least four digits. The frame asked for need not exist; the last check uses the
    // largest s32.
    EXPECT_EQ(CPropertyDataAtlasTexture::frameName(*first, 7), stringw(L"anim/walk0007.png"));
    EXPECT_EQ(CPropertyDataAtlasTexture::frameName(*first, 123456), stringw(L"anim/walk123456.png"));
    EXPECT_EQ(CPropertyDataAtlasTexture::frameName(*first, 2147483647), stringw(L"anim/walk2147483647.png"));

    refptr<CPropertyDataAtlasTexture> start = valueOf(L"anim/walk9999.png");
    refptr<CPropertyDataAtlasTexture> end = valueOf(L"anim/walk10001.png");
    // The run crosses from four digits to five, so its three names differ in length: 9999, 10000
    // and 10001.
    start->prepareInterpolation(end.get());
    ASSERT_EQ(start->getFrameCache().size(), 3u);
    EXPECT_EQ(start->getFrameCache()[1], cached(L"anim/walk10000.png"));

    // Without the cache the frame is loaded by its full name.
    refptr<CPropertyDataAtlasTexture> fresh = valueOf(L"anim/walk9999.png");
    refptr<CPropertyDataAtlasTexture> out(new CPropertyDataAtlasTexture(manager));
    // This start value was never prepared, so its own cache is empty. The number is worked out as
    // 9999 + 0.5 * 2 = 10000, and the name built from it finds the frame through the manager.
    EXPECT_TRUE(fresh->interpolate(end.get(), out.get(), 0.5f));
    EXPECT_EQ(out->getAtlasTexture(), cached(L"anim/walk10000.png"));
}

TEST_F(AtlasTexturePropertyTest, LongRunsCacheTheirFirstFramesAndLoadTheRestByName) {
    addFrame(L"anim/walk0000.png");
    addFrame(L"anim/walk2500.png");
    addFrame(L"anim/walk5000.png");
    refptr<CPropertyDataAtlasTexture> start = valueOf(L"anim/walk0000.png");
    refptr<CPropertyDataAtlasTexture> end = valueOf(L"anim/walk5000.png");
    start->prepareInterpolation(end.get());
    // The run from 0 to 5000 has 5001 frames, and the cache stops at its limit. The expected size
    // does not depend on how many of them can be found; just three were added.
    EXPECT_EQ(start->getFrameCache().size(), CPropertyDataAtlasTexture::MaxCachedFrames);
    refptr<CPropertyDataAtlasTexture> out(new CPropertyDataAtlasTexture(manager));
    // Halfway is frame 0 + 0.5 * 5000 = 2500, one of the three that exist.
    EXPECT_TRUE(start->interpolate(end.get(), out.get(), 0.5f));
    EXPECT_EQ(out->getAtlasTexture(), cached(L"anim/walk2500.png"));
    // A frame that cannot be loaded clears the target.
    EXPECT_TRUE(start->interpolate(end.get(), out.get(), 0.9f));
    // The position is near frame 4500, which was not added. The call still returned true, since
    // going from frame 2500 to no frame is a change.
    EXPECT_EQ(out->getAtlasTexture(), nullptr);
}

TEST_F(AtlasTexturePropertyTest, ClonesShareTheFrameAndTheFrameCache) {
    addWalk(1, 3);
    refptr<CPropertyDataAtlasTexture> start = valueOf(L"anim/walk0001.png");
    refptr<CPropertyDataAtlasTexture> end = valueOf(L"anim/walk0003.png");
    start->prepareInterpolation(end.get());
    // The middle frame is neither value's own frame, so a change in its count can come only from a
    // frame cache.
    AtlasTextureResource* middle = cached(L"anim/walk0002.png");
    // Taken after prepareInterpolation, so the reference held by the cache of the start value is
    // already in it and the clone should add exactly one.
    const s32 references = middle->getReferenceCount();
    refptr<IPropertyData> copy(start->clone());
    auto* typed = propertyCast<CPropertyDataAtlasTexture>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getAtlasTexture(), start->getAtlasTexture());
    ASSERT_EQ(typed->getFrameCache().size(), 3u);
    EXPECT_EQ(middle->getReferenceCount(), references + 1);
    EXPECT_TRUE(copy->equals(start.get()));
    EXPECT_FALSE(copy->equals(end.get()));
    // Destroys the clone, which must give back its cache reference; typed points into it and must
    // not be used from here on.
    copy = nullptr;
    EXPECT_EQ(middle->getReferenceCount(), references);

    // An empty clone keeps the manager and so still reads text.
    refptr<CPropertyDataAtlasTexture> empty(new CPropertyDataAtlasTexture(manager));
    refptr<IPropertyData> emptyCopy(empty->clone());
    emptyCopy->fromStringW(L"anim/walk0002.png");
    EXPECT_EQ(propertyCast<CPropertyDataAtlasTexture>(emptyCopy.get())->getAtlasTexture(), middle);
}

} // namespace
} // namespace qen
