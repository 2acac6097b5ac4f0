/*
 * Builds whole devices in a scratch home folder and checks how the audio driver, the sound
 * manager, the sound processors and the content cache are tied together. The fixture does the
 * audio registrations first, so that they are in place when a test makes its device through
 * create(). The tests then read the device's members, its list of event receivers and the recorded
 * log lines. The last test swaps the driver of a live device and follows one sound of the old
 * driver through the change.
 */
#include "audio/AudioServices.h"
#include "audio/CAudioDriverNull.h"
#include "audio/CContentProcessorSound.h"
#include "audio/CSoundDecoderRegistry.h"
#include "audio/CSoundManager.h"
#include "audio/openal/CAudioDriverOpenAL.h"
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "device/CLogger.h"
#include "device/CQENDevice.h"

#include "engine/audio/AudioFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qen {
namespace {

// A device made with the audio library and its content processors
// registered, in a scratch home.
class DeviceAudio : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real folder name over the six X's, so the path must be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/qen-audio-home-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        Home = folder;
        // Set before a device exists, so that paths derived from HOME fall into the scratch
        // folder. By the XDG convention XDG_DATA_HOME would win over a path under HOME, hence it
        // is cleared.
        setenv("HOME", Home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        registerAudioServices();
        registerAudioContentProcessors();
        // The logger registers itself as the sink when first used: before
        // a test's recorder, so that the recorder sees the device's lines.
        CLogger::getInstance();
    }

    void TearDown() override {
        // Stays null in a test that makes no device. The device goes before the folder it may
        // still be using is deleted.
        if (Device)
            Device->releaseRef();
        std::system(("rm -rf " + Home).c_str());
    }

    void create(s32 audioType) {
        SQENDeviceParameters parameters;
        parameters.Audio.DriverType = audioType;
        Device = CQENDevice::createDevice(parameters);
        ASSERT_TRUE(Device);
    }

    // Gives the priority of the first entry for this receiver, or -1000 when the list has none.
    // The driver change test relies on that value to see that the old driver was taken out.
    s32 priorityOf(IEventHandler* receiver) const {
        for (const SEventReceiverPriopityPair& entry : Device->getReceivers())
            if (entry.receiver == receiver)
                return entry.priority;
        return -1000;
    }

    std::string Home;
    // Holds the reference that createDevice() returns; TearDown() gives it back.
    CQENDevice* Device = nullptr;
};

TEST_F(DeviceAudio, TheDeviceHoldsItsDriverSoundManagerAndSoundProcessors) {
    // The recorder has to exist before create(), because the driver's line is logged while the
    // device is being built.
    test::LogRecorder log;
    create(SQENAudioParameters::EDT_OPENAL);
    auto* driver = dynamic_cast<CAudioDriverOpenAL*>(Device->AudioDriver.get());
    ASSERT_TRUE(driver) << log.all();
    EXPECT_EQ(1u, log.count(ELL_INFORMATION, "Using audio: OpenAL")) << log.all();
    EXPECT_EQ(1, priorityOf(driver));
    ASSERT_TRUE(Device->SoundManager);
    EXPECT_EQ(driver, Device->SoundManager->getAudioDriver());
    EXPECT_EQ(CQENDevice::SoundManagerPriority, priorityOf(Device->SoundManager.get()));
    EXPECT_EQ(Device, Device->SoundManager->getEventTarget());
    IContentProcessorsManager* processors = Device->ContentProcessorsManager;
    ASSERT_TRUE(processors->findProcessor(ECT_SOUND));
    ASSERT_TRUE(processors->findProcessor(ECT_SOUND_PACK));
    EXPECT_EQ(driver, static_cast<CContentProcessorSound*>(processors->findProcessor(ECT_SOUND))->getAudioDriver());
    EXPECT_TRUE(getSoundDecoderRegistry());
}

