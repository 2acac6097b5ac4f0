/*
 * Checks what an emitter does to the particle array bound to it: how many particles a span of time
 * brings, what each one starts with, and how emitters are stored, cloned and made. The birth cases
 * bind an emitter to an array through SBoundEmitter, set its ranges, call emit with milliseconds
 * and look at the array. The fixture seeds the generator the emitters draw from, and the
 * draw-order cases copy it before emit and replay the same draws into SExpectedBirth. The XML
 * cases compare the text written by an emitter with the text written by its reloaded twin.
 */
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/threads/CScheduler.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "engine/nodes/ContentNodesTestSupport.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/ContentNodeServices.h"
#include "nodes/PointEmitter.h"
#include "nodes/RectangleEmitter.h"
#include "support/LogRecorder.h"
#include "video/VideoServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::stringc;
using core::stringw;
using core::vector2df;
using proptest::XmlInput;
using proptest::XmlOutput;
using test::SBoundEmitter;

// Stands for an undefined rate, lifetime or grow time. Every ordered comparison with it is false,
// so a test for "above zero" rejects it, while a test for "zero or less" would let it through.
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

class ParticleEmitterTest : public ::testing::Test {
protected:
    // A failed ASSERT here is fatal, so googletest skips the test body and no case runs without
    // the services.
    void SetUp() override {
        ASSERT_TRUE(registerContentNodeServices());
        // The same seed before each test makes the draws repeatable, whatever an earlier test took
        // from the generator.
        random = &test::seededRandom(1234);
    }

    // Borrowed, not owned. It points at the very generator the emitters draw from, which is why a
    // copy taken before emit can predict the births.
    CRandomGenerator* random = nullptr;
};

TEST_F(ParticleEmitterTest, DefaultsEmitTenPerSecondAndCarryWhatIsLeft) {
    SBoundEmitter<PointEmitter> bound;
    bound.emitter->EmissionPoint = vector2df(5.f, 7.f);
    // Ten per second is one particle per 100 ms, so 350 ms give three births and leave 50 ms over.
    EXPECT_TRUE(bound.emitter->emit(350));
    ASSERT_EQ(bound.particles.size(), 3u);
    for (const SParticle& p : bound.particles) {
        EXPECT_EQ(p.x, 5.f);
        EXPECT_EQ(p.y, 7.f);
        EXPECT_EQ(p.age, 0u);
        // The lifetime is drawn anew for each particle, so the default range of 2000 to 3000 ms
        // can be checked by its bounds but not by one value.
        EXPECT_GE(p.lifetime, 2000u);
        EXPECT_LE(p.lifetime, 3000u);
        EXPECT_EQ(p.scale, 1.f);
    }
    // 50 ms were carried: another 50 make the fourth particle due.
    EXPECT_TRUE(bound.emitter->emit(49));
    // 50 ms carried and 49 added make 99, one short of the 100 a birth needs; the next single
    // millisecond completes it.
    EXPECT_EQ(bound.particles.size(), 3u);
    EXPECT_TRUE(bound.emitter->emit(1));
    EXPECT_EQ(bound.particles.size(), 4u);
}

// Covers zero, negative, unequal negative and undefined rates. At -10 per second a tick of 1000 ms
// would work out to minus ten particles, so a count that is not held at zero would take particles
// away.
TEST_F(ParticleEmitterTest, RatesThatAreNotAboveZeroEmitNothingAndNeverShrinkTheArray) {
    const vector2df rates[] = {{0.f, 0.f}, {-10.f, -10.f}, {-20.f, -5.f}, {kNaN, kNaN}};
    for (const vector2df& rate : rates) {
        SBoundEmitter<PointEmitter> bound;
        // Two particles are in the array from the start, so a negative count would show up as a
        // size below two and a birth as one above.
        bound.particles.set_used(2);
        bound.emitter->setPPSRange(rate);
        for (int tick = 0; tick < 5; ++tick)
            EXPECT_TRUE(bound.emitter->emit(1000));
        EXPECT_EQ(bound.particles.size(), 2u) << rate.x;
    }
}

TEST_F(ParticleEmitterTest, AFullArrayTakesWhatFitsAndTheRestIsNotBorn) {
    // Five is the capacity of the bound array, and the rest of the test runs against that limit.
    SBoundEmitter<RectangleEmitter> bound(5);
    bound.emitter->setPPSRange(vector2df(1000.f, 1000.f));
    // At 1000 per second one particle is due each millisecond, so three milliseconds fill three of
    // the five slots.
    EXPECT_TRUE(bound.emitter->emit(3));
    EXPECT_EQ(bound.particles.size(), 3u);
    // A hundred are due here but two slots are free: two are born and the other 98 are dropped.
    EXPECT_TRUE(bound.emitter->emit(100));
    EXPECT_EQ(bound.particles.size(), 5u);
    EXPECT_EQ(bound.particles.allocatedSize(), 5u) << "the array never grows";
    // The surplus was consumed: freeing room does not release a backlog.
    bound.particles.set_used(0);
    // Had the 98 been kept as owed time, this call would fill all five slots. Two milliseconds
    // give just the two that are due now.
    EXPECT_TRUE(bound.emitter->emit(2));
    EXPECT_EQ(bound.particles.size(), 2u);

    // A rate far beyond any count fills the array and nothing more.
    bound.emitter->setPPSRange(vector2df(1e30f, 1e30f));
    // 30 ms at this rate come to about 3e28 particles, far outside the range of u32. Converting
    // such a float to an integer is undefined in C++, so the free room has to limit the count
    // before it is converted.
    EXPECT_TRUE(bound.emitter->emit(30));
    EXPECT_EQ(bound.particles.size(), 5u);
}

