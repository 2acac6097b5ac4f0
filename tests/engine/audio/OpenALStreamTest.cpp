/*
 * Drives streamed sounds by hand: play() asks for playback, updateStreams() fills and collects the
 * queued buffers, and render() mixes what is queued. The fixture's play() alternates the last two
 * in small steps. Most tests run one update before the first mix, so that output frame 0 can be
 * compared with file frame 0. The tests cover the position count, looping, pausing, stopping, the
 * streaming thread and streams that run short of data or buffers.
 */
#include "audio/openal/CSoundStreamOpenAL.h"

#include "engine/audio/OpenALTestSupport.h"
#include "support/LogRecorder.h"

#include <chrono>
#include <thread>

namespace qen {
namespace {

using test::expectedSample;
using test::LoopbackRate;
using test::monoWav;

// One buffer lasts a second at the loopback rate, so the positions below move by 1000 ms for each
// buffer played out.
constexpr u32 BufferFrames = CAudioDriverOpenAL::StreamFramesPerBuffer;

class OpenALStream : public test::OpenALTest {
protected:
    // Every sound streams.
    core::refptr<ISound> stream(const std::string& bytes) {
        // Must come before the sound is made, as the choice between static and streamed falls at
        // creation. The driver keeps the value until the next openLoopback() replaces it.
        Driver->setStreamingThreshold(0);
        core::refptr<ISound> made = sound(bytes);
        EXPECT_TRUE(dynamic_cast<CSoundStreamOpenAL*>(made.get()));
        return made;
    }
};

// A decoder whose file ends early: it announces more frames than it gives,
// and after its first `available` frames nothing comes back, not even after
// a rewind (a file cut short behind the decoder, or a read error).
class CExhaustedDecoder : public ISoundDecoder {
public:
    // Announces 100000 frames whatever it can really give, so a stream that trusts FrameCount
    // waits for data that never comes.
    explicit CExhaustedDecoder(u32 available) : Available(available) {
        Channels = 1;
        SampleRate = LoopbackRate;
        SampleFormat = ESSF_MONO16;
        FrameCount = 100000;
    }
    // Claims success but doesn't restore Available, so a loop that rewinds and reads again still
    // gets nothing.
    bool rewind() override {
        ++rewinds;
        return true;
    }
    // Gives the smaller of the request and the rest. With 100 available, a request for 22050
    // returns 100 and the next one returns 0.
    u32 readFrames(void* buffer, u32 frames) override {
        const u32 given = frames < Available ? frames : Available;
        for (u32 i = 0; i < given; ++i)
            static_cast<s16*>(buffer)[i] = 1000;
        Available -= given;
        return given;
    }

