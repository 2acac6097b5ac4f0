/*
 * Exercises the WAV and Ogg decoders, the registry that picks between them and the WAV writer, on
 * byte strings built in memory or read from damaged sample files. decode() wraps the bytes in a
 * memory file and asks a new registry for a decoder, so each format is reached through the
 * registry and not through its own class. A null decoder means the file was refused, and the log
 * shows whether that was reported. The writer tests hand decoders to the writer and check the
 * bytes or the log; two small fakes there act as a file that runs out of room and a sound too long
 * to store.
 */
#include "audio/CSoundDecoderOgg.h"
#include "audio/CSoundDecoderRegistry.h"
#include "audio/CSoundDecoderWav.h"
#include "audio/CSoundWriterWav.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"

#include "engine/audio/AudioFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qen {
namespace {

using test::makeOgg;
using test::makeWav;
using test::memoryFile;
using test::SWavSpec;

// The registry and this handle on the file are gone once the function returns, so the decoder must
// keep for itself whatever its later reads need. The result is null when no format accepts the
// bytes.
core::refptr<ISoundDecoder> decode(const std::string& bytes, const wchar_t* name) {
    CSoundDecoderRegistry registry;
    core::refptr<IReadFile> file(memoryFile(bytes, name));
    return core::refptr<ISoundDecoder>(registry.createDecoder(file.get(), SContentKey()));
}

struct SWavCase {
    const char* what;
    SWavSpec spec;
    u32 format;
    u32 frames;
};

// Fields not set here keep the defaults of SWavSpec, so a case can start from a plain file and
// change just what it is about.
SWavSpec withSpec(u32 channels, u32 bits, u32 frames) {
    SWavSpec spec;
    spec.channels = channels;
    spec.bits = bits;
    spec.frames = frames;
    return spec;
}

TEST(SoundDecoderWav, VariantsGiveTheirFormatAndFrameCount) {
    std::vector<SWavCase> cases = {
        {"mono 8-bit", withSpec(1, 8, 101), ESSF_MONO8, 101},
        {"stereo 8-bit", withSpec(2, 8, 50), ESSF_STEREO8, 50},
        {"mono 16-bit", withSpec(1, 16, 77), ESSF_MONO16, 77},
        {"stereo 16-bit, 176400 data bytes", withSpec(2, 16, 44100), ESSF_STEREO16, 44100},
    };
    // A plain PCM fmt chunk has 16 bytes. The two extra ones move everything behind it, so the
    // decoder has to step by the declared chunk size, not a fixed one.
    SWavCase extended{"fmt chunk of 18 bytes", withSpec(1, 16, 30), ESSF_MONO16, 30};
    extended.spec.fmtSize = 18;
    cases.push_back(extended);
    SWavCase list{"list chunk before data", withSpec(2, 16, 40), ESSF_STEREO16, 40};
    list.spec.between = {{"LIST", "INFOabcd"}};
    cases.push_back(list);
    // RIFF chunks start at even offsets: the 3 bytes of "abc" are followed by a pad byte, so the
    // data chunk begins 4 bytes after the junk header. Skipping only 3 would miss it.
    SWavCase odd{"odd-sized chunk before data", withSpec(1, 8, 41), ESSF_MONO8, 41};
    odd.spec.between = {{"junk", "abc"}};
    cases.push_back(odd);
    // The extensible form carries a channel mask beside the channel count. Mask 4 has one bit set
    // for one channel, and mask 3 below has two bits for two, so the fields agree in both cases.
    SWavCase monoExt{"extensible mono", withSpec(1, 16, 20), ESSF_MONO16, 20};
    monoExt.spec.extensible = true;
    monoExt.spec.channelMask = 4;
    cases.push_back(monoExt);
    SWavCase stereoExt{"extensible stereo", withSpec(2, 8, 20), ESSF_STEREO8, 20};
    stereoExt.spec.extensible = true;
    stereoExt.spec.channelMask = 3;
    cases.push_back(stereoExt);

    for (const SWavCase& c : cases) {
        SCOPED_TRACE(c.what);
        core::refptr<ISoundDecoder> decoder = decode(makeWav(c.spec), L"sound.wav");
        ASSERT_TRUE(decoder);
        EXPECT_EQ(c.format, decoder->getSampleFormat());
        EXPECT_EQ(c.frames, decoder->getFrameCount());
        EXPECT_EQ(c.spec.channels, decoder->getChannels());
        EXPECT_EQ(c.spec.rate, decoder->getSampleRate());
        EXPECT_STREQ("sound.wav", decoder->getFileName().c_str());
    }
}

// Each case spoils one property of an otherwise plain spec, so the logged text tells which check
// refused the file.
TEST(SoundDecoderWav, BadHeadersAreRefusedWithALogLine) {
    struct SBadCase {
        const char* what;
        SWavSpec spec;
        const char* logged;
    };
    std::vector<SBadCase> cases;
    cases.push_back({"24-bit samples", withSpec(1, 24, 10), "8 and 16 bits"});
    SWavSpec zeroRate = withSpec(1, 16, 10);
    zeroRate.rate = 0;
    cases.push_back({"sample rate 0", zeroRate, "sample rate 0"});
    // Two channels of 16 bits take 2 * 2 = 4 bytes a frame, so a block alignment of 3 contradicts
    // the other fields.
    SWavSpec align = withSpec(2, 16, 10);
    align.blockAlign = 3;
    cases.push_back({"block alignment", align, "block alignment"});
    // The header promises 1000 bytes and the file holds none. Data that is merely cut short is
    // still played, as a later test shows.
    SWavSpec noData = withSpec(1, 16, 10);
    noData.declaredDataSize = 1000;
    noData.writtenData = 0;
    cases.push_back({"data outside the file", noData, "no sample data"});
    SWavSpec channels = withSpec(3, 16, 10);
    cases.push_back({"three channels", channels, "mono and stereo"});
    // The channel count of 2 would pass by itself. The mask has four bits set, so the refusal has
    // to come from looking at the mask.
    SWavSpec mask = withSpec(2, 16, 10);
    mask.extensible = true;
    mask.channelMask = 0x33;
    cases.push_back({"extensible with a surround mask", mask, "mono and stereo"});

    for (const SBadCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        EXPECT_FALSE(decode(makeWav(c.spec), L"bad.wav"));
        // Exactly one matching line: a refused file must not be reported twice.
        EXPECT_EQ(1u, log.count(ELL_ERROR, c.logged)) << log.all();
    }
}

TEST(SoundDecoderWav, NonWavBytesAreRefusedQuietly) {
    // The explicit length of 12 keeps the zero bytes in the string, where a plain literal would
    // end at the first one. The fourth input has a complete RIFF/WAVE start but no chunks, and
    // even that is refused without a log line.
    const std::vector<std::string> inputs = {
        "", "RIFF", std::string("RIFF\0\0\0\0WAVX", 12), std::string("RIFF\x04\0\0\0WAVE", 12), "not a sound at all"};
    for (const std::string& bytes : inputs) {
        test::LogRecorder log;
        EXPECT_FALSE(decode(bytes, L"x.wav"));
        EXPECT_TRUE(log.Lines.empty()) << log.all();
    }
}

TEST(SoundDecoderWav, HostileBytesNeverReadOutsideTheFile) {
    SWavSpec spec = withSpec(2, 16, 40);
    spec.between = {{"LIST", "INFOabcdefg"}};
    const std::string valid = makeWav(spec);
    test::LogRecorder quiet;
    // A read of 512 frames needs at most 512 * 2 = 1024 samples, as only mono and stereo of 8 or
    // 16 bits are accepted, so the buffer has room whatever the changed header says.
    std::vector<s16> samples(4096);
    // Every cut of the file, and single bytes set to extreme values at every
    // header position: decoding either fails or reads inside the data.
    std::vector<std::string> inputs;
    for (size_t cut = 0; cut < valid.size(); cut += 3)
        inputs.push_back(valid.substr(0, cut));
    // 80 positions reach past the 44 bytes of a plain header and the LIST chunk with its 8 + 11
    // bytes, so the size fields of all chunks get changed too.
    for (size_t at = 0; at < 80 && at < valid.size(); ++at)
        for (char value : {'\x00', '\xFF', '\x7F'}) {
            std::string changed = valid;
            changed[at] = value;
            inputs.push_back(changed);
        }
    for (const std::string& bytes : inputs) {
        core::refptr<ISoundDecoder> decoder = decode(bytes, L"hostile.wav");
        if (!decoder)
            continue;
        // WAV samples are stored uncompressed, so a decoded size above the file size would mean
        // the decoder believed a false size in the header.
        ASSERT_LE(decoder->getDecodedSize(), bytes.size());
        u64 frames = 0;
        // The loop relies on readFrames() giving 0 at the end. The sum must then match the
        // declared count, so a frame count may not promise more than reads deliver.
        while (const u32 got = decoder->readFrames(samples.data(), 512))
            frames += got;
        EXPECT_EQ(decoder->getFrameCount(), frames);
    }
}

TEST(SoundDecoderWav, ATruncatedDataChunkPlaysWhatTheFileHolds) {
    SWavSpec spec = withSpec(1, 16, 100);
    spec.writtenData = 61; // 30 whole frames and a half
    test::LogRecorder log;
    // A data chunk that reaches past the end of the file is shortened to what is there, with a
    // warning instead of a refusal. The 61 bytes and their pad byte make 62, and 62 / 2 gives the
    // 31 frames expected below.
    core::refptr<ISoundDecoder> decoder = decode(makeWav(spec), L"cut.wav");
    ASSERT_TRUE(decoder);
    EXPECT_EQ(1u, log.count(ELL_WARNING, "shorter than its data chunk"));
    // The pad byte after the odd data counts as file, not as a frame.
    EXPECT_EQ(31u, decoder->getFrameCount());
}

TEST(SoundDecoderWav, ReadsStopAtTheEndOfTheDataChunkAndRewind) {
    SWavSpec spec = withSpec(2, 16, 10);
    // Bytes follow the samples here, so reading on to the end of the file would return the next
    // chunk as sound.
    spec.trailingChunk = true;
    core::refptr<ISoundDecoder> decoder = decode(makeWav(spec), L"t.wav");
    ASSERT_TRUE(decoder);
    std::vector<s16> samples(64);
    EXPECT_EQ(4u, decoder->readFrames(samples.data(), 4));
    // Samples are interleaved: frame f, channel c is at f * 2 + c. Index 1 is therefore frame 0,
    // channel 1, and index 3 in the last check is frame 1, channel 1.
    EXPECT_EQ(test::sampleValue16(0, 1), samples[1]);
    // 10 - 4 = 6 frames are left, so a request for 32 is cut to 6. The read continues at frame 4,
    // which the next check confirms.
    EXPECT_EQ(6u, decoder->readFrames(samples.data(), 32));
    EXPECT_EQ(test::sampleValue16(4, 0), samples[0]);
    EXPECT_EQ(0u, decoder->readFrames(samples.data(), 32));
    ASSERT_TRUE(decoder->rewind());
    EXPECT_EQ(2u, decoder->readFrames(samples.data(), 2));
    EXPECT_EQ(test::sampleValue16(1, 1), samples[3]);
}

TEST(SoundDecoderOgg, MonoAndStereoDecodeToTheirFrameCounts) {
    struct SOggCase {
        u32 channels;
        u32 rate;
        u32 frames;
        u32 format;
    };
    for (const SOggCase& c : {SOggCase{1, 22050, 30000, ESSF_MONO16}, SOggCase{2, 44100, 12345, ESSF_STEREO16}}) {
        SCOPED_TRACE(c.channels);
        core::refptr<ISoundDecoder> decoder = decode(makeOgg(c.channels, c.rate, c.frames), L"music.ogg");
        ASSERT_TRUE(decoder);
        EXPECT_EQ(c.format, decoder->getSampleFormat());
        EXPECT_EQ(c.channels, decoder->getChannels());
        EXPECT_EQ(c.rate, decoder->getSampleRate());
        EXPECT_EQ(c.frames, decoder->getFrameCount());

        std::vector<s16> samples(static_cast<size_t>(c.frames + 100) * c.channels);
        // One call asks for 100 frames more than exist and must still return the whole sound, so
        // readFrames() may not stop early at some inner block of the stream.
        EXPECT_EQ(c.frames, decoder->readFrames(samples.data(), c.frames + 100));
        EXPECT_EQ(0u, decoder->readFrames(samples.data(), 10));
        std::vector<s16> first(256 * c.channels);
        // After a rewind the first 256 frames must equal those of the first pass, so no decoder
        // state may carry over from the end of the stream.
        ASSERT_TRUE(decoder->rewind());
        EXPECT_EQ(256u, decoder->readFrames(first.data(), 256));
        EXPECT_TRUE(std::equal(first.begin(), first.end(), samples.begin()));
    }
}

// Links of one layout decode one after the other as one sound; a chain
// whose links differ in channels or rate is refused, since the decoder
// hands out frames of one layout.
TEST(SoundDecoderOgg, ChainedFilesDecodeWholeOrAreRefused) {
    // The refused chains differ in both channels and rate, in channels alone and in rate alone, so
    // each of the two comparisons is tested by itself.
    const struct {
        const char* what;
        std::string bytes;
        bool playable;
    } cases[] = {
        {"mono 22.05 kHz, then stereo 44.1 kHz", makeOgg(1, 22050, 6000, 1) + makeOgg(2, 44100, 5000, 2), false},
        {"stereo 44.1 kHz, then mono 44.1 kHz", makeOgg(2, 44100, 6000, 1) + makeOgg(1, 44100, 5000, 2), false},
        {"mono 22.05 kHz, then mono 44.1 kHz", makeOgg(1, 22050, 6000, 1) + makeOgg(1, 44100, 5000, 2), false},
        {"stereo, three links of one layout",
         makeOgg(2, 44100, 6000, 1) + makeOgg(2, 44100, 5000, 2) + makeOgg(2, 44100, 4000, 3),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        core::refptr<ISoundDecoder> decoder = decode(c.bytes, L"chain.ogg");
        if (!c.playable) {
            EXPECT_FALSE(decoder);
            // The log names the link that departs from the first one, which is the second link in
            // each refused chain.
            EXPECT_TRUE(log.has("link 2"));
            continue;
        }
        ASSERT_TRUE(decoder);
        EXPECT_EQ(2u, decoder->getChannels());
        EXPECT_EQ(44100u, decoder->getSampleRate());
        EXPECT_EQ(15000u, decoder->getFrameCount());
        std::vector<s16> samples(static_cast<size_t>(15100) * 2);
        // The links hold 6000 + 5000 + 4000 = 15000 frames. This single read has to cross the
        // joins at frames 6000 and 11000 without a gap or an early end.
        EXPECT_EQ(15000u, decoder->readFrames(samples.data(), 15100));
        EXPECT_EQ(0u, decoder->readFrames(samples.data(), 10));
    }
}

// More than two channels are refused at opening, not mixed down to stereo.
TEST(SoundDecoderOgg, SixChannelsGiveNoDecoder) { EXPECT_FALSE(decode(makeOgg(6, 22050, 4000), L"surround.ogg")); }

TEST(SoundDecoderOgg, DamagedFilesGiveNoDecoderAndNoCrash) {
    const std::string ogg = makeOgg(1, 22050, 8000);
    // This control shows that the refusals below come from the damage and not from the generated
    // file.
    ASSERT_NE(decode(ogg, L"whole.ogg"), nullptr) << "the undamaged file opens";
    // Cut inside the headers, and halfway through the file.
    for (size_t cut : {size_t(0), size_t(4), size_t(30), size_t(200), ogg.size() / 2}) {
        SCOPED_TRACE(cut);
        // Half an Ogg file is refused, unlike a WAV file with a cut data chunk, which plays what
        // it holds.
        EXPECT_EQ(decode(ogg.substr(0, cut), L"cut.ogg"), nullptr);
    }
    // Bytes flipped inside the headers.
    std::string flipped = ogg;
    // XOR with a nonzero value changes every byte it touches, whatever was there, so none of the
    // flips can leave the file as it was.
    for (size_t i = 40; i < 400 && i < flipped.size(); i += 13)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    EXPECT_EQ(decode(flipped, L"flipped.ogg"), nullptr);
}

// Damaged files found by fuzzing. On the first the library found no audio
// where opening left it, yet played all of it from the start: the first play
// was silent and only a loop was heard. The second decodes more samples than
// its last page declares. The third has a damaged stretch after 500 of its
// 3000 frames, which ended the sound there.
TEST(SoundDecoderOgg, DamagedFilesReadTheirFrameCountFromOpeningAndAfterARewind) {
    for (const char* name : {"audio-after-a-rewind.ogg", "more-frames-than-declared.ogg", "a-hole-in-the-middle.ogg"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QEN_TEST_DATA_DIR "/engine/audio/") + name, std::ios::binary);
        // The extra parentheses round the first iterator keep this line from being parsed as a
        // function declaration. A file that cannot be opened leaves bytes empty, which the
        // assertion on the decoder then catches.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        core::refptr<ISoundDecoder> decoder = decode(bytes, L"damaged.ogg");
        ASSERT_TRUE(decoder);
        const u32 frames = decoder->getFrameCount();
        // With a count of 0 the comparisons below would hold for a decoder that plays nothing.
        ASSERT_GT(frames, 0u);
        // One frame of room more than declared, to see none is written there.
        std::vector<u8> first(decoder->getDecodedSize() + decoder->getBytesPerFrame());
        EXPECT_EQ(frames, decoder->readFrames(first.data(), frames + 1));
        EXPECT_EQ(0u, decoder->readFrames(first.data(), 1)) << "nothing past the frame count";
        ASSERT_TRUE(decoder->rewind());
        std::vector<u8> again(first.size());
        EXPECT_EQ(frames, decoder->readFrames(again.data(), frames + 1));
        // Cut off the spare frame, so that just the declared sound is compared between the first
        // play and the one after the rewind.
        first.resize(decoder->getDecodedSize());
        again.resize(decoder->getDecodedSize());
        EXPECT_EQ(first, again);
    }
}

TEST(SoundDecoderRegistry, FindsTheFormatByContentWhenTheNameMisleads) {
    // The extension points to the wrong decoder here, is absent in the next case and is in upper
    // case in the third. In all of them the content has to decide.
    core::refptr<ISoundDecoder> ogg = decode(makeOgg(1, 22050, 5000), L"actually-ogg.wav");
    ASSERT_TRUE(ogg);
    EXPECT_EQ(5000u, ogg->getFrameCount());
    core::refptr<ISoundDecoder> wav = decode(makeWav(withSpec(1, 16, 64)), L"NAMELESS");
    ASSERT_TRUE(wav);
    EXPECT_EQ(64u, wav->getFrameCount());
    core::refptr<ISoundDecoder> upper = decode(makeWav(withSpec(1, 8, 9)), L"LOUD.WAV");
    ASSERT_TRUE(upper);
    EXPECT_EQ(9u, upper->getFrameCount());
    EXPECT_FALSE(decode("plain text", L"notes.txt"));
    CSoundDecoderRegistry registry;
    EXPECT_EQ(nullptr, registry.createDecoder(nullptr, SContentKey()));
}

TEST(SoundWriterWav, WritesWhatTheDecoderReadsBack) {
    CSoundWriterWav writer;
    // A lower-case ".wav" followed by a further extension is accepted, while an upper-case one is
    // not.
    EXPECT_TRUE(writer.isWritableExtension(L"music.wav.bak"));
    EXPECT_FALSE(writer.isWritableExtension(L"music.WAV"));

    // The LIST chunk is in the source alone and must not appear in the output: the writer builds
    // its own header and takes just format and samples from the decoder.
    SWavSpec spec = withSpec(2, 16, 300);
    spec.between = {{"LIST", "INFO"}};
    core::refptr<ISoundDecoder> source = decode(makeWav(spec), L"in.wav");
    ASSERT_TRUE(source);
    core::refptr<CMemoryReadWriteFile> out(new CMemoryReadWriteFile(L"out.wav", 0));
    ASSERT_TRUE(writer.writeSound(out.get(), source.get()));
    // 44 header bytes and 300 frames of 2 * 2 bytes give 1244.
    EXPECT_EQ(44 + 300 * 4, out->getSize());

    std::string bytes(static_cast<size_t>(out->getSize()), '\0');
    out->seek(0);
    out->read(&bytes[0], static_cast<u32>(bytes.size()));
    // The plain header is the file the generator makes without extra chunks.
    EXPECT_EQ(makeWav(withSpec(2, 16, 300)), bytes);
}

// A file that takes only its first `capacity` bytes.
class CShortWriteFile : public IWriteFile {
public:
    explicit CShortWriteFile(s64 capacity) : Capacity(capacity) {}
    // Takes what fits and returns that number, as a full disk would. With a capacity of 1000, a
    // write of 200 bytes at 900 takes 100, and the next takes 0.
    s32 write(const void*, u32 count) override {
        const s64 taken = std::min<s64>(count, Capacity - Position);
        Position += taken;
        return static_cast<s32>(taken);
    }
    // Seeking always succeeds, so only a short write can signal the failure. The position must
    // stay within Capacity, because write() subtracts one from the other.
    bool seek(s64 position, bool relative) override {
        Position = relative ? Position + position : position;
        return true;
    }
    s64 getPos() const override { return Position; }
    const core::stringw& getFileName() const override { return Name; }

private:
    s64 Capacity;
    s64 Position = 0;
    core::stringw Name = L"short.wav";
};

// A decoder that claims more frames than a WAV file can count.
class CEndlessDecoder : public ISoundDecoder {
public:
    CEndlessDecoder() {
        Channels = 2;
        SampleRate = 44100;
        SampleFormat = ESSF_STEREO16;
        // 0x40000000 frames of 4 bytes are 2^32 bytes, one more than a 32-bit size field can hold.
        // A size computed in 32 bits would wrap to 0 and look harmless.
        FrameCount = 0x40000000u;
        FileName = "endless.ogg";
    }
    // Counts the calls, so that a test can tell whether the writer asked for samples at all.
    u32 readFrames(void*, u32) override {
        ++Reads;
        return 0;
    }
    u32 Reads = 0;
};

TEST(SoundWriterWav, ReportsFilesItCouldNotWriteWhole) {
    CSoundWriterWav writer;
    const std::string wav = makeWav(withSpec(2, 16, 3000));
    {
        // Each block has its own recorder, so a count covers the lines of that case alone.
        test::LogRecorder log;
        core::refptr<ISoundDecoder> source = decode(wav, L"in.wav");
        core::refptr<CShortWriteFile> full(new CShortWriteFile(1000));
        EXPECT_FALSE(writer.writeSound(full.get(), source.get())) << "a write that falls short";
        EXPECT_EQ(1u, log.count(ELL_ERROR, "Could not write all of")) << log.all();
    }
    {
        test::LogRecorder log;
        core::refptr<ISoundDecoder> source = decode(wav, L"in.wav");
        u8 skipped[400];
        // 100 frames of 4 bytes fill the buffer exactly. The decoder still declares 3000 frames
        // but has 2900 left, and the writer does not rewind it, so a source has to be at its start
        // when it is handed over.
        ASSERT_EQ(100u, source->readFrames(skipped, 100));
        core::refptr<CMemoryReadWriteFile> out(new CMemoryReadWriteFile(L"out.wav", 0));
        EXPECT_FALSE(writer.writeSound(out.get(), source.get())) << "fewer frames than the header declares";
        EXPECT_EQ(1u, log.count(ELL_ERROR, "Could not write all of")) << log.all();
    }
    {
        test::LogRecorder log;
        core::refptr<CEndlessDecoder> source(new CEndlessDecoder());
        core::refptr<CMemoryReadWriteFile> out(new CMemoryReadWriteFile(L"out.wav", 0));
        EXPECT_FALSE(writer.writeSound(out.get(), source.get())) << "4 GiB of samples";
        // The length is checked before anything else happens: no header is written and no frame is
        // read.
        EXPECT_EQ(0, out->getSize());
        EXPECT_EQ(0u, source->Reads);
        EXPECT_EQ(1u, log.count(ELL_ERROR, "too long for a WAV file")) << log.all();
    }
}

} // namespace
} // namespace qen
