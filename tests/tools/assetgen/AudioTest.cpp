/*
 * Tests the sound half of the asset generator, from effect XML or song text through rendered float
 * samples to WAV and Ogg Vorbis bytes. The checks cover exact lengths, peak level, loop joins,
 * refusals with a message, and identical output for identical input.
 */
#include "tools/assetgen/AudioSynth.h"

#include <cmath>
#include <gtest/gtest.h>

namespace qen {
namespace assetgen {
namespace {

// Uses EXPECT because gtest's fatal ASSERT needs a function returning void. A parse failure is
// therefore recorded and the root is still returned, as a copy that outlives the document.
SXmlElement parsed(const std::string& text) {
    SXmlDocument document;
    std::string error;
    EXPECT_TRUE(parseXml(text, document, error)) << error;
    return document.Root;
}

TEST(AssetgenAudio, EffectsHaveTheirLengthAndStayBelowFullScale) {
    std::vector<float> samples;
    std::string error;
    // The tone is twice as long as the effect and has a high gain, so both the cut to 0.1 s and
    // the peak limit are put to work.
    ASSERT_TRUE(renderSfx(parsed("<Sfx Length=\"0.1\"><Tone Wave=\"square\" Length=\"0.2\" Gain=\"12\"/>"
                                 "<Pluck Freq=\"440\" Length=\"0.05\"/></Sfx>"),
                          "a.wav",
                          samples,
                          error))
        << error;
    EXPECT_EQ(samples.size(), size_t(SampleRate / 10));
    for (float value : samples)
        ASSERT_LE(std::fabs(value), 0.95f);
    EXPECT_FLOAT_EQ(samples.back(), 0.f) << "the end is faded out";
}

TEST(AssetgenAudio, RefusesWhatItCannotRender) {
    const char* broken[] = {
        "<Sfx Length=\"0\"/>",
        "<Sfx Length=\"1\"><Tone Wave=\"organ\"/></Sfx>",
        "<Sfx Length=\"1\"><Tone Filter=\"comb\"/></Sfx>",
        "<Sfx Length=\"1\"><Tone Length=\"-1\"/></Sfx>",
        "<Sfx Length=\"1\"><Drone/></Sfx>",
    };
    // These texts are well-formed XML, so the refusal has to come from renderSfx, which must also
    // give a reason.
    for (const char* text : broken) {
        std::vector<float> samples;
        std::string error;
        EXPECT_FALSE(renderSfx(parsed(text), "x.wav", samples, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::vector<float> samples;
    std::string error;
    EXPECT_FALSE(renderSong("tempo 0\nbars 2\n", "x.ogg", samples, error));
    EXPECT_FALSE(renderSong("tempo 100\nflute C4\n", "x.ogg", samples, error));
}

TEST(AssetgenAudio, SongsLoopOnWholeBarsAndRepeatTheSame) {
    const std::string song = "tempo 120\nsteps 4\nbars 2\nlead C5 - E5 G5\nbass C2 . . .\ndrums k h s h\n";
    std::vector<float> first, second;
    std::string error;
    ASSERT_TRUE(renderSong(song, "music/Test.ogg", first, error)) << error;
    ASSERT_TRUE(renderSong(song, "music/Test.ogg", second, error));
    // At 120 beats a minute a beat lasts 0.5 s, so a bar of 2 s has four beats.
    EXPECT_EQ(first.size(), size_t(2 * 2.0 * SampleRate)) << "two bars of 2 s at 120 bpm";
    EXPECT_EQ(first, second);
    // The last bar's tail folds into the head: the loop starts with sound
    // already ringing rather than from silence.
    EXPECT_NE(first.front(), 0.f);
}

TEST(AssetgenAudio, LoopingEffectsJoinTheirEndToTheirStart) {
    // A sine that runs on past the length: folded, the last sample leads into
    // the first as the wave itself continues, where a cut would jump.
    const std::string sfx = "<Sfx Length=\"0.5\" Loop=\"true\" Crossfade=\"0.1\">"
                            "<Tone Wave=\"sine\" Freq=\"101\" Length=\"0.7\" Attack=\"0\"/></Sfx>";
    // The tone makes 101 x 0.5 = 50.5 cycles before the loop point and runs 0.2 s past it, longer
    // than the crossfade of 0.1 s.
    std::vector<float> samples;
    std::string error;
    ASSERT_TRUE(renderSfx(parsed(sfx), "loop.ogg", samples, error)) << error;
    ASSERT_EQ(samples.size(), size_t(SampleRate / 2));
    // The first step of the wave is the yardstick for the join, which may be half as large again
    // plus a small constant.
    const float step = std::fabs(samples[1] - samples[0]);
    EXPECT_LT(std::fabs(samples.front() - samples.back()), step * 1.5f + 1e-4f);
}

TEST(AssetgenAudio, WavHeaderAndVorbisStream) {
    const std::vector<float> samples(1000, 0.25f);
    const std::string wav = encodeWav(samples);
    // A header of 44 bytes and two bytes for each of the 1000 samples. The size is asserted first
    // because single bytes are indexed below.
    ASSERT_EQ(wav.size(), 44u + 2000u);
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(wav.compare(8, 8, "WAVEfmt "), 0);
    // Compares the low 16 bits of the little-endian rate. The casts stop a signed char from
    // spreading its sign bit into the higher bits.
    EXPECT_EQ(static_cast<uint8_t>(wav[24]) | static_cast<uint8_t>(wav[25]) << 8, SampleRate & 0xFFFF);
    std::string ogg, again;
    ASSERT_TRUE(encodeVorbis(samples, 0.3f, "music/A.ogg", ogg));
    ASSERT_TRUE(encodeVorbis(samples, 0.3f, "music/A.ogg", again));
    EXPECT_EQ(ogg.compare(0, 4, "OggS"), 0);
    EXPECT_EQ(ogg, again);
}

} // namespace
} // namespace assetgen
} // namespace qen