// A clone starts with no particle array. Its emit then answers false, and the scheduler lets go of
// whatever answers false.
TEST_F(ParticleEmitterTest, AnUnboundEmitterDropsOutOfItsScheduler) {
    refptr<PointEmitter> cached(new PointEmitter());
    refptr<IContent> content(cached->clone());
    // static_cast checks nothing at run time, so this relies on clone() giving back the same kind
    // of emitter it was called on.
    auto* clone = static_cast<PointEmitter*>(static_cast<BaseEmitter*>(content.get()));
    EXPECT_EQ(clone->Particles, nullptr);
    EXPECT_FALSE(clone->emit(100));

    refptr<CScheduler> scheduler(new CScheduler());
    EXPECT_TRUE(clone->setScheduler(scheduler.get()));
    EXPECT_EQ(clone->getScheduler(), scheduler.get());
    // The attached clone still has no array, so its tick fails and this one update is enough to
    // detach it.
    scheduler->update(100);
    EXPECT_EQ(clone->getScheduler(), nullptr);

    // The update above has already detached the clone; it is attached again so that stop() has
    // something to undo.
    clone->setScheduler(scheduler.get());
    clone->stop();
    EXPECT_EQ(clone->getScheduler(), nullptr);
    clone->stop(); // not attached: nothing
}

// The draws of one particle, replayed on a copy of the generator in the
// documented order.
struct SExpectedBirth {
    // Position and velocity hold the values after the emitter's offset and rotation, not the raw
    // draws, so that expectBirth can compare them with the particle directly.
    f32 x, y, velocityX, velocityY, accelerationX, accelerationY, angle, angularVelocity, birthScale, growTime;
    u32 lifetime;
};

// Repeats the turn the emitter gives a velocity: the angle is rounded to a whole degree first,
// then cosine and sine are looked up for that degree. Both coordinates are changed in place.
void turnByWholeDegrees(f32& x, f32& y, f32 degreesValue) {
    // floor(v + 0.5) rounds to the nearest degree, so 89.6 becomes 90 and 10.4 becomes 10.
    // Truncating alone would turn 89.6 into 89.
    const u32 k = degrees::wrapTruncated(std::floor(degreesValue + 0.5f));
    const f32 c = degrees::cosine(k), s = degrees::sine(k);
    // The new x waits in a local because the line for y still needs the old x.
    const f32 turned = x * c - y * s;
    y = y * c + x * s;
    x = turned;
}

// The order of these statements is what the callers test. Each draw moves the generator on, so
// swapping two lines, or adding a draw, shifts every value after it. The caller must already have
// drawn the birth position.
void replayMotion(CRandomGenerator& replay, const MotionEmitter& e, SExpectedBirth& out) {
    // The cast drops the fraction, so a draw of 1234.9 gives 1234. With the ranges of
    // setDrawnRanges the result is at least 1000, so the lower limit of 1 ms plays no part in the
    // replay.
    out.lifetime = static_cast<u32>(replay.randomFloat(e.getLifeTimeRange().x, e.getLifeTimeRange().y));
    out.velocityX = replay.randomFloat(e.VelocityXRange.x, e.VelocityXRange.y);
    out.velocityY = replay.randomFloat(e.VelocityYRange.x, e.VelocityYRange.y);
    // The angle is drawn as an argument, and so before the function body runs but after both
    // velocity draws above. One draw per call also keeps the order defined, since C++ leaves the
    // order between arguments open.
    turnByWholeDegrees(out.velocityX,
                       out.velocityY,
                       replay.randomFloat(e.VelocityRotationAngleRange.x, e.VelocityRotationAngleRange.y));
    out.accelerationX = replay.randomFloat(e.AccelerationXRange.x, e.AccelerationXRange.y);
    out.accelerationY = replay.randomFloat(e.AccelerationYRange.x, e.AccelerationYRange.y);
    out.angle = replay.randomFloat(e.AngleRange.x, e.AngleRange.y);
    out.angularVelocity = replay.randomFloat(e.AngVelocityRange.x, e.AngVelocityRange.y);
    // The birth scale varies around ScaleRange.x: 2 with a variation of 0.5 gives 1.5 to 2.5.
    // ScaleRange.y is not drawn; it is the scale at the end of life and enters through the scale
    // rate.
    out.birthScale = replay.randomFloat(e.ScaleRange.x - e.ScaleVariation, e.ScaleRange.x + e.ScaleVariation);
    out.growTime = replay.randomFloat(e.StartScaleTimeRange.x, e.StartScaleTimeRange.y);
}

