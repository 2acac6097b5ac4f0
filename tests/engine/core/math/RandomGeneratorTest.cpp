/*
 * Checks CRandomGenerator against known numbers: nextUInt32 against published Mersenne twister
 * outputs and std::mt19937, range and float draws against values worked out from the
 * multiply-with-carry recurrence. The two sequences run side by side in one object, and several
 * tests use one and then look at the other to show that they stay apart. Whether a call consumed a
 * draw can't be seen directly, so the tests make a further draw and compare it with the first or
 * second draw of a fresh generator.
 */
#include "core/math/CRandomGenerator.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using qen::CRandomGenerator;
using qen::f32;
using qen::u32;

namespace {

// Enough draws to cross several regenerations of the twister's block.
constexpr int LongRun = 3 * CRandomGenerator::StateSize + 7;
constexpr u32 FirstDefaultOutput = 3499211612u;

// Second range draw of a fresh generator: shows whether an earlier call drew.
u32 secondFreshRangeDraw() {
    // The span from 0 to 0xFFFFFFFE is the widest that still draws, and it hands back the raw
    // word, so two generators can be compared by their exact position in the sequence.
    CRandomGenerator fresh;
    fresh.randomInRange(0, 0xFFFFFFFEu);
    return fresh.randomInRange(0, 0xFFFFFFFEu);
}

u32 firstFreshRangeDraw() {
    CRandomGenerator fresh;
    return fresh.randomInRange(0, 0xFFFFFFFEu);
}

TEST(RandomGenerator, DefaultSeedGivesThePublishedSequence) {
    CRandomGenerator random;
    const u32 expected[] = {FirstDefaultOutput, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (u32 value : expected)
        EXPECT_EQ(random.nextUInt32(), value);
}

TEST(RandomGenerator, TenThousandthDefaultOutputMatchesThePublishedValue) {
    CRandomGenerator random;
    u32 value = 0;
    for (int i = 0; i < 10000; ++i)
        value = random.nextUInt32();
    EXPECT_EQ(value, 4123659995u);
}

TEST(RandomGenerator, SeedRestartsThePublishedSequenceForThatSeed) {
    CRandomGenerator random;
    // 5489 is the default seed of std::mt19937; 0 and 0xFFFFFFFF are the ends of the seed range.
    for (u32 s : {0u, 1u, 5489u, 19650218u, 0xFFFFFFFFu}) {
        random.nextUInt32(); // history the seed must wipe out
        random.seed(s);
        std::mt19937 reference(s);
        for (int i = 0; i < LongRun; ++i)
            ASSERT_EQ(random.nextUInt32(), reference()) << "seed " << s << " draw " << i;
    }
}

TEST(RandomGenerator, RangeDrawsFollowTheMultiplyWithCarryWords) {
    // Worked out by hand from the recurrence and the initial words.
    CRandomGenerator random;
    // The first raw word is 1455559574 and 100 to 150 holds 51 values: 1455559574 % 51 is 41,
    // which gives 141.
    EXPECT_EQ(random.randomInRange(100, 150), 141u);
    EXPECT_EQ(random.randomInRange(100, 150), 112u);
    EXPECT_EQ(random.randomInRange(100, 150), 136u);
    EXPECT_EQ(firstFreshRangeDraw(), 1455559574u);
    // The raw step is what a range of the whole span but one gives.
    EXPECT_EQ(CRandomGenerator().nextMWC(), 1455559574u);
}

TEST(RandomGenerator, TheTwoGeneratorsDoNotDisturbEachOther) {
    CRandomGenerator random;
    for (int i = 0; i < 10; ++i)
        random.randomInRange(0, 99);
    random.randomFloat(0.0f, 1.0f);
    EXPECT_EQ(random.nextUInt32(), FirstDefaultOutput);

    CRandomGenerator twisted;
    for (int i = 0; i < LongRun; ++i)
        twisted.nextUInt32();
    // Had the twister draws touched the other words, this would no longer be a first draw.
    EXPECT_EQ(twisted.randomInRange(0, 0xFFFFFFFEu), firstFreshRangeDraw());
}

TEST(RandomGenerator, SingleValueRangeReturnsItAndStillDraws) {
    CRandomGenerator random;
    EXPECT_EQ(random.randomInRange(5, 5), 5u);
    // The result 5 can't show a draw, but the next value being the second of the sequence does.
    EXPECT_EQ(random.randomInRange(0, 0xFFFFFFFEu), secondFreshRangeDraw());
}

TEST(RandomGenerator, FullRangeReturnsTheLowerEndWithoutDrawing) {
    CRandomGenerator random;
    // The count of values, b - a + 1, wraps to 0 in 32 bits here, so there is no usable divisor
    // and the lower end is returned.
    EXPECT_EQ(random.randomInRange(0, 0xFFFFFFFFu), 0u);
    // b = a - 1 also spans all 2^32 values.
    EXPECT_EQ(random.randomInRange(7, 6), 7u);
    EXPECT_EQ(random.randomInRange(0, 0xFFFFFFFEu), firstFreshRangeDraw());
}

TEST(RandomGenerator, RangeValuesStayInsideAndReachBothEnds) {
    CRandomGenerator random;
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        const u32 value = random.randomInRange(10, 20);
        ASSERT_GE(value, 10u);
        ASSERT_LE(value, 20u);
        // The starting state is fixed, so the same 1000 values come up in each run and seeing both
        // ends doesn't depend on luck.
        sawLow |= value == 10;
        sawHigh |= value == 20;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

TEST(RandomGenerator, RangeWithLowerEndAboveUpperEndWrapsAround) {
    CRandomGenerator random;
    for (int i = 0; i < 1000; ++i) {
        // The range holds 32 values in unsigned arithmetic: 16 from 0xFFFFFFF0 up to 0xFFFFFFFF,
        // then 16 from 0 to 0x0F.
        const u32 value = random.randomInRange(0xFFFFFFF0u, 0x0Fu);
        ASSERT_TRUE(value >= 0xFFFFFFF0u || value <= 0x0Fu) << value;
    }
}

TEST(RandomGenerator, FloatDrawsFollowTheMultiplyWithCarryWords) {
    CRandomGenerator random;
    // 1455559574 / 2^32 is about 0.3389, and -5 + 10 * 0.3389 gives -1.611.
    EXPECT_FLOAT_EQ(random.randomFloat(-5.0f, 5.0f), -1.611011266708374f);
    EXPECT_FLOAT_EQ(random.randomFloat(-5.0f, 5.0f), -3.4667515754699707f);
    EXPECT_FLOAT_EQ(random.randomFloat(-5.0f, 5.0f), 0.12099075317382812f);
}

TEST(RandomGenerator, FloatValuesStayBetweenTheEndsInEitherOrder) {
    CRandomGenerator random;
    for (int i = 0; i < 1000; ++i) {
        const f32 up = random.randomFloat(1.5f, 4.0f);
        ASSERT_GE(up, 1.5f);
        ASSERT_LE(up, 4.0f);
        const f32 down = random.randomFloat(4.0f, 1.5f);
        ASSERT_GE(down, 1.5f);
        ASSERT_LE(down, 4.0f);
    }
}

TEST(RandomGenerator, EmptyOrNotANumberFloatSpanReturnsTheStartWithoutDrawing) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    CRandomGenerator random;
    EXPECT_EQ(random.randomFloat(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(random.randomFloat(2.0f, nan), 2.0f);
    EXPECT_EQ(random.randomInRange(0, 0xFFFFFFFEu), firstFreshRangeDraw());
}

TEST(RandomGenerator, DrawJustBelowTwoPow32RoundsToTheUpperEnd) {
    // Five draws bring the multiplier-36969 word to a value that, with this
    // seed for the other word, makes the sixth draw 2^32 - 100.
    CRandomGenerator random;
    for (int i = 0; i < 5; ++i)
        random.randomInRange(0, 9);
    random.seed(0x224C64B1u);
    // Just below 2^32, f32 values lie 256 apart, so 2^32 - 100 rounds to 2^32, the fraction
    // becomes 1 and the upper end itself is returned.
    EXPECT_EQ(random.randomFloat(2.0f, 3.0f), 3.0f);
}

TEST(RandomGenerator, SeedResetsOnlyOneMultiplyWithCarryWord) {
    CRandomGenerator fresh;
    CRandomGenerator used;
    used.randomInRange(0, 9);
    fresh.seed(1234);
    used.seed(1234);
    EXPECT_EQ(fresh.nextUInt32(), used.nextUInt32());
    // The earlier draw moved both words on and seed put back only one, so the range sequences
    // still differ.
    EXPECT_NE(fresh.randomInRange(0, 0xFFFFFFFEu), used.randomInRange(0, 0xFFFFFFFEu));

    CRandomGenerator twin;
    twin.randomInRange(0, 9);
    twin.seed(1234);
    CRandomGenerator twinToo;
    twinToo.randomInRange(0, 9);
    twinToo.seed(1234);
    // With the same draws before the same seed, the sequences agree again.
    EXPECT_EQ(twin.randomInRange(0, 0xFFFFFFFEu), twinToo.randomInRange(0, 0xFFFFFFFEu));
}

} // namespace