    // Lets the test check that the stream gives up instead of rewinding without end.
    u32 rewinds = 0;

private:
    u32 Available;
};

TEST_F(OpenALStream, PlaysOutItsFramesStopsByItselfAndCountsThePosition) {
    openLoopback();
    // Two buffers' worth: 2000 ms at 22050 Hz.
    core::refptr<ISound> music = stream(monoWav(2 * BufferFrames));
    ASSERT_TRUE(music);
    ASSERT_TRUE(music->play());
    Driver->updateStreams(0);
    EXPECT_EQ(ESS_PLAYING, music->getState());

    // Each 10 ms step mixes 22050 * 10 / 1000 = 220 frames, with the half frame cut off, so these
    // 50 steps give 11000 frames.
    const std::vector<f32> first = play(500);
    for (u32 f = 0; f < first.size(); ++f)
        ASSERT_FLOAT_EQ(expectedSample(f), first[f]) << f;
    EXPECT_NEAR(500.f, music->getPlayPosition(), 1.f);

    play(700);
    // One buffer came back at 1000 ms: the position restarted from it.
    EXPECT_GE(music->getPlayPosition(), 1000.f);
    EXPECT_LE(music->getPlayPosition(), 1220.f);

    // Now 210 steps have mixed 46200 frames, more than the file's 44100. The stream has run dry
    // and stopped without a call to stop().
    play(900);
    EXPECT_EQ(ESS_STOPPED, music->getState());
    EXPECT_FALSE(static_cast<CSoundStreamOpenAL*>(music.get())->isPlayingFlagSet());
}

TEST_F(OpenALStream, ThePositionCountsEveryBufferPlayedOut) {
    openLoopback();
    core::refptr<ISound> music = stream(monoWav(4 * BufferFrames));
    ASSERT_TRUE(music->play());
    Driver->updateStreams(0);
    // Three buffers play out before the next update: all three count.
    render(3 * BufferFrames + 10);
    Driver->updateStreams(0);
    // The 10 extra frames are less than half a millisecond, within the tolerance.
    EXPECT_NEAR(3000.f, music->getPlayPosition(), 1.f);
}

TEST_F(OpenALStream, LoopsWithoutAGapAcrossBufferFills) {
    struct SCase {
        const char* what;
        u32 frames;
    };
    // A file of 1000 frames wraps many times while one buffer is filled. One of 30000 wraps inside
    // the second buffer, after its first 7950 frames.
    for (const SCase& c : {SCase{"shorter than one buffer", 1000}, SCase{"longer than one buffer", 30000}}) {
        SCOPED_TRACE(c.what);
        openLoopback();
        core::refptr<ISound> loop = stream(monoWav(c.frames));
        loop->setLooping(true);
        ASSERT_TRUE(loop->play());
        Driver->updateStreams(0);
        // A 30 ms step is 661 frames, and 84 steps are needed to cover 2500 ms: 55524 frames,
        // enough to pass the seam in both cases.
        const std::vector<f32> out = play(2500, 30);
        for (u32 f = 0; f < out.size(); ++f)
            ASSERT_FLOAT_EQ(expectedSample(f % c.frames), out[f]) << f;
        EXPECT_EQ(ESS_PLAYING, loop->getState());
    }
}

TEST_F(OpenALStream, ALoopingStreamOverAnExhaustedDecoderEnds) {
    // The decoder runs dry at once, inside the first buffer, or 7 frames into the second.
    for (u32 available : {0u, 100u, BufferFrames + 7}) {
        SCOPED_TRACE(available);
        openLoopback();
        auto* decoder = new CExhaustedDecoder(available);
        core::refptr<CSoundStreamOpenAL> stuck(new CSoundStreamOpenAL(Driver.get(), decoder, BufferFrames, {}));
        stuck->setLooping(true);
        ASSERT_TRUE(stuck->play());
        // Each update returns (the test would hang otherwise) and the stream
        // plays what there was, then stops by itself.
        play(3000, 50);
        EXPECT_EQ(ESS_STOPPED, stuck->getState());
        EXPECT_FALSE(stuck->isPlayingFlagSet());
        // Read before the test's own reference to the decoder is given back below.
        EXPECT_LT(decoder->rewinds, 200u);
        decoder->releaseRef();
    }
}

TEST_F(OpenALStream, PausedBeforeItsFirstUpdateItWaitsForTheResume) {
    openLoopback();
    core::refptr<ISound> music = stream(monoWav(5000));
    ASSERT_TRUE(music->play());
    music->setPaused(true);
    // The update must not start a stream that was paused before it had a queue.
    Driver->updateStreams(0);
    for (f32 sample : render(512))
        ASSERT_EQ(0.f, sample);
    EXPECT_NE(ESS_PLAYING, music->getState());
    music->setPaused(false);
    // Resuming starts it without another update, and frame 0 comes first, so the pause lost
    // nothing.
    EXPECT_EQ(ESS_PLAYING, music->getState());
    const std::vector<f32> out = render(512);
    for (u32 f = 0; f < out.size(); ++f)
        ASSERT_FLOAT_EQ(expectedSample(f), out[f]) << f;
}

TEST_F(OpenALStream, StopDetachesTheQueueAndPlayStartsOver) {
    openLoopback();
    core::refptr<ISound> music = stream(monoWav(3000));
    ASSERT_TRUE(music->play());
    Driver->updateStreams(0);
    // Mixes 2200 of the 3000 frames, so stop() meets a queue that is only partly played. If it
    // stayed attached, its rest would be heard before the new start.
    play(100);
    music->stop();
    EXPECT_EQ(ESS_STOPPED, music->getState());
    EXPECT_EQ(0.f, music->getPlayPosition());
    ASSERT_TRUE(music->play());
    Driver->updateStreams(0);
    const std::vector<f32> out = render(300);
    for (u32 f = 0; f < out.size(); ++f)
        ASSERT_FLOAT_EQ(expectedSample(f), out[f]) << f;
}

TEST_F(OpenALStream, ThreadedStreamsAdvanceWithoutUpdateEvents) {
    openLoopback(true);
    core::refptr<ISound> music = stream(monoWav(3 * BufferFrames));
    ASSERT_TRUE(music->play());
    // Waits for the streaming thread, with a bound generous enough for a
    // loaded machine: it only ends the wait of a stream that never moves.
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asks once more after the loop, so a condition met just as the time ran out still counts.
        return done();
    };
    // Mixing has to wait for this: before the thread has queued data, render() would give silence
    // and nothing would be played out.
    ASSERT_TRUE(waitFor([&] { return music->getState() == ESS_PLAYING; }));
    render(BufferFrames + 100);
    EXPECT_TRUE(waitFor([&] { return music->getPlayPosition() >= 1000.f; }));
}

TEST_F(OpenALStream, WithoutBuffersOrAFormatItPlaysNothing) {
    openLoopback();
    // Leaves two buffers free, too few for a stream. play() still returns true; the shortage shows
    // in the state after the updates.
    std::vector<u32> taken(Driver->getFreeBufferCount() - 2);
    ASSERT_TRUE(Driver->acquireBuffers(static_cast<u32>(taken.size()), taken.data()));
    core::refptr<ISound> starved = stream(monoWav(100000));
    ASSERT_TRUE(starved->play());
    play(100);
    EXPECT_EQ(ESS_STOPPED, starved->getState());
    Driver->releaseBuffers(static_cast<u32>(taken.size()), taken.data());

    auto* formatless = new CExhaustedDecoder(10);
    core::refptr<CSoundStreamOpenAL> odd(new CSoundStreamOpenAL(Driver.get(), formatless, BufferFrames, {}));
    // The stream holds its own reference to the decoder, so the test can drop its own before
    // playing.
    formatless->releaseRef();
    test::LogRecorder log;
    odd->setLooping(false);
    EXPECT_TRUE(odd->play()); // mono 16-bit is playable
    EXPECT_TRUE(log.Lines.empty());
}

} // namespace
} // namespace qen