// Gives the motion ranges two different ends, so each of them costs one draw and a draw left out
// or out of order is noticed.
void setDrawnRanges(MotionEmitter& e) {
    // Equal ends, so choosing the rate takes no draw and the first number from the generator goes
    // to the birth place. The rate itself gives one particle per millisecond.
    e.setPPSRange(vector2df(1000.f, 1000.f));
    e.setLifeTimeRange(vector2df(1000.f, 2000.f));
    e.VelocityXRange = vector2df(-5.f, 5.f);
    e.VelocityYRange = vector2df(1.f, 2.f);
    e.VelocityRotationAngleRange = vector2df(10.f, 50.f);
    e.AccelerationXRange = vector2df(0.f, 1.f);
    e.AccelerationYRange = vector2df(2.f, 3.f);
    e.AngleRange = vector2df(0.f, 90.f);
    e.AngVelocityRange = vector2df(-1.f, 1.f);
    e.ScaleRange = vector2df(2.f, 4.f);
    e.ScaleVariation = 0.5f;
    // The longest grow time, 200 ms, stays below the shortest lifetime, 1000 ms. Every particle
    // therefore keeps its growth phase, and expectBirth can compare growTimeTotal with the raw
    // draw.
    e.StartScaleTimeRange = vector2df(100.f, 200.f);
    // A point away from the origin, with different x and y, exposes an offset that is left out or
    // applied to the wrong axis.
    e.EmissionPoint = vector2df(5.f, 7.f);
}

// Expects an emitter set up by setDrawnRanges, because the final scale is written into the last
// check as a constant.
void expectBirth(const SParticle& p, const SExpectedBirth& e) {
    EXPECT_FLOAT_EQ(p.x, e.x);
    EXPECT_FLOAT_EQ(p.y, e.y);
    EXPECT_EQ(p.lifetime, e.lifetime);
    EXPECT_FLOAT_EQ(p.velocityX, e.velocityX);
    EXPECT_FLOAT_EQ(p.velocityY, e.velocityY);
    EXPECT_FLOAT_EQ(p.accelerationX, e.accelerationX);
    EXPECT_FLOAT_EQ(p.accelerationY, e.accelerationY);
    EXPECT_FLOAT_EQ(p.angle, e.angle);
    EXPECT_FLOAT_EQ(p.angularVelocity, e.angularVelocity);
    // None of the ranges feeds an angular acceleration, so it starts at zero.
    EXPECT_EQ(p.angularAcceleration, 0.f);
    EXPECT_FLOAT_EQ(p.birthScale, e.birthScale);
    EXPECT_FLOAT_EQ(p.growTimeTotal, e.growTime);
    // The rate is per second and covers the life that remains after growing. A birth scale of 2, a
    // lifetime of 1100 ms and a grow time of 100 ms give (4 - 2) / 1 s = 2.
    EXPECT_FLOAT_EQ(p.scaleRate, (4.f - e.birthScale) / ((e.lifetime - e.growTime) * 0.001f));
}

TEST_F(ParticleEmitterTest, APointEmitterDrawsInTheDocumentedOrder) {
    SBoundEmitter<PointEmitter> bound;
    setDrawnRanges(*bound.emitter);
    bound.emitter->RadiusRange = vector2df(10.f, 10.f);
    // Copied by value before emit, so the replay begins at the state the emitter starts from and
    // its draws leave the shared generator alone.
    CRandomGenerator replay(*random);
    ASSERT_TRUE(bound.emitter->emit(1));
    ASSERT_EQ(bound.particles.size(), 1u);

    SExpectedBirth expected{};
    // An equal range draws nothing; the direction is a whole degree.
    const u32 k = replay.nextMWC() % 360;
    // The offset is the radius of 10 in direction k, added to the emission point (5, 7): k = 90
    // lands at about (5, 17).
    expected.x = 5.f + degrees::cosine(k) * 10.f;
    expected.y = 7.f + degrees::sine(k) * 10.f;
    replayMotion(replay, *bound.emitter, expected);
    expectBirth(bound.particles[0], expected);
    // Equal next numbers show that both generators stand at the same place, which catches an extra
    // draw whose value went unused.
    EXPECT_EQ(random->nextMWC(), replay.nextMWC()) << "no draw more, no draw less";
}

