/*
 * Runs the clip generator on a small story and checks the result from two sides. The fixture's
 * tests write art and story into a scratch content folder, call runVideo, and then read the
 * generated clip, soundtrack or stills back, the first two through the engine's own decoders. The
 * remaining tests skip the files and call parseStory and renderStoryFrame directly on the same two
 * texts. The numbers expected throughout follow from those texts, so a change to their size, rate,
 * length or colours must be carried into the tests.
 */
#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/ClipChecks.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/VideoStory.h"

#include "audio/CSoundDecoderOgg.h"
#include "core/refptr.h"
#include "engine/content/MemoryFileSystem.h"
#include "game/nodes/GTheoraVideoStream.h"
#include "video/CSoftwareImage.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;

// The wall fills the whole 64 x 48 picture with C9503C, the colour the pixel tests compare
// against. The dot is 8 wide, so the story's path from X -8 to 64 starts just outside the left
// edge and ends just past the right one.
const char* const SmallArt = R"(<Art>
  <Palette><Colour Name="roof" Value="C9503C"/></Palette>
  <Frame Name="Test/wall" Size="64x48"><Rect X="0" Y="0" W="64" H="48" Fill="roof"/></Frame>
  <Frame Name="Test/dot" Size="8x8"><Ellipse CX="4" CY="4" RX="4" RY="4" Fill="FFFFFF"/></Frame>
</Art>)";

// 1.5 s at 10 frames a second: 15 frames of 64 x 48, with a soundtrack.
const char* const SmallStory =
    R"(<Story Output="video/Test.ogv" Sound="video/Test.ogg" Size="64x48" Fps="10" Length="1.5">
  <Shot Length="1">
    <Picture Frame="Test/wall"/>
    <Picture Frame="Test/dot" X="-8" X2="64" Y="20"/>
    <Rain Count="10" Colour="FFFFFF*0.5"/>
  </Shot>
  <Shot Length="0.5">
    <Picture Frame="Test/wall"/>
    <Flash At="0.1" Length="0.2" Colour="FFFFFF"/>
    <Blades CX="32" CY="24" Radius="16" Width="6" Count="4" Speed="90" Fill="roof" Outline="000000"/>
    <Fade Out="0.2"/>
  </Shot>
  <Sfx Length="1.5"><Tone Wave="sine" Freq="440" Length="1.5"/></Sfx>
</Story>)";

// A content folder with the small art and story, in a scratch folder that
// goes with the fixture.
class AssetgenVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        // Ids are reused, so whatever an earlier process left under the same name is removed
        // before anything is written.
        Root = (fs::temp_directory_path() / ("qen-assetgen-video-" + std::to_string(getpid()))).string();
        fs::remove_all(Root);
        Context.ContentDir = Root + "/content";
        Context.OutDir = Root + "/out";
        ASSERT_TRUE(writeFile(Context.content("art/test.art.xml"), SmallArt));
        ASSERT_TRUE(writeFile(Context.content("video/Test.story.xml"), SmallStory));
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a file that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // Reads from the assets folder of whatever OutDir is at the time of the call. An ASSERT cannot
    // be used in a function that returns a value, so a missing file is recorded as a failure and
    // the caller goes on with an empty string.
    std::string generated(const std::string& relative) {
        std::string bytes;
        EXPECT_TRUE(readFile(Context.assets(relative), bytes)) << relative;
        return bytes;
    }

    std::string Root;
    SGenContext Context;
};

core::refptr<IReadFile> asFile(const std::string& bytes) {
    return core::refptr<IReadFile>(test::memoryFile(bytes, L"clip"));
}

TEST_F(AssetgenVideo, TheClipPlaysThroughTheEnginesReader) {
    ASSERT_TRUE(runVideo(Context));
    SClipFacts facts;
    ASSERT_TRUE(readClipFacts(asFile(generated("video/Test.ogv")).get(), facts));
    EXPECT_EQ(facts.Width, 64u);
    EXPECT_EQ(facts.Height, 48u);
    EXPECT_FLOAT_EQ(facts.FramesPerSecond, 10.f);
    // 1.5 s at 10 frames a second.
    EXPECT_EQ(facts.Frames, 15u);
    EXPECT_TRUE(facts.Chroma420);
}

