/*
 * Plays small Theora clips, generated by test helpers, through a video stream and checks which
 * picture is decoded at which time. A stream is opened, then advanced by elapsed milliseconds
 * until it reports its end; advance returns true when it decoded a new frame. Pictures are
 * recognised by their brightness, since each test frame has a known grey. Other cases feed the
 * stream damaged or unsupported files, and check rewinding, closing and opening by path.
 */
#include "game/nodes/GTheoraVideoStream.h"

#include "VideoTestSupport.h"
#include "device/CQENDevice.h"
#include "support/LogRecorder.h"
#include "video/CSoftwareImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qen;

namespace {

// The default clip: 25 frames of 32 x 32 at 25 frames a second.
const std::string& defaultClip() {
    // Encoded once, on first use, and shared by the tests; a test that needs damaged bytes works
    // on a copy.
    static const std::string clip = test::makeTheoraClip();
    return clip;
}

// Theora is lossy, so the grey may be off by up to 3 levels.
void expectLumaNear(const GTheoraVideoStream& stream, u32 frame) {
    EXPECT_NEAR(test::centreLuma(stream), test::steppedGrey(frame).y, 3) << "frame " << frame;
}

} // namespace

TEST(TheoraVideoStream, OpensAClipAndReportsItsFrame) {
    GTheoraVideoStream stream;
    EXPECT_TRUE(stream.hasEnded()) << "ended before a successful open";
    ASSERT_TRUE(test::openClip(stream, defaultClip()));
    EXPECT_TRUE(stream.isReady());
    EXPECT_FALSE(stream.hasEnded());
    EXPECT_EQ(stream.getFrameSize(), core::size2du(32, 32));
    EXPECT_FLOAT_EQ(stream.getFramesPerSecond(), 25.f);
    // Opening reads the headers only as far as the caller can tell: the index stays at -1 until
    // the first advance.
    EXPECT_EQ(stream.getFrameIndex(), -1);

    // The same stream is opened again without a close in between. Sizes round up to whole blocks:
    // 40 becomes 3 x 16 = 48 and 20 becomes 2 x 16 = 32.
    test::SClipSpec padded;
    padded.width = 40;
    padded.height = 20;
    padded.frames = 2;
    ASSERT_TRUE(test::openClip(stream, test::makeTheoraClip(padded)));
    EXPECT_EQ(stream.getFrameSize(), core::size2du(48, 32)) << "the encoded frame, in whole 16 x 16 blocks";
}

TEST(TheoraVideoStream, FortyMillisecondStepsDecodeOneFrameEach) {
    GTheoraVideoStream stream;
    ASSERT_TRUE(test::openClip(stream, defaultClip()));
    for (u32 step = 1; step <= 10; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(stream.advance(40));
        EXPECT_EQ(stream.getDecodedFrameCount(), step);
        // The frame time is the moment a frame stops being shown, not when it starts: the first
        // frame reports 40 ms.
        EXPECT_FLOAT_EQ(stream.getFrameTime(), 40.f * static_cast<f32>(step));
        expectLumaNear(stream, step - 1);
    }
}

TEST(TheoraVideoStream, TenMillisecondStepsDecodeOnlyWhenTheWantedFrameChanges) {
    GTheoraVideoStream stream;
    ASSERT_TRUE(test::openClip(stream, defaultClip()));
    std::vector<s32> decodedAt;
    for (s32 elapsed = 10; elapsed <= 200; elapsed += 10) {
        if (stream.advance(10))
            decodedAt.push_back(elapsed);
    }
    // A new frame is due only once the elapsed time has passed the end of the shown one. The first
    // is decoded at 10 ms and lasts until 40; at 40 it still holds, and at 50 the next is decoded.
    // The fifth, decoded at 170, lasts until 200, so the last step decodes nothing.
    EXPECT_EQ(decodedAt, (std::vector<s32>{10, 50, 90, 130, 170}));
    EXPECT_EQ(stream.getDecodedFrameCount(), 5u);
}

TEST(TheoraVideoStream, ALateFrameIsDroppedForTheNextOne) {
    GTheoraVideoStream stream;
    ASSERT_TRUE(test::openClip(stream, defaultClip()));
    // 100 ms asks for frame 3; the first frame (shown until 40 ms) is late,
    // so one more is decoded, and no more than that.
    EXPECT_TRUE(stream.advance(100));
    EXPECT_EQ(stream.getDecodedFrameCount(), 2u);
    // At 80 ms the picture is still behind the 100 ms asked for; one call skips at most one late
    // frame.
    EXPECT_FLOAT_EQ(stream.getFrameTime(), 80.f);
    expectLumaNear(stream, 1);
}