// The particles are born in a ring between an inner and an outer rectangle. The first draw picks
// one of four bands, then x and y are drawn inside that band.
TEST_F(ParticleEmitterTest, ARectangleEmitterDrawsInTheDocumentedOrder) {
    SBoundEmitter<RectangleEmitter> bound;
    setDrawnRanges(*bound.emitter);
    bound.emitter->XRange = vector2df(20.f, 30.f);
    bound.emitter->YRange = vector2df(10.f, 15.f);
    CRandomGenerator replay(*random);
    ASSERT_TRUE(bound.emitter->emit(4));
    ASSERT_EQ(bound.particles.size(), 4u);

    // The array is in birth order, so one replay generator can run through all four births without
    // being reset.
    for (const SParticle& p : bound.particles) {
        SExpectedBirth expected{};
        f32 dx = 0.f, dy = 0.f;
        // Bands 0 and 2 span the full outer width, 1 and 3 the full outer height, so the corners
        // of the ring belong to two bands each.
        switch (replay.nextMWC() % 4) {
        case 0:
            dx = replay.randomFloat(-30.f, 30.f);
            dy = replay.randomFloat(10.f, 15.f);
            break;
        case 1:
            dx = replay.randomFloat(20.f, 30.f);
            dy = replay.randomFloat(-15.f, 15.f);
            break;
        case 2:
            dx = replay.randomFloat(-30.f, 30.f);
            // The bounds go from the inner edge to the outer one, -10 before -15, here as in the
            // last band.
            dy = replay.randomFloat(-10.f, -15.f);
            break;
        default:
            dx = replay.randomFloat(-20.f, -30.f);
            dy = replay.randomFloat(-15.f, 15.f);
            break;
        }
        expected.x = 5.f + dx;
        expected.y = 7.f + dy;
        replayMotion(replay, *bound.emitter, expected);
        expectBirth(p, expected);
    }
}

TEST_F(ParticleEmitterTest, BirthPlacesFollowTheShape) {
    SBoundEmitter<PointEmitter> centred;
    // Ten particles per millisecond: 10 ms give 100 of them, and the 50 ms used for the ring below
    // give 500.
    centred.emitter->setPPSRange(vector2df(1e4f, 1e4f));
    centred.emitter->EmissionPoint = vector2df(3.f, 4.f);
    CRandomGenerator before(*random);
    centred.emitter->emit(10); // 100 particles
    for (const SParticle& p : centred.particles)
        ASSERT_TRUE(p.x == 3.f && p.y == 4.f);
    // Radius 0: no direction drawn, only the lifetimes (2000 to 3000).
    for (u32 i = 0; i < centred.particles.size(); ++i)
        before.randomFloat(2000.f, 3000.f);
    // Also shows that the other default ranges took no draw, or the two generators would be out of
    // step by now.
    EXPECT_EQ(before.nextMWC(), random->nextMWC());

    SBoundEmitter<PointEmitter> circle;
    circle.emitter->setPPSRange(vector2df(1e4f, 1e4f));
    circle.emitter->RadiusRange = vector2df(10.f, 10.f);
    circle.emitter->emit(10);
    for (const SParticle& p : circle.particles) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.f, 1e-4f);
        // acos(-1) is pi, so this turns radians into degrees. atan2 answers between -180 and 180,
        // which does not matter when just the distance to the nearest whole degree is checked.
        const f64 direction = std::atan2(p.y, p.x) * 180.0 / std::acos(-1.0);
        EXPECT_NEAR(direction, std::round(direction), 1e-3) << "a whole degree";
    }

    // The ring of XRange (20, 30) and YRange (10, 15): outside the inner
    // rectangle, inside the outer one, and all four bands in use.
    SBoundEmitter<RectangleEmitter> ring;
    ring.emitter->setPPSRange(vector2df(1e4f, 1e4f));
    ring.emitter->XRange = vector2df(20.f, 30.f);
    ring.emitter->YRange = vector2df(10.f, 15.f);
    ring.emitter->emit(50);
    ASSERT_EQ(ring.particles.size(), 500u);
    bool bands[4] = {};
    for (const SParticle& p : ring.particles) {
        // Being past the inner edge on one axis is enough: (25, 0) lies in the ring although its y
        // is well inside 10.
        ASSERT_TRUE(std::fabs(p.x) >= 20.f || std::fabs(p.y) >= 10.f) << p.x << ", " << p.y;
        ASSERT_LE(std::fabs(p.x), 30.f);
        ASSERT_LE(std::fabs(p.y), 15.f);
        // The flags collect over all particles, and one near a corner sets two of them. With 500
        // births, a band that stays unset points to a wrong choice of band.
        bands[0] |= p.y >= 10.f;
        bands[1] |= p.x >= 20.f;
        bands[2] |= p.y <= -10.f;
        bands[3] |= p.x <= -20.f;
    }
    EXPECT_TRUE(bands[0] && bands[1] && bands[2] && bands[3]);
}

// Starts from the velocity (10, 0), which a turn by 90 degrees makes (0, 10). Without the
// rounding, 89.6 degrees would leave an x of about 0.07, far outside the tolerance.
TEST_F(ParticleEmitterTest, AQuarterTurnOfTheVelocityIsExact) {
    SBoundEmitter<PointEmitter> bound;
    bound.emitter->setPPSRange(vector2df(1000.f, 1000.f));
    bound.emitter->VelocityXRange = vector2df(10.f, 10.f);
    bound.emitter->VelocityRotationAngleRange = vector2df(89.6f, 89.6f); // rounds to 90
    bound.emitter->emit(1);
    ASSERT_EQ(bound.particles.size(), 1u);
    EXPECT_NEAR(bound.particles[0].velocityX, 0.f, 1e-5f);
    EXPECT_NEAR(bound.particles[0].velocityY, 10.f, 1e-5f);
}

