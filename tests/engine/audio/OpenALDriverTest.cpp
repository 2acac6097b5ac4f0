/*
 * Plays static sounds through the OpenAL driver and compares the mixed output with the samples of
 * the generated WAV files. Most tests open a loopback driver, which mixes only when render() asks,
 * so no sound advances or ends between two steps of a test. Around that they count the driver's
 * free buffers and sources to see what clones, playing and stopping take and give back. Others
 * cover the order in which sounds and drivers go, since a sound holds a reference to its driver.
 */
#include "audio/openal/CSoundOpenAL.h"
#include "audio/openal/CSoundStreamOpenAL.h"

#include "engine/audio/OpenALTestSupport.h"
#include "support/LogRecorder.h"

#include <chrono>
#include <thread>

namespace qen {
namespace {

using test::monoWav;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class OpenALDriver : public test::OpenALTest {};

TEST_F(OpenALDriver, OpensTheDefaultDeviceWhenThePreferredOneIsMissing) {
    test::LogRecorder log;
    SQENAudioParameters parameters;
    parameters.DriverType = SQENAudioParameters::EDT_OPENAL;
    // Opened apart from the fixture's Driver and not as a loopback, because choosing between named
    // output devices is what is tested here.
    core::refptr<IAudioDriver> driver(createAudioDriverOpenAL(parameters, nullptr, Registry.get()));
    ASSERT_TRUE(driver) << log.all();
    EXPECT_EQ(1u, log.count(ELL_ERROR, "\"Generic Software\"")) << log.all();
    // The failed first choice is the one line logged: falling back to the default device adds no
    // further message.
    EXPECT_EQ(1u, log.Lines.size()) << log.all();
    EXPECT_TRUE(driver->isActive());
    // Position 0 means that the description begins with this text; a missing text would give npos.
    EXPECT_EQ(0u, driver->getDescription().find("OpenAL\r Device: "));
    driver->setActive(false);
    EXPECT_FALSE(driver->isActive());
    driver->setActive(true);
    EXPECT_TRUE(driver->isActive());
}

// The limit is counted in bytes of samples. 131072 frames are 262144 bytes and stay static, while
// one frame more makes 262146 bytes and is streamed. A threshold of 0 streams even a single frame,
// and the largest u32 keeps 400000 bytes static.
TEST_F(OpenALDriver, TheThresholdChoosesBetweenStaticAndStreamedSounds) {
    openLoopback();
    struct SCase {
        u32 threshold;
        u32 frames;
        bool streamed;
    };
    // Mono 16-bit: two bytes a frame.
    const SCase cases[] = {{CAudioDriver::DefaultStreamingThreshold, 131072, false},
                           {CAudioDriver::DefaultStreamingThreshold, 131073, true},
                           {0, 1, true},
                           {0xFFFFFFFFu, 200000, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.frames);
        Driver->setStreamingThreshold(c.threshold);
        core::refptr<ISound> made = sound(monoWav(c.frames));
        ASSERT_TRUE(made);
        EXPECT_EQ(c.streamed, dynamic_cast<CSoundStreamOpenAL*>(made.get()) != nullptr);
        // A streamed sound carries the flag that keeps it out of the content cache.
        EXPECT_EQ(c.streamed, made->hasContentFlag(ECF_NOT_CACHED));
    }
}

TEST_F(OpenALDriver, StaticClonesShareOneBufferUntilTheLastGoes) {
    openLoopback();
    const u32 freeBefore = Driver->getFreeBufferCount();
    core::refptr<ISound> original = sound(monoWav(500));
    ASSERT_TRUE(original);
    original->setVolume(0.25f);
    original->setLooping(true);
    core::refptr<ISound> copy(original->clone());
    ASSERT_TRUE(copy);
    // Original and clone together take one buffer, so cloning doesn't upload the samples again.
    EXPECT_EQ(freeBefore - 1, Driver->getFreeBufferCount());
    EXPECT_EQ(static_cast<CSoundOpenAL*>(original.get())->getBuffer(),
              static_cast<CSoundOpenAL*>(copy.get())->getBuffer());
    EXPECT_FLOAT_EQ(0.25f, copy->getVolume());
    EXPECT_TRUE(copy->isLooping());

    // Dropping the original must not free the shared buffer: the clone still plays from it, and
    // the count returns to its start value only after the clone goes too.
    original = nullptr;
    EXPECT_TRUE(copy->play());
    EXPECT_EQ(ESS_PLAYING, copy->getState());
    copy = nullptr;
    EXPECT_EQ(freeBefore, Driver->getFreeBufferCount());
}

TEST_F(OpenALDriver, SourcesRunOutAtSixtyFourAndComeBackOnStop) {
    openLoopback();
    // Serves only as the model for the clones. It is never played itself and so takes no source.
    core::refptr<ISound> prototype = sound(monoWav(20000));
    ASSERT_TRUE(prototype);
    // Holding the references keeps the sources taken. Nothing is mixed in this test, so none of
    // the sounds can reach its end and give its source back.
    std::vector<core::refptr<ISound>> playing;
    for (u32 i = 0; i < CAudioDriverOpenAL::MaxSources; ++i) {
        playing.emplace_back(prototype->clone());
        ASSERT_TRUE(playing.back()->play()) << i;
    }
    core::refptr<ISound> extra(prototype->clone());
    EXPECT_FALSE(extra->play());
    EXPECT_EQ(ESS_STOPPED, extra->getState());
    // Playing again restarts on the source the sound has.
    EXPECT_TRUE(playing[3]->play());
    // Still zero and not an error above: the replay reused the sound's own source instead of
    // asking for a second one.
    EXPECT_EQ(0u, Driver->getFreeSourceCount());
    playing[0]->stop();
    EXPECT_TRUE(extra->play());
}

TEST_F(OpenALDriver, AStaticSoundWithoutAFreeBufferPlaysSilence) {
    openLoopback();
    // Takes all the free buffers, so that the next static sound finds none. It is still created,
    // with buffer 0, and its play() succeeds.
    std::vector<u32> taken(Driver->getFreeBufferCount());
    ASSERT_TRUE(Driver->acquireBuffers(static_cast<u32>(taken.size()), taken.data()));
    core::refptr<ISound> silent = sound(monoWav(300));
    ASSERT_TRUE(silent);
    EXPECT_EQ(0u, static_cast<CSoundOpenAL*>(silent.get())->getBuffer());
    EXPECT_TRUE(silent->play());
    for (f32 sample : render(256))
        EXPECT_EQ(0.f, sample);
    Driver->releaseBuffers(static_cast<u32>(taken.size()), taken.data());
}

TEST_F(OpenALDriver, StaticSoundsMixAtTheirGain) {
    openLoopback();
    core::refptr<ISound> tone = sound(monoWav(4000));
    ASSERT_TRUE(tone);
    ASSERT_TRUE(tone->play());
    std::vector<f32> out = render(256);
    for (u32 f = 0; f < 256; ++f)
        ASSERT_FLOAT_EQ(test::expectedSample(f), out[f]) << f;
    tone->setVolume(0.5f);
    // The mixer ramps gain changes over a short stretch.
    render(512);
    out = render(256);
    for (u32 f = 0; f < 256; ++f)
        ASSERT_NEAR(0.5f * test::expectedSample(768 + f), out[f], 1e-6f) << f;
}

TEST_F(OpenALDriver, ALoopingStaticSoundWrapsWithoutAGap) {
    openLoopback();
    core::refptr<ISound> loop = sound(monoWav(300));
    ASSERT_TRUE(loop);
    loop->setLooping(true);
    ASSERT_TRUE(loop->play());
    // With 300 frames in the file, 1000 frames cross the seam at 300, 600 and 900; output frame
    // 999 is file frame 99.
    const std::vector<f32> out = render(1000);
    for (u32 f = 0; f < 1000; ++f)
        ASSERT_FLOAT_EQ(test::expectedSample(f % 300), out[f]) << f;
}

TEST_F(OpenALDriver, ASoundOutlivingItsDriverStaysSafe) {
    openLoopback();
    core::refptr<ISound> kept = sound(monoWav(300));
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->play());
    Driver = nullptr;
    // The sound still holds its driver: stopping and dropping it reach live
    // memory.
    kept->stop();
    // This is the last reference, so the sound and then its driver are destroyed here.
    kept = nullptr;
}

TEST_F(OpenALDriver, AnOldDriverGoingLastLeavesTheNewOneCurrent) {
    openLoopback();
    core::refptr<ISound> old = sound(monoWav(300));
    ASSERT_TRUE(old);
    // A driver change: the new driver opens while a sound of the old one is
    // still held, and the old driver goes only with that sound.
    openLoopback();
    core::refptr<ISound> fresh = sound(monoWav(300));
    ASSERT_TRUE(fresh);
    // The old driver closes here, after the new one has opened. OpenAL has one current context for
    // the process, so if the old driver cleared it now, the new sound's calls would have no
    // context to act on.
    old = nullptr;
    ASSERT_TRUE(fresh->play());
    const std::vector<f32> out = render(200);
    for (u32 f = 0; f < out.size(); ++f)
        ASSERT_FLOAT_EQ(test::expectedSample(f), out[f]) << f;
}

TEST_F(OpenALDriver, UnsupportedFormatsAndEmptyFilesGiveNoSound) {
    openLoopback();
    // Bytes that are no sound format give null, and so does a well-formed WAV with no frames.
    EXPECT_FALSE(sound("nothing here"));
    test::SWavSpec empty;
    empty.frames = 0;
    EXPECT_FALSE(sound(test::makeWav(empty)));
}

} // namespace
} // namespace qen
