/*
 * Checks the placeholder voices at two levels. The plain tests call the length, babble and speaker
 * functions on their own, while the fixture's tests run the whole command over a small dictionary
 * and tutorial tree and then inspect the clips and the sound packs that list them. Clips are
 * looked for in the English assets folder and packs in the common one, so a run has to fill both.
 */
#include "tools/assetgen/Voices.h"
#include "tools/assetgen/AudioSynth.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/XmlDom.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;

TEST(AssetgenVoices, AClipLastsThreeSecondsOrOneForEveryFourteenCharacters) {
    struct Case {
        size_t characters;
        double seconds;
    };
    // The three seconds are a floor: 42 / 14 is exactly 3, so the length starts to grow only
    // beyond 42 characters. The last case, 105 / 14 = 7.5, shows that the result is not rounded to
    // whole seconds.
    const Case cases[] = {{0, 3.0}, {42, 3.0}, {56, 4.0}, {70, 5.0}, {105, 7.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(voiceSeconds(c.characters), c.seconds) << c.characters;
}

TEST(AssetgenVoices, TheBabbleIsAsLongAsAskedTheSameForANameAndBelowFullScale) {
    const std::vector<float> first = renderBabble("sounds/voice/A.ogg", HeroPitch, 3.0);
    EXPECT_EQ(first.size(), static_cast<size_t>(3 * SampleRate));
    // The name is the only thing that differs between the two comparisons: the same one must
    // repeat every sample, and another must give a different babble at equal pitch and length.
    EXPECT_EQ(renderBabble("sounds/voice/A.ogg", HeroPitch, 3.0), first);
    EXPECT_NE(renderBabble("sounds/voice/B.ogg", HeroPitch, 3.0), first);
    float peak = 0.f;
    for (float sample : first)
        peak = std::max(peak, std::fabs(sample));
    // The loudest sample has to sit at half of full scale, whichever sign it has, so a babble that
    // is too quiet fails as well.
    EXPECT_NEAR(peak, 0.5f, 1e-4f);
}

TEST(AssetgenVoices, TheSpeakerIsTheHeroUnlessAHelperIsNamed) {
    EXPECT_EQ(speakerPitch(""), HeroPitch);
    // A name that belongs to no helper falls back to the hero. The next two cases show that a
    // helper is found with a separator after the name or on both sides of it.
    EXPECT_EQ(speakerPitch("Garden1;"), HeroPitch);
    EXPECT_EQ(speakerPitch("Sorrel;"), SorrelPitch);
    EXPECT_EQ(speakerPitch(";Cobble;"), CobblePitch);
}

// A content folder of a dictionary and two tutorial folders, written for
// the case, and the data folder the voices go into.
class AssetgenVoicesRun : public ::testing::Test {
protected:
    AssetgenVoicesRun() {
        Root = (fs::temp_directory_path() / ("qen-assetgen-voices-" + std::to_string(getpid()))).string();
        Context.ContentDir = Root + "/content";
        Context.OutDir = Root + "/out";
        // "Done" is in the dictionary but in none of the tutorials below, so it must get no clip.
        write("strings/Dictionary.xml",
              "<Dictionary><s n=\"Hello\">Hello there, mender of the village!</s>"
              "<s n=\"Quest\">Lift it, Cobble.</s><s n=\"Done\">Done.</s></Dictionary>");
        // This folder uses two keys, one in a Text and one in a TextQuest. The "plain words" hint
        // has no percent signs, so it names no key and must add no cue.
        write("tutorials/level1/Tutorial.xml",
              "<Tutorial><Hint><Text Value=\"%Hello%\"/><TextQuest Value=\"%Quest%\"/>"
              "<CharacterLeft Value=\"Cobble\"/></Hint><Hint><Text Value=\"plain words\"/></Hint></Tutorial>");
        // Hello is used here a second time, so its single clip has to be listed in the packs of
        // both folders.
        write("tutorials/common/Stage.xml", "<Tutorial><Hint><Text Value=\"%Hello%\"/></Hint></Tutorial>");
    }
    ~AssetgenVoicesRun() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    void write(const std::string& relative, const std::string& text) {
        // An ASSERT needs a function returning void, which is why the constructor writes its files
        // through this helper. A failure leaves only the helper, and the constructor carries on.
        ASSERT_TRUE(writeFile(Context.content(relative), text));
    }
    // Parses a generated pack and returns its root element by value, so the result outlives the
    // local document. A pack that is missing or malformed is recorded as a failure here.
    SXmlElement pack(const std::string& relative) {
        std::string bytes, error;
        SXmlDocument document;
        EXPECT_TRUE(readFile(Context.assets(relative), bytes)) << relative;
        EXPECT_TRUE(parseXml(bytes, document, error)) << error;
        return document.Root;
    }

    std::string Root;
    SGenContext Context;
};

TEST_F(AssetgenVoicesRun, EveryKeyedTextGetsOneClipAndACueInItsFoldersPack) {
    ASSERT_TRUE(runVoices(Context));
    EXPECT_TRUE(fs::exists(Context.assetsEn("sounds/voice/Hello.ogg")));
    EXPECT_TRUE(fs::exists(Context.assetsEn("sounds/voice/Quest.ogg")));
    EXPECT_FALSE(fs::exists(Context.assetsEn("sounds/voice/Done.ogg"))) << "no tutorial speaks it";

    const SXmlElement level = pack("sounds/SoundPackLevel1.xml");
    ASSERT_EQ(level.Children.size(), 2u);
    for (const SXmlElement& cue : level.Children) {
        EXPECT_EQ(cue.attributeOr("GroupID", ""), "3");
        EXPECT_EQ(cue.attributeOr("TrackPlayStates", ""), "true");
        ASSERT_EQ(cue.Children.size(), 1u);
        // The cue's path starts at voice/, without the sounds/ folder that the clip itself lies
        // in.
        EXPECT_EQ(cue.Children[0].attributeOr("Filename", ""), "voice/" + cue.attributeOr("Name", "") + ".ogg");
    }
    const SXmlElement common = pack("sounds/CommonPhrases.xml");
    ASSERT_EQ(common.Children.size(), 1u);
    EXPECT_EQ(common.Children[0].attributeOr("Name", ""), "Hello");
}

TEST_F(AssetgenVoicesRun, AKeyTheDictionaryLacksFailsTheRun) {
    // The fixture's good tutorials are still in place, so the one unknown key alone must turn the
    // run's result to false.
    write("tutorials/level1/Broken.xml", "<Tutorial><Hint><Text Value=\"%Missing%\"/></Hint></Tutorial>");
    EXPECT_FALSE(runVoices(Context));
    EXPECT_FALSE(fs::exists(Context.assetsEn("sounds/voice/Missing.ogg")));
}

} // namespace
} // namespace assetgen
} // namespace qen