TEST_F(ParticleEmitterTest, ColourRatesLifetimesAndGrowth) {
    struct Case {
        vector2df lifetime;
        vector2df growTime;
        u32 expectedLifetime;
        f32 expectedGrowTime;
        // Works out as (3 - 1) divided by the seconds left after growing: 2 / 2 s = 1, 2 / 0.4 s =
        // 5, 2 / 0.5 s = 4, and 2 / 0.001 s = 2000 for the shortest life.
        f32 expectedScaleRate; // ScaleRange (1, 3)
    };
    const Case cases[] = {
        {{2000.f, 2000.f}, {0.f, 0.f}, 2000, 0.f, 1.f},
        // A grow time not below the lifetime means no growth phase.
        {{400.f, 400.f}, {500.f, 500.f}, 400, 0.f, 5.f},
        {{1000.f, 1000.f}, {500.f, 500.f}, 1000, 500.f, 4.f},
        {{1000.f, 1000.f}, {-5.f, -5.f}, 1000, 0.f, 2.f},
        {{1000.f, 1000.f}, {kNaN, kNaN}, 1000, 0.f, 2.f},
        // Lifetimes are at least 1 ms, also for negative or undefined draws.
        {{-50.f, -50.f}, {0.f, 0.f}, 1, 0.f, 2000.f},
        {{0.5f, 0.5f}, {0.f, 0.f}, 1, 0.f, 2000.f},
        {{kNaN, kNaN}, {0.f, 0.f}, 1, 0.f, 2000.f},
    };
    for (const Case& c : cases) {
        // A new emitter for each row, so no time carried from the row before can change how many
        // are born.
        SBoundEmitter<PointEmitter> bound;
        bound.emitter->setPPSRange(vector2df(1000.f, 1000.f));
        bound.emitter->setLifeTimeRange(c.lifetime);
        bound.emitter->StartScaleTimeRange = c.growTime;
        bound.emitter->ScaleRange = vector2df(1.f, 3.f);
        // The alpha byte goes from FF to 00 while red is zero at both ends, so alpha gets a rate
        // and red must get none.
        bound.emitter->ColorStart = core::color(0xFF000000u);
        bound.emitter->ColorEnd = core::color(0x00000000u);
        bound.emitter->emit(1);
        ASSERT_EQ(bound.particles.size(), 1u);
        const SParticle& p = bound.particles[0];
        EXPECT_EQ(p.lifetime, c.expectedLifetime) << c.lifetime.x;
        EXPECT_EQ(p.growTimeLeft, c.expectedGrowTime) << c.lifetime.x;
        EXPECT_EQ(p.growTimeTotal, c.expectedGrowTime) << c.lifetime.x;
        EXPECT_FLOAT_EQ(p.scaleRate, c.expectedScaleRate) << c.lifetime.x;
        // Holds for the row with a growth phase too: before the first update the field shows the
        // birth scale, not zero.
        EXPECT_EQ(p.scale, 1.f);
        EXPECT_FLOAT_EQ(p.alpha, 1.f);
        EXPECT_EQ(p.red, 0.f);
        EXPECT_EQ(p.redRate, 0.f);
        // Alpha falls from 1 to 0 over the whole life, growth included: 2000 ms give -0.5 per
        // second and 400 ms give -2.5.
        EXPECT_FLOAT_EQ(p.alphaRate, -1.f / (c.expectedLifetime * 0.001f)) << c.lifetime.x;
    }
}

TEST_F(ParticleEmitterTest, ColourListTexts) {
    struct Case {
        const char* text;
        std::vector<u32> colors;
    };
    // Each part between semicolons is read as hexadecimal up to the first character that is no
    // digit, so "12zz" gives 0x12. A semicolon at the end opens one more part, which reads as
    // zero, and nine digits that overflow stop at the largest value.
    const Case cases[] = {
        {"ff0000ff;00ff00ff", {0xff0000ffu, 0x00ff00ffu}},
        {"FF0000FF;00Ff00fF", {0xff0000ffu, 0x00ff00ffu}},
        {"ff0000ff;", {0xff0000ffu, 0u}},
        {"ff", {0x000000ffu}},
        {"12zz;7", {0x12u, 0x7u}},
        {"1ffffffff", {0xFFFFFFFFu}},
        {"000000001", {0x1u}},
        {" ff", {0u}},
        {"", {0u}},
    };
    for (const Case& c : cases) {
        core::array<core::color> colors;
        colors.push_back(core::color(0xABCDEFu)); // reading appends
        BaseEmitter::parseColorList(c.text, colors);
        // One more than the row lists, for the colour that was in the array before reading.
        ASSERT_EQ(colors.size(), c.colors.size() + 1) << c.text;
        for (u32 i = 0; i < c.colors.size(); ++i)
            EXPECT_EQ(colors[i + 1].value, c.colors[i]) << c.text << " #" << i;
    }

    core::array<core::color> written;
    written.push_back(core::color(0xff0000ffu));
    written.push_back(core::color(0x00ff00ffu));
    written.push_back(core::color(0xAu));
    // Eight lower-case digits each, padded with zeros, and no semicolon at the end, since
    // parseColorList would read one there as a further colour.
    EXPECT_EQ(BaseEmitter::formatColorList(written), stringc("ff0000ff;00ff00ff;0000000a"));
    EXPECT_EQ(BaseEmitter::formatColorList(core::array<core::color>()), stringc(""));
}