TEST_F(AssetgenVideo, TheDecodedPictureHasTheDrawnColours) {
    ASSERT_TRUE(runVideo(Context));
    GTheoraVideoStream stream;
    ASSERT_TRUE(stream.open(asFile(generated("video/Test.ogv")).get()));
    ASSERT_TRUE(stream.advance(100));
    core::refptr<CSoftwareImage> image(new CSoftwareImage(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(64, 48)));
    stream.copyFrameToImage(image.get());
    // A corner away from the moving dot and the rain's few streaks: the
    // wall's roof red, after 4:2:0 and the encoder's loss.
    const core::color corner = image->getPixel(60, 4);
    // The margin of 14 is per channel: red, drawn as 201, may come back as anything from 187 to
    // 215.
    EXPECT_NEAR(int(corner.getRed()), 0xC9, 14);
    EXPECT_NEAR(int(corner.getGreen()), 0x50, 14);
    EXPECT_NEAR(int(corner.getBlue()), 0x3C, 14);
}

TEST_F(AssetgenVideo, TheSoundtrackPlaysThroughTheEnginesVorbisDecoder) {
    ASSERT_TRUE(runVideo(Context));
    // The story names its sound video/Test.ogg, and the generated file is looked for under sounds/
    // in the assets folder, while the clip keeps its path as written.
    core::refptr<IReadFile> file = asFile(generated("sounds/video/Test.ogg"));
    core::refptr<CSoundDecoderOgg> decoder(new CSoundDecoderOgg(file.get()));
    EXPECT_EQ(decoder->getChannels(), 1u);
    EXPECT_EQ(decoder->getSampleRate(), 22050u);
    EXPECT_EQ(decoder->getFrameCount(), 33075u) << "1.5 s at 22050 Hz";
}

TEST_F(AssetgenVideo, TheSameStoryGivesTheSameBytes) {
    ASSERT_TRUE(runVideo(Context));
    const std::string clip = generated("video/Test.ogv"), sound = generated("sounds/video/Test.ogg");
    // The second run goes to a folder of its own, so a file left by the first cannot pass for its
    // result. Both first outputs have to be read before this line, because generated() follows
    // OutDir.
    Context.OutDir = Root + "/again";
    ASSERT_TRUE(runVideo(Context));
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, where
    // EXPECT_EQ would print both strings.
    EXPECT_TRUE(clip == generated("video/Test.ogv")) << "the clip differs from run to run";
    EXPECT_TRUE(sound == generated("sounds/video/Test.ogg")) << "the soundtrack differs from run to run";
}

TEST_F(AssetgenVideo, StillsArePreviewedOnRequest) {
    ASSERT_TRUE(runVideo(Context, Root + "/stills"));
    // The story has two shots, and the stills are numbered from 0.
    EXPECT_TRUE(fs::exists(Root + "/stills/Test_0.png"));
    EXPECT_TRUE(fs::exists(Root + "/stills/Test_1.png"));
}

// One edit that spoils the good story: the first occurrence of `from` becomes `to`, and the
// parser's message must contain `expected`. A text that occurs more than once is therefore changed
// only where it first stands; "64x48", for example, is the story's Size.
struct SBrokenStory {
    const char* what;
    std::string from, to;
    const char* expected;
};

