/*
 * Drives volume fades by hand: a test starts them with fade, passes time with advance, and reads
 * the group volumes back from the sound manager. The fades object keeps only running fades, so its
 * list shows which have ended or been replaced.
 */
#include "game/app/GVolumeFades.h"

#include "audio/CSoundManager.h"
#include "core/refptr.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

// A sound manager without a driver: the group volumes are plain numbers.
class VolumeFadesTest : public ::testing::Test {
protected:
    // Starts the four groups at full volume, the start value the expected numbers are worked from.
    void SetUp() override {
        for (s32 group = 0; group < 4; ++group)
            sounds->setGroupVolume(group, 1.f);
    }

    core::refptr<CSoundManager> sounds{new CSoundManager(nullptr)};
    GVolumeFades fades;
};

// Halfway through, the volume is 1 + (0.4 - 1) * 250 / 500 = 0.7.
TEST_F(VolumeFadesTest, MovesLinearlyAndEndsOnTheTarget) {
    fades.fade(*sounds, 1, 500, 0.4f);
    fades.advance(*sounds, 250);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.7f);
    fades.advance(*sounds, 250);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.4f);
    EXPECT_TRUE(fades.empty());
}

TEST_F(VolumeFadesTest, AFadeToThePresentVolumeStartsNothingAndDropsTheRunningOne) {
    fades.fade(*sounds, 0, 500, 1.f);
    EXPECT_TRUE(fades.empty());
    fades.fade(*sounds, 0, 500, 0.f);
    fades.advance(*sounds, 100);
    // 100 of 500 ms have passed, so this is about 0.8. Fading to it must cancel the running fade,
    // or the next update would lower the volume further.
    const f32 standing = sounds->getGroupVolume(0);
    fades.fade(*sounds, 0, 500, standing);
    EXPECT_TRUE(fades.empty());
    fades.advance(*sounds, 100);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(0), standing);
}

TEST_F(VolumeFadesTest, ASecondFadeRestartsFromThePresentVolume) {
    fades.fade(*sounds, 2, 1000, 0.f);
    fades.advance(*sounds, 500);
    // Replaces the first fade at 0.5 instead of joining it; 50 of 100 ms later the volume is 0.5 +
    // 0.5 / 2 = 0.75.
    fades.fade(*sounds, 2, 100, 1.f);
    ASSERT_EQ(fades.getFades().size(), 1u);
    EXPECT_FLOAT_EQ(fades.getFades()[0].startVolume, 0.5f);
    EXPECT_EQ(fades.getFades()[0].durationMs, 100);
    EXPECT_EQ(fades.getFades()[0].elapsedMs, 0);
    fades.advance(*sounds, 50);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(2), 0.75f);
}

TEST_F(VolumeFadesTest, FadesEndingTogetherAllReachTheirTargets) {
    // A zero duration ends at the first update; the fade moved into its
    // index is advanced in the same update.
    fades.fade(*sounds, 0, 0, 0.1f);
    fades.fade(*sounds, 1, 100, 0.2f);
    fades.fade(*sounds, 2, 100, 0.3f);
    fades.fade(*sounds, 3, 400, 0.f);
    // Ends three of the four fades in one step; group 3 is a quarter through, 1 - 100 / 400 =
    // 0.75.
    fades.advance(*sounds, 100);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(0), 0.1f);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.2f);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(2), 0.3f);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(3), 0.75f);
    ASSERT_EQ(fades.getFades().size(), 1u);
    EXPECT_EQ(fades.getFades()[0].channel, 3);
}

} // namespace
} // namespace qen