// An emitter of the kind with every saved attribute away from its default.
template <class T>
refptr<T> makeChangedEmitter() {
    // Sets what both kinds have in common. Fields of one kind, such as RadiusRange or XRange, are
    // left to the caller.
    refptr<T> e(new T());
    e->setName("Sparks");
    e->setPPSRange(vector2df(5.f, 15.f));
    e->setLifeTimeRange(vector2df(100.f, 200.f));
    core::array<core::color> colors;
    colors.push_back(core::color(0xff0000ffu));
    colors.push_back(core::color(0x8000ff00u));
    e->setColors(colors);
    setDrawnRanges(*e);
    e->ColorStart = core::color(0xFF102030u);
    e->ColorEnd = core::color(0x00405060u);
    e->ColorVariation = 0.25f;
    return e;
}

// Comparing two of these texts compares every attribute that is written, with no list of them here
// to keep up to date.
template <class T>
std::wstring writeEmitter(const T& emitter) {
    XmlOutput output;
    emitter.writeXml(output.writer());
    return output.text();
}

// Builds a fresh emitter from the text. The wide characters are narrowed one by one, which holds
// as long as the text is plain ASCII.
template <class T>
refptr<T> readEmitter(const std::wstring& text) {
    refptr<T> loaded(new T());
    XmlInput input(std::string(text.begin(), text.end()));
    // The reader has to stand on an element before readXml is called. EXPECT is used because
    // googletest's fatal ASSERT needs a function that returns void.
    EXPECT_TRUE(input.toElement());
    loaded->readXml(input.reader());
    return loaded;
}

TEST_F(ParticleEmitterTest, EveryAttributeSurvivesTheXmlForm) {
    refptr<PointEmitter> point = makeChangedEmitter<PointEmitter>();
    point->RadiusRange = vector2df(2.f, 3.f);
    const std::wstring pointText = writeEmitter(*point);
    refptr<PointEmitter> pointAgain = readEmitter<PointEmitter>(pointText);
    // Equal texts would also result if an attribute were dropped on both writes, so single fields
    // are checked directly as well.
    EXPECT_EQ(writeEmitter(*pointAgain), pointText);
    EXPECT_EQ(pointAgain->RadiusRange, vector2df(2.f, 3.f));
    EXPECT_EQ(pointAgain->getColors().size(), 2u);
    EXPECT_EQ(pointAgain->ColorEnd.value, 0x00405060u);

    refptr<RectangleEmitter> rectangle = makeChangedEmitter<RectangleEmitter>();
    rectangle->XRange = vector2df(30.f, 20.f); // inner and outer: kept as given
    rectangle->YRange = vector2df(1.f, 2.f);
    const std::wstring rectangleText = writeEmitter(*rectangle);
    refptr<RectangleEmitter> rectangleAgain = readEmitter<RectangleEmitter>(rectangleText);
    EXPECT_EQ(writeEmitter(*rectangleAgain), rectangleText);
    EXPECT_EQ(rectangleAgain->XRange, vector2df(30.f, 20.f));

    // The stored names and their order.
    const wchar_t* const order[] = {L"\"Name\"",
                                    L"\"PPSRange\"",
                                    L"\"LifeTimeRange\"",
                                    L"Name=\"ColorsRange\" Value=\"ff0000ff;8000ff00\"",
                                    L"\"XRange\"",
                                    L"\"YRange\"",
                                    L"\"VelocityXRange\"",
                                    L"\"AccelerationXRange\"",
                                    L"\"AccelerationYRange\"",
                                    L"\"AngVelocityRange\"",
                                    L"\"ColorStart\"",
                                    L"\"ColorEnd\"",
                                    L"<float Name=\"ColorVariation\"",
                                    L"\"ScaleRange\"",
                                    L"<float Name=\"ScaleVariation\"",
                                    L"\"StartScaleTimeRange\""};
    // Each search starts where the last name was found, so a name that exists but stands too early
    // in the text is not found and fails.
    size_t at = 0;
    for (const wchar_t* name : order) {
        const size_t found = rectangleText.find(name, at);
        ASSERT_NE(found, std::wstring::npos) << std::string(name, name + wcslen(name));
        at = found;
    }
    // AccelXRange is the name in the property table; the stored form says AccelerationXRange.
    // RadiusRange belongs to the other kind.
    EXPECT_EQ(rectangleText.find(L"AccelXRange"), std::wstring::npos);
    EXPECT_EQ(rectangleText.find(L"RadiusRange"), std::wstring::npos);

    // Defaults and no name: the element alone.
    for (const std::wstring& bare : {writeEmitter(PointEmitter()), writeEmitter(RectangleEmitter())})
        EXPECT_EQ(bare.find(L"Properties"), std::wstring::npos) << std::string(bare.begin(), bare.end());
    EXPECT_NE(writeEmitter(RectangleEmitter()).find(L"<ParticleEmitter Type=\"RectangleEmitter\">"),
              std::wstring::npos);
}