TEST(AssetgenVideoStory, RefusesAStoryItCannotDraw) {
    CArtLibrary art;
    // The art is loaded and rendered first because the parser checks the story's frame and colour
    // names against it. Without it the cases for a missing frame and an unknown colour would prove
    // nothing.
    ASSERT_TRUE(art.loadText(SmallArt, "test") && art.renderAll());
    const SBrokenStory cases[] = {
        {"an output that is no clip", "video/Test.ogv", "video/Test.ogg", "Output ending in .ogv"},
        {"a picture size without a height", "64x48", "64", "Size must be WxH"},
        {"no frame rate", "Fps=\"10\"", "Fps=\"0\"", "Fps must be 1 to 60"},
        {"a frame rate past any integer", "Fps=\"10\"", "Fps=\"1e30\"", "Fps must be 1 to 60"},
        {"shots shorter than the story", "<Shot Length=\"0.5\">", "<Shot Length=\"0.4\">", "the shots last"},
        {"a shot of no length", "<Shot Length=\"1\">", "<Shot Length=\"0\">", "Length above 0"},
        {"an unknown layer", "<Rain ", "<Snow ", "no layer kind Snow"},
        {"a missing frame", "Test/dot", "Test/spot", "no art frame Test/spot"},
        {"an unknown colour", "Fill=\"roof\"", "Fill=\"roofy\"", "no colour roofy"},
        {"a rain beyond counting", "<Rain Count=\"10\"", "<Rain Count=\"1e9\"", "Rain Count must be"},
        {"sails of no length", "Radius=\"16\"", "Radius=\"-3\"", "Blades Radius must be"},
        {"a soundtrack without its file", " Sound=\"video/Test.ogg\"", "", "go together"},
    };
    for (const SBrokenStory& broken : cases) {
        SCOPED_TRACE(broken.what);
        std::string text = SmallStory;
        const size_t at = text.find(broken.from);
        // If SmallStory is reworded and an edit no longer finds its text, the test stops here
        // instead of parsing an unspoiled story.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, broken.from.size(), broken.to);
        SStory story;
        std::string error;
        EXPECT_FALSE(parseStory(text, &art, story, error));
        // Checking the message as well as the refusal makes sure that the story failed for the
        // reason under test. With the second shot cut to 0.4, for instance, the shots add up to
        // 1.4 s against a Length of 1.5.
        EXPECT_NE(error.find(broken.expected), std::string::npos) << error;
    }
    SStory story;
    std::string error;
    EXPECT_FALSE(parseStory("<Clip/>", &art, story, error));
    EXPECT_NE(error.find("not Story"), std::string::npos) << error;
    // The unedited story must still parse, which shows that the refusals above came from the
    // edits.
    ASSERT_TRUE(parseStory(SmallStory, &art, story, error)) << error;
    EXPECT_EQ(story.frameCount(), 15);
    EXPECT_EQ(listStorySounds(""), std::vector<std::string>());
}

TEST(AssetgenVideoStory, FramesAreOpaqueAndFollowTheirShots) {
    CArtLibrary art;
    ASSERT_TRUE(art.loadText(SmallArt, "test") && art.renderAll());
    SStory story;
    std::string error;
    ASSERT_TRUE(parseStory(SmallStory, &art, story, error)) << error;
    SImage first, flashed;
    ASSERT_TRUE(renderStoryFrame(story, art, 0, first));
    ASSERT_TRUE(renderStoryFrame(story, art, 11, flashed)); // 0.1 s into the second shot
    ASSERT_EQ(first.Width, 64);
    ASSERT_EQ(first.Height, 48);
    // Pixels hold four bytes each with alpha last, so the walk starts at byte 3 and looks at alpha
    // alone.
    for (size_t i = 3; i < first.Pixels.size(); i += 4)
        ASSERT_EQ(first.Pixels[i], 255);
    EXPECT_EQ(first.at(60, 4)[0], 0xC9);
    // Green tells the flash from the wall most clearly, since the wall has only 0x50 there. The
    // point (60, 4) is also clear of the blades, which reach no further right than 32 + 16 = 48.
    EXPECT_EQ(flashed.at(60, 4)[1], 0xFF) << "the flash at its start covers the picture in white";
}

} // namespace
} // namespace assetgen
} // namespace qen