TEST(TheoraVideoStream, EveryFrameIsShownTheLastOnesIncluded) {
    // Small clips fit in the first reads of the file, so their frames'
    // pages are all buffered by the time the headers are read.
    for (u32 frames : {1u, 3u, 25u, 120u}) {
        SCOPED_TRACE(frames);
        test::SClipSpec spec;
        spec.frames = frames;
        GTheoraVideoStream stream;
        ASSERT_TRUE(test::openClip(stream, test::makeTheoraClip(spec)));
        u32 steps = 0;
        // The extra five steps let the stream notice its end, and the bound keeps the test from
        // hanging if it never does.
        while (!stream.hasEnded() && steps < frames + 5) {
            stream.advance(40);
            ++steps;
            if (!stream.hasEnded() && steps <= frames)
                expectLumaNear(stream, steps - 1);
        }
        EXPECT_EQ(stream.getDecodedFrameCount(), frames);
        EXPECT_TRUE(stream.hasEnded());
        // The last picture stays available after the end.
        expectLumaNear(stream, frames - 1);
        EXPECT_FALSE(stream.advance(40)) << "an ended stream decodes nothing";
    }
}

TEST(TheoraVideoStream, FindsTheTheoraStreamBesideASoundStream) {
    // The order decides which stream's first page comes first in the file, so the search must pass
    // over a sound stream as well as stop at a video one.
    for (bool soundFirst : {true, false}) {
        SCOPED_TRACE(soundFirst);
        test::SClipSpec spec;
        spec.withSound = true;
        spec.soundFirst = soundFirst;
        GTheoraVideoStream stream;
        ASSERT_TRUE(test::openClip(stream, test::makeTheoraClip(spec)));
        EXPECT_EQ(stream.getFrameSize(), core::size2du(32, 32));
        while (!stream.hasEnded())
            stream.advance(40);
        EXPECT_EQ(stream.getDecodedFrameCount(), spec.frames);
    }
}

TEST(TheoraVideoStream, FilesWithoutAPlayableStreamFailCleanly) {
    const std::string clip = defaultClip();
    const std::vector<std::string> pages = test::splitOggPages(clip);
    struct SCase {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    std::string brokenSetup;
    // Only the second page is altered. The first still announces a Theora stream, so the failure
    // comes later, while the remaining headers are being read.
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string page = pages[i];
        if (i == 1)
            page[page.size() / 2] ^= 0x55; // its checksum no longer holds
        brokenSetup += page;
    }
    // A computed pattern instead of random bytes gives the same input on every run.
    std::string noise(5000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919u) >> 3);
    const SCase cases[] = {
        {"sound only", test::makeOgg(1, 22050, 4000), "holds no Theora stream"},
        {"empty", std::string(), "holds no Theora stream"},
        {"noise", noise, "holds no Theora stream"},
        {"cut in the headers", clip.substr(0, pages[0].size() + 100), "End of file while searching for codec headers."},
        // The page after the broken one leaves a gap in the stream.
        {"a broken header page", brokenSetup, "corrupt stream?"},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        // A fresh recorder for each row, made before the stream, so that exactly one matching
        // error can be demanded.
        test::LogRecorder log;
        GTheoraVideoStream stream;
        EXPECT_FALSE(test::openClip(stream, row.bytes));
        EXPECT_FALSE(stream.isReady());
        EXPECT_TRUE(stream.hasEnded());
        EXPECT_FALSE(stream.advance(40));
        EXPECT_EQ(log.count(ELL_ERROR, row.logged), 1u) << log.all();
    }
}

TEST(TheoraVideoStream, HeadersTheEngineCannotShowAreRefused) {
    // Identification header: frame width and height in macroblocks at bytes
    // 10 to 13, the frame rate at 22 to 29, the pixel format in bits 3-4 of
    // byte 41.
    struct SCase {
        const char* what;
        std::function<void(u8*, long)> edit;
        const char* logged;
    };
    // Sizes are in 16-pixel macroblocks. 0xFFFF of them make 1048560 pixels, just under 2^20;
    // 0x0101 is 257, and 257 x 16 = 4112 is the first width above the limit of 4096. The format
    // edit clears bits 3-4 and sets them to 1, the reserved value. Zeroing four bytes from 22
    // makes the numerator of the frame rate 0.
    const SCase cases[] = {
        {"2^20 a side",
         [](u8* body, long) { body[10] = body[11] = body[12] = body[13] = 0xFF; },
         "outside 1 to 4096 a side"},
        {"4112 wide", [](u8* body, long) { body[10] = 0x01, body[11] = 0x01; }, "outside 1 to 4096 a side"},
        {"the reserved pixel format",
         [](u8* body, long) { body[41] = static_cast<u8>((body[41] & ~0x18) | 0x08); },
         "Theora video"},
        {"no frame rate", [](u8* body, long) { std::memset(body + 22, 0, 4); }, "Theora video"},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        test::LogRecorder log;
        GTheoraVideoStream stream;
        EXPECT_FALSE(test::openClip(stream, test::withFirstPageBody(defaultClip(), row.edit)));
        EXPECT_FALSE(stream.isReady());
        EXPECT_EQ(log.count(ELL_ERROR, row.logged), 1u) << log.all();
    }
}