// A stored name with a value of the wrong type does not leave the default alone: it sets the field
// to zero. Just an absent name keeps what was there.
TEST_F(ParticleEmitterTest, StoredValuesOfAnotherTypeGiveZero) {
    refptr<CProperties> stored(new CProperties());
    stored->setFloat("PPSRange", 4.f);
    stored->setInt("ColorStart", 7);
    stored->setString("ColorVariation", "0.5");
    stored->setVector2d("LifeTimeRange", vector2df(10.f, 20.f));
    refptr<PointEmitter> e(new PointEmitter());
    e->readProperties(*stored);
    EXPECT_EQ(e->getPPSRange(), vector2df(0.f, 0.f));
    EXPECT_EQ(e->ColorStart.value, 0u);
    EXPECT_EQ(e->ColorVariation, 0.f);
    EXPECT_EQ(e->getLifeTimeRange(), vector2df(10.f, 20.f));
    EXPECT_EQ(e->ColorEnd.value, 0xFFFFFFFFu) << "absent names keep their value";
}

TEST_F(ParticleEmitterTest, AReversedRandomRangeIsSwappedWithALogLine) {
    refptr<CProperties> stored(new CProperties());
    stored->setString("Name", "Smoke");
    stored->setVector2d("PPSRange", vector2df(20.f, 10.f));
    stored->setVector2d("VelocityYRange", vector2df(5.f, -5.f));
    // Pairs whose values mean two different things keep their order.
    stored->setVector2d("ScaleRange", vector2df(4.f, 1.f));
    stored->setVector2d("XRange", vector2df(30.f, 20.f));
    test::LogRecorder log;
    refptr<RectangleEmitter> e(new RectangleEmitter());
    e->readProperties(*stored);
    EXPECT_EQ(e->getPPSRange(), vector2df(10.f, 20.f));
    EXPECT_EQ(e->VelocityYRange, vector2df(-5.f, 5.f));
    EXPECT_EQ(e->ScaleRange, vector2df(4.f, 1.f));
    EXPECT_EQ(e->XRange, vector2df(30.f, 20.f));
    // Four pairs are stored in descending order, but two are random ranges, PPSRange and
    // VelocityYRange, and these alone are swapped and logged.
    EXPECT_EQ(log.count("swapped"), 2u);
    EXPECT_TRUE(log.has("RectangleEmitter 'Smoke': PPSRange"));
}

TEST_F(ParticleEmitterTest, PropertyTablesOfTheKinds) {
    const std::vector<std::string> motion = {"VelocityXRange",
                                             "VelocityYRange",
                                             "VelocityRotationAngleRange",
                                             "AccelXRange",
                                             "AccelYRange",
                                             "AngleRange",
                                             "AngVelocityRange",
                                             "ColorStart",
                                             "ColorEnd",
                                             "ColorVariation",
                                             "ScaleRange",
                                             "ScaleVariation",
                                             "StartScaleTimeRange"};
    // The order is part of the check: the rows shared by both kinds, then those of the shape, then
    // the motion rows.
    std::vector<std::string> point = {"Name", "AtlasTexture", "PPSRange", "LifeTimeRange", "RadiusRange"};
    point.insert(point.end(), motion.begin(), motion.end());
    std::vector<std::string> rectangle = {"Name", "AtlasTexture", "PPSRange", "LifeTimeRange", "XRange", "YRange"};
    rectangle.insert(rectangle.end(), motion.begin(), motion.end());
    refptr<PointEmitter> p(new PointEmitter());
    refptr<RectangleEmitter> r(new RectangleEmitter());
    EXPECT_EQ(test::rowNames(*p), point);
    EXPECT_EQ(test::rowNames(*r), rectangle);

    // Rows reach the fields; a value of another class gives zero.
    EXPECT_TRUE(p->setPropertyByName("AccelXRange", refptr<IPropertyData>(new CPropertyDataVector2d({1.f, 2.f}))));
    EXPECT_EQ(p->AccelerationXRange, vector2df(1.f, 2.f));
    EXPECT_TRUE(p->setPropertyByName("ScaleRange", refptr<IPropertyData>(new CPropertyDataInt(3))));
    EXPECT_EQ(p->ScaleRange, vector2df(0.f, 0.f));
    EXPECT_TRUE(p->setPropertyByName("AtlasTexture", refptr<IPropertyData>(new CPropertyDataString("x.png"))));
    // The call above still answers true: that says the row exists, not that the value fitted. A
    // string is no atlas texture value, so the emitter has none.
    EXPECT_EQ(p->getAtlasTexture(), nullptr);
}

