/*
 * Runs the pixel format search against made-up platforms and checks which wishes it gives up, then
 * how the video parameters become the first request. A search starts from makePixelFormatRequest
 * over parameters(), and choosePixelFormat offers formats to a callback until one is accepted or
 * no choice is left. The format is changed in place, so the expectations read the same object that
 * went in. The platform's answers come from SPlatform alone, so each refusal can be switched on by
 * itself.
 */
#include "device/SOpenGLPixelFormat.h"
#include "device/SQENDeviceParameters.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qen;

namespace {

// What a made-up platform grants: the formats of the search it accepts.
struct SPlatform {
    u32 maxSamples = 16;
    bool multisampling = true;
    bool stencil = true;
    bool doubleBuffer = true;
    bool anything = true;

    bool accepts(const SOpenGLPixelFormat& format) const {
        if (!anything)
            return false;
        // The sample count matters only while sampleBuffers is set, so a format without
        // multisampling passes here even when multisampling is refused.
        if (format.sampleBuffers && (!multisampling || format.samples > maxSamples))
            return false;
        if (format.stencilBits && !stencil)
            return false;
        // Only a wish for double buffering can be refused; a single-buffered format passes on each
        // platform that grants anything.
        return !format.doubleBuffer || doubleBuffer;
    }
};

SQENVideoParameters parameters(u8 antiAlias, bool stencil) {
    SQENVideoParameters video;
    video.Bits = 32;
    video.ZBufferBits = 24;
    video.AntiAlias = antiAlias;
    video.Stencilbuffer = stencil;
    return video;
}

// One row: what the platform grants, what is asked for, and the format left at the end. A null
// logged means the log is not looked at, not that it must be empty.
struct SSearchCase {
    const char* what;
    SPlatform platform;
    u8 antiAlias;
    bool stencil;
    // The format the search ends with.
    bool found;
    u32 samples;
    u32 stencilBits;
    bool doubleBuffer;
    const char* logged;
};

TEST(PixelFormatTest, SearchGivesUpOnlyWhatThePlatformRefuses) {
    SPlatform all;
    SPlatform fewSamples;
    fewSamples.maxSamples = 2;
    SPlatform noMultisampling;
    noMultisampling.multisampling = false;
    SPlatform noStencil;
    noStencil.stencil = false;
    SPlatform singleBuffered;
    singleBuffered.doubleBuffer = false;
    SPlatform nothing;
    nothing.anything = false;
    SPlatform noStencilNoMultisampling = noStencil;
    noStencilNoMultisampling.multisampling = false;

    // The stencil row pins the order of giving up. With 4 samples and a stencil refused, lowering
    // the samples cannot help, so the search has to come back to 4 samples and drop the stencil
    // instead.
    const SSearchCase cases[] = {
        {"everything granted", all, 4, true, true, 4, 1, true, nullptr},
        {"samples lowered to what is there", fewSamples, 8, false, true, 2, 0, true, nullptr},
        {"no multisampling at all", noMultisampling, 4, true, true, 0, 1, true, "No FSAA available."},
        {"stencil dropped, samples kept", noStencil, 4, true, true, 4, 0, true, nullptr},
        {"stencil and multisampling dropped",
         noStencilNoMultisampling,
         4,
         true,
         true,
         0,
         0,
         true,
         "No FSAA available."},
        {"single buffering", singleBuffered, 0, false, true, 0, 0, false, "No doublebuffering available."},
        {"refused throughout: the samples asked for stay", nothing, 4, true, false, 4, 0, false, nullptr},
    };
    for (const SSearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        SOpenGLPixelFormat format = makePixelFormatRequest(parameters(c.antiAlias, c.stencil));
        const bool found =
            choosePixelFormat(format, [&](const SOpenGLPixelFormat& f) { return c.platform.accepts(f); });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(format.samples, c.samples);
        // Two samples are the least that count as multisampling, so the buffer flag must fall to 0
        // together with the samples.
        EXPECT_EQ(format.sampleBuffers, c.samples >= 2 ? 1u : 0u);
        EXPECT_EQ(format.stencilBits, c.stencilBits);
        EXPECT_EQ(format.doubleBuffer, c.doubleBuffer);
        if (c.logged) {
            EXPECT_TRUE(log.contains(ELL_WARNING, c.logged));
        }
    }
}

// The callback records each sample count it is offered. From 4 the search goes 3, 2 and then 0: a
// single sample is not worth a try.
TEST(PixelFormatTest, RefusedSamplesAreLoweredOneByOneThenDropped) {
    SPlatform noMultisampling;
    noMultisampling.multisampling = false;
    std::vector<u32> tried;
    SOpenGLPixelFormat format = makePixelFormatRequest(parameters(4, false));
    EXPECT_TRUE(choosePixelFormat(format, [&](const SOpenGLPixelFormat& f) {
        tried.push_back(f.samples);
        return noMultisampling.accepts(f);
    }));
    EXPECT_EQ(tried, (std::vector<u32>{4, 3, 2, 0}));
}

// Alpha bits depend on the colour depth, 8 at 32 bits and 4 at 16, and are 0 without an alpha
// channel. An AntiAlias of 1 asks for no samples, just as 0 does.
TEST(PixelFormatTest, RequestFollowsTheVideoParameters) {
    struct SCase {
        u32 bits;
        bool alpha;
        u8 antiAlias;
        u32 alphaBits;
        u32 samples;
    } cases[] = {
        {32, true, 0, 8, 0},
        {16, true, 0, 4, 0},
        {32, false, 0, 0, 0},
        {32, false, 1, 0, 0},
        {32, false, 2, 0, 2},
    };
    for (const SCase& c : cases) {
        SQENVideoParameters video = parameters(c.antiAlias, false);
        video.Bits = c.bits;
        video.WithAlphaChannel = c.alpha;
        const SOpenGLPixelFormat format = makePixelFormatRequest(video);
        EXPECT_EQ(format.colorBits, c.bits);
        EXPECT_EQ(format.depthBits, 24u);
        EXPECT_EQ(format.alphaBits, c.alphaBits);
        EXPECT_EQ(format.samples, c.samples);
        EXPECT_EQ(format.sampleBuffers, c.samples ? 1u : 0u);
        EXPECT_TRUE(format.doubleBuffer);
    }
}

} // namespace