TEST(TheoraVideoStream, BrokenDataPagesEndOrSkipWithoutACrash) {
    // Busy frames, so that the clip takes many pages.
    test::SClipSpec spec;
    spec.width = 128;
    spec.height = 96;
    // The value mixes position and frame number and keeps the top 8 bits of the product, so
    // neighbouring pixels differ widely and compress badly.
    spec.painter = [](u32 frame, th_ycbcr_buffer& planes) {
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < planes[p].height; ++y)
                for (int x = 0; x < planes[p].width; ++x)
                    planes[p].data[y * planes[p].stride + x] =
                        static_cast<u8>((x * 37 + y * 91 + frame * 53) * 2654435761u >> 24);
    };
    const std::string clip = test::makeTheoraClip(spec);
    const std::vector<std::string> pages = test::splitOggPages(clip);
    // Two header pages and at least two data pages are needed for the damage below to mean
    // anything.
    ASSERT_GT(pages.size(), 3u);
    std::string headersOnly;
    for (size_t i = 0; i < 2; ++i)
        headersOnly += pages[i];
    // Damaged packet data in whole pages (checksums set right), so that the
    // decoder itself meets it.
    std::string scrambled = headersOnly;
    // Starting at page 2 keeps the headers intact, so that opening succeeds and the damage is met
    // while advancing. The edit changes every byte: x * 31 + 7 equals x modulo 256 only if 30x + 7
    // is a multiple of 256, and that sum is odd.
    for (size_t i = 2; i < pages.size(); ++i) {
        scrambled += test::withPageBody(pages[i], [](u8* body, long size) {
            for (long at = 0; at < size; ++at)
                body[at] = static_cast<u8>(body[at] * 31 + 7);
        });
    }
    for (const std::string& bytes : {headersOnly, scrambled, clip.substr(0, clip.size() - 30)}) {
        GTheoraVideoStream stream;
        ASSERT_TRUE(test::openClip(stream, bytes));
        // Forty steps cover 1600 ms, well past the 1000 ms of a 25-frame clip, so even a damaged
        // stream has to end within them.
        for (int step = 0; step < 40 && !stream.hasEnded(); ++step)
            stream.advance(40);
        EXPECT_TRUE(stream.hasEnded());
        // Damage may lose frames but must not add any to the 25 encoded.
        EXPECT_LE(stream.getDecodedFrameCount(), 25u);
    }
}

TEST(TheoraVideoStream, RewindPlaysFromTheStartAndCloseStopsEverything) {
    GTheoraVideoStream stream;
    ASSERT_TRUE(test::openClip(stream, defaultClip()));
    while (!stream.hasEnded())
        stream.advance(40);
    // Rewinding works on a stream that has already ended and sets its clock back to 0, so the next
    // 40 ms show the first frame again.
    ASSERT_TRUE(stream.rewind());
    EXPECT_FALSE(stream.hasEnded());
    EXPECT_EQ(stream.getElapsed(), 0);
    EXPECT_TRUE(stream.advance(40));
    expectLumaNear(stream, 0);

    core::refptr<CSoftwareImage> image(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {32, 32}));
    // A marker colour in an image of the clip's own size: if a frame were still copied after
    // close, the pixel would change.
    image->fill(core::color(0xFF123456u));
    EXPECT_FALSE(stream.close());
    EXPECT_FALSE(stream.isReady());
    EXPECT_FALSE(stream.advance(40));
    stream.copyFrameToImage(image.get());
    EXPECT_EQ(image->getPixel(5, 5).value, 0xFF123456u) << "nothing to copy after close";
    // After close the stream has to be opened again before it can play.
    EXPECT_FALSE(stream.rewind()) << "close let the file go";
}

TEST(TheoraVideoStream, OpensPathsThroughTheDeviceFileSystem) {
    // The device registers its logger when it is made: make it first.
    ASSERT_NE(getDevice(), nullptr);
    test::LogRecorder log;
    GTheoraVideoStream stream;
    // A missing file fails with a single error that names the path.
    EXPECT_FALSE(stream.open(core::stringc("/nonexistent/clip.ogv")));
    EXPECT_EQ(log.count(ELL_ERROR, "/nonexistent/clip.ogv"), 1u) << log.all();

    const std::string path = test::writeScratchFile("theora_stream.ogv", defaultClip());
    ASSERT_FALSE(path.empty());
    // The stream whose open has just failed can be used again for a file that exists.
    EXPECT_TRUE(stream.open(core::stringc(path.c_str())));
    EXPECT_TRUE(stream.advance(40));
    std::remove(path.c_str());
}