TEST_F(ParticleEmitterTest, TheFactoryMakesBothKinds) {
    CEmitterFactory* factory = getEmitterFactory();
    ASSERT_NE(factory, nullptr);
    struct Case {
        const wchar_t* name;
        u32 id;
    };
    for (const Case& c : {Case{L"PointEmitter", 1}, Case{L"RectangleEmitter", 2}}) {
        refptr<BaseEmitter> made(factory->createEmitter(c.name, SContentKey(nullptr, L"k")));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getTypeName(), stringw(c.name));
        EXPECT_EQ(made->getClassName(), stringw(c.name));
        EXPECT_EQ(made->getTypeId(), c.id);
        EXPECT_TRUE(made->isOfType(c.id));
        EXPECT_TRUE(made->isOfType(0));
        // The ids are 1 and 2, so 3 minus one of them is the other kind.
        EXPECT_FALSE(made->isOfType(3 - c.id));
        EXPECT_EQ(made->getContentType(), u32(ECT_PARTICLE_EMITTER));
        EXPECT_EQ(made->getInterval(), BaseEmitter::kEmitIntervalMs);
    }
    // Names are matched with their case, and the common base class cannot be made by name.
    EXPECT_EQ(factory->createEmitter(L"pointemitter", SContentKey()), nullptr);
    EXPECT_EQ(factory->createEmitter(L"BaseEmitter", SContentKey()), nullptr);
}

TEST_F(ParticleEmitterTest, AClonesTakesEveryValueButNotTheTimeCarried) {
    refptr<CContentManager> manager(new CContentManager(nullptr, nullptr, nullptr));
    refptr<AtlasTextureResource> frame = test::makeAtlasFrame(manager.get(), L"spark.png", 4, 4);
    ParticleArray originalParticles;
    originalParticles.setCapacity(10);
    refptr<RectangleEmitter> changed = makeChangedEmitter<RectangleEmitter>();
    changed->XRange = vector2df(1.f, 2.f);
    changed->setAtlasTexture(frame.get());
    // A bare pointer that the emitter does not own, so the array has to outlive the binding.
    changed->Particles = &originalParticles;
    // Replaces the fast rate from setDrawnRanges: at 10 per second the 50 ms below are half a
    // particle.
    changed->setPPSRange(vector2df(10.f, 10.f));
    changed->emit(50); // 50 ms carried, nothing born

    refptr<IContent> content(changed->clone());
    auto* copy = static_cast<RectangleEmitter*>(static_cast<BaseEmitter*>(content.get()));
    EXPECT_EQ(copy->Particles, nullptr);
    EXPECT_EQ(copy->getScheduler(), nullptr);
    EXPECT_EQ(copy->getAtlasTexture(), frame.get());
    EXPECT_EQ(writeEmitter(*copy), writeEmitter(*changed));

    ParticleArray own;
    own.setCapacity(10);
    copy->Particles = &own;
    copy->emit(50);
    // A copied remainder would add up to 100 ms and one birth. The original does reach 100 ms with
    // its next call and gets its particle.
    EXPECT_EQ(own.size(), 0u) << "the copy starts with nothing carried";
    changed->emit(50);
    EXPECT_EQ(originalParticles.size(), 1u);
    changed->Particles = nullptr;
    // `own` is declared after `content`, so it is destroyed first; without this line the copy
    // would point at a dead array while it is torn down.
    copy->Particles = nullptr;
}

TEST_F(ParticleEmitterTest, TheAtlasTextureTravelsAsAnAtlasTextureValue) {
    // Without a file system or processors the manager has nothing to load from, so the frame can
    // only be found among the content it already holds.
    refptr<CContentManager> manager(new CContentManager(nullptr, nullptr, nullptr));
    refptr<AtlasTextureResource> frame = test::makeAtlasFrame(manager.get(), L"fx/spark.png", 8, 8);
    refptr<PointEmitter> e(new PointEmitter(SContentKey(manager.get(), L"")));

    refptr<CProperties> stored(new CProperties(manager.get()));
    stored->set("AtlasTexture", refptr<IPropertyData>(new CPropertyDataAtlasTexture(frame.get())).get());
    e->readProperties(*stored);
    EXPECT_EQ(e->getAtlasTexture(), frame.get());

    refptr<CProperties> written(new CProperties(manager.get()));
    e->writeProperties(*written);
    refptr<IPropertyData> back = written->get("AtlasTexture");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getTypeName(), stringw(L"atlasTexture"));
    EXPECT_EQ(back->toStringW(), stringw(L"fx/spark.png"));

    // In a file, the frame is named by its path.
    registerVideoServices();
    refptr<PointEmitter> loaded(new PointEmitter(SContentKey(manager.get(), L"")));
    XmlInput input("<ParticleEmitter Type=\"PointEmitter\"><Properties>"
                   "<atlasTexture Name=\"AtlasTexture\" Value=\"fx/spark.png\"/></Properties></ParticleEmitter>");
    ASSERT_TRUE(input.toElement());
    loaded->readXml(input.reader());
    EXPECT_EQ(loaded->getAtlasTexture(), frame.get());

    // A value of another class leaves none.
    stored->setString("AtlasTexture", "fx/spark.png");
    // The text names the same frame, but as a string it is not accepted, and the frame set earlier
    // is cleared rather than kept.
    e->readProperties(*stored);
    EXPECT_EQ(e->getAtlasTexture(), nullptr);
    refptr<CProperties> none(new CProperties(manager.get()));
    e->writeProperties(*none);
    // With no frame the entry is left out altogether instead of being written as an empty value.
    EXPECT_EQ(none->indexOf("AtlasTexture"), -1);
}

} // namespace
} // namespace qen