// Not only the device's own manager: any processors manager made after the
// audio library's registration fills its two sound slots, over its own
// driver.
TEST_F(DeviceAudio, AProcessorsManagerBuiltByHandHoldsTheSoundProcessors) {
    core::refptr<CAudioDriverNull> driver(new CAudioDriverNull(SQENAudioParameters(), nullptr, nullptr));
    core::refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(nullptr, driver.get(), nullptr, nullptr));
    // The cast gives null both for an empty slot and for a processor of another type, so one check
    // covers both.
    auto* sounds = dynamic_cast<CContentProcessorSound*>(processors->findProcessor(ECT_SOUND));
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->getAudioDriver(), driver.get());
    EXPECT_NE(processors->findProcessor(ECT_SOUND_PACK), nullptr);
}

TEST_F(DeviceAudio, AnUnknownDriverTypeFallsBackToTheNullDriver) {
    test::LogRecorder log;
    create(7);
    auto* driver = dynamic_cast<CAudioDriverNull*>(Device->AudioDriver.get());
    ASSERT_TRUE(driver);
    // The stored parameters are rewritten to the type really in use, so a later reader doesn't
    // find the 7 that was asked for.
    EXPECT_EQ(SQENAudioParameters::EDT_NULL, Device->Parameters.Audio.DriverType);
    EXPECT_EQ(1u, log.count(ELL_ERROR, "Unable to create audio driver of unknown type.")) << log.all();
    EXPECT_EQ("Null audio device", std::string(driver->getDescription().c_str()));
    EXPECT_FALSE(driver->isActive());
    EXPECT_EQ(nullptr, driver->loadSound(L"anything.wav", SContentKey()));
}

TEST_F(DeviceAudio, ChangingTheDriverEmptiesTheSoundCacheAndEveryoneFollows) {
    create(SQENAudioParameters::EDT_OPENAL);
    IAudioDriver* first = Device->AudioDriver;
    CContentManager* contents = Device->createContentManager();
    // Makes the content manager a receiver of the device's events, so that the driver change can
    // reach its cache.
    Device->addEventReceiver(contents, 1);
    const std::string home = Home + "/click.wav";
    {
        // A real file, placed in the scratch home so that TearDown() removes it. It is closed
        // before loading because buffered bytes may not reach the disk until then.
        FILE* file = std::fopen(home.c_str(), "wb");
        const std::string bytes = test::makeWav(test::SWavSpec());
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const core::stringw path(home.c_str());
    IContent* sound = contents->getContent(ECT_SOUND, path, false);
    ASSERT_TRUE(sound);
    EXPECT_EQ(1u, contents->getCachedCount());

    // Parameters left at their defaults give the null driver, as the cast further down checks.
    SQENAudioParameters silent;
    ASSERT_TRUE(Device->setAudioParameters(silent));
    IAudioDriver* second = Device->AudioDriver;
    // Comparing the addresses means something because the held sound keeps the first driver alive:
    // a new driver can't be placed at the same address.
    EXPECT_NE(first, second);
    EXPECT_TRUE(dynamic_cast<CAudioDriverNull*>(second));
    EXPECT_EQ(0u, contents->getCachedCount());
    EXPECT_EQ(second, Device->SoundManager->getAudioDriver());
    EXPECT_EQ(1, priorityOf(second));
    EXPECT_EQ(-1000, priorityOf(first));
    // The sound still held here keeps its own driver alive and usable.
    EXPECT_TRUE(static_cast<ISound*>(sound)->play());
    // Gives back the reference that getContent() returned; until here it also kept the old driver
    // in existence.
    sound->releaseRef();
    // The silent driver makes no sounds.
    EXPECT_EQ(nullptr, contents->getContent(ECT_SOUND, path, false));

    // Taken off the list before its reference is dropped, so the device isn't left with a pointer
    // to a manager that is gone.
    Device->removeEventReceiver(contents);
    contents->releaseRef();
}

} // namespace
} // namespace qen
