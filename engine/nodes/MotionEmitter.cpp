/*
 * Gives new particles their starting motion, colour and scale, and stores the settings behind
 * them. `emit` asks the base how many particles are due, appends them and passes each to
 * `initParticle`, which draws the random values and works out rates per second. The property
 * methods write and read the same names, with one table serving the plain motion ranges.
 */
#include "nodes/MotionEmitter.h"

#include "core/CEngineServices.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "nodes/NodeProperties.h"

#include <cmath>

namespace qen {

namespace {

// These are the values at which a range is left out of the written properties; the zero range also
// marks a velocity that needs no turning.
const core::vector2df kZeroRange(0.f, 0.f);
const core::vector2df kUnitRange(1.f, 1.f);
constexpr u32 kWhite = 0xFFFFFFFFu;
// 1/255, as the colour channels are scaled into 0 to 1.
constexpr f32 kChannelScale = 0.003921569f;
constexpr f32 kSecondsPerMillisecond = 0.001f;

// Turns (x, y) by whole degrees k.
void turn(f32& x, f32& y, u32 k) {
    const f32 cosK = degrees::cosine(k), sinK = degrees::sine(k);
    // The new x is held back because the next line still needs the old one. Turning (1, 0) by 90
    // degrees gives x = 0 and then y = 1.
    const f32 turnedX = x * cosK - y * sinK;
    y = y * cosK + x * sinK;
    x = turnedX;
}

// The channels of a colour in 0 to 1: red, green, blue, alpha.
void channelsOf(core::color c, f32 (&out)[4]) {
    // A channel of 128 becomes about 0.502.
    out[0] = static_cast<f32>(c.getRed()) * kChannelScale;
    out[1] = static_cast<f32>(c.getGreen()) * kChannelScale;
    out[2] = static_cast<f32>(c.getBlue()) * kChannelScale;
    out[3] = static_cast<f32>(c.getAlpha()) * kChannelScale;
}

void writeFloat(CProperties& out, const c8* name, f32 value) {
    // Zero is not written, so a missing property stands for it.
    if (value != 0.f)
        out.setFloat(name, value);
}

void writeColor(CProperties& out, const c8* name, core::color value) {
    if (value.value != kWhite)
        out.setColor(name, value);
}

// The motion ranges as files store them, in their order there; each starts
// at (0, 0) and one random value is drawn from it.
struct SStoredRange {
    const c8* name;
    // A pointer to member lets one loop reach the same field in whichever emitter is being written
    // or read.
    core::vector2df MotionEmitter::*field;
};

// A range added here is both written and read, but `copyMotionValuesFrom` and `initParticle` name
// their fields one by one and need their own line for it.
const SStoredRange kMotionRanges[] = {
    {"VelocityXRange", &MotionEmitter::VelocityXRange},
    {"VelocityYRange", &MotionEmitter::VelocityYRange},
    {"VelocityRotationAngleRange", &MotionEmitter::VelocityRotationAngleRange},
    {"AccelerationXRange", &MotionEmitter::AccelerationXRange},
    {"AccelerationYRange", &MotionEmitter::AccelerationYRange},
    {"AngleRange", &MotionEmitter::AngleRange},
    {"AngVelocityRange", &MotionEmitter::AngVelocityRange},
};

} // namespace

MotionEmitter::MotionEmitter(const SContentKey& key) : BaseEmitter(key) {}

void MotionEmitter::copyMotionValuesFrom(const MotionEmitter* other) {
    // A null source or the emitter itself leaves all values unchanged.
    if (!other || other == this)
        return;
    copyBaseValuesFrom(other);
    VelocityXRange = other->VelocityXRange;
    VelocityYRange = other->VelocityYRange;
    VelocityRotationAngleRange = other->VelocityRotationAngleRange;
    AccelerationXRange = other->AccelerationXRange;
    AccelerationYRange = other->AccelerationYRange;
    AngleRange = other->AngleRange;
    AngVelocityRange = other->AngVelocityRange;
    ColorStart = other->ColorStart;
    ColorEnd = other->ColorEnd;
    ColorVariation = other->ColorVariation;
    ScaleRange = other->ScaleRange;
    ScaleVariation = other->ScaleVariation;
    StartScaleTimeRange = other->StartScaleTimeRange;
}

bool MotionEmitter::emit(u32 elapsedMs) {
    // False is returned only without a particle array; a missing random generator or nothing due
    // still counts as success.
    if (!Particles)
        return false;
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    if (!random)
        return true;
    const f32 due = takeDueParticles(*random, elapsedMs);
    if (due <= 0.f)
        return true;
    u32 added = 0;
    // `added` is the count really appended and may differ from `due`, so the loop relies on it.
    // With `first` 40 and `added` 3, particles 40, 41 and 42 are set up and older ones stay
    // untouched.
    const u32 first = appendParticles(due, added);
    for (u32 i = first; i < first + added; ++i)
        initParticle(*random, (*Particles)[i]);
    return true;
}

void MotionEmitter::initParticle(CRandomGenerator& random, SParticle& p) const {
    f32 dx = 0.f, dy = 0.f;
    // Each draw advances the shared generator, so changing the order of the draws below changes
    // the particles a given random sequence produces.
    drawBirthOffset(random, dx, dy);
    p.age = 0;
    // The lifetime has to be drawn before the colour and scale rates, which divide by it.
    p.lifetime = drawLifetime(random);
    p.x = EmissionPoint.x + dx;
    p.y = EmissionPoint.y + dy;

    p.velocityX = drawFromRange(random, VelocityXRange);
    p.velocityY = drawFromRange(random, VelocityYRange);
    if (rangeDiffers(VelocityRotationAngleRange, kZeroRange)) {
        // Rounds to the nearest whole degree before the wrap truncates: 44.6 becomes 45, not 44.
        // Only the velocity is turned; the acceleration keeps its own axes.
        const f32 rotation = std::floor(drawFromRange(random, VelocityRotationAngleRange) + 0.5f);
        turn(p.velocityX, p.velocityY, degrees::wrapTruncated(rotation));
    }
    p.accelerationX = drawFromRange(random, AccelerationXRange);
    p.accelerationY = drawFromRange(random, AccelerationYRange);
    p.angle = drawFromRange(random, AngleRange);
    p.angularVelocity = drawFromRange(random, AngVelocityRange);
    p.angularAcceleration = 0.f;

    // Lifetimes are in milliseconds but rates are per second. Red going from 1 to 0 over 2000 ms
    // gets a rate of -0.5.
    const f32 lifeSeconds = static_cast<f32>(p.lifetime) * kSecondsPerMillisecond;
    f32 start[4], end[4];
    channelsOf(ColorStart, start);
    channelsOf(ColorEnd, end);
    p.red = start[0];
    p.green = start[1];
    p.blue = start[2];
    p.alpha = start[3];
    p.redRate = (end[0] - start[0]) / lifeSeconds;
    p.greenRate = (end[1] - start[1]) / lifeSeconds;
    p.blueRate = (end[2] - start[2]) / lifeSeconds;
    p.alphaRate = (end[3] - start[3]) / lifeSeconds;

    // The variation spreads the birth scale to both sides: 1 with a variation of 0.2 gives 0.8 to
    // 1.2.
    p.birthScale = random.randomFloat(ScaleRange.x - ScaleVariation, ScaleRange.x + ScaleVariation);
    p.scale = p.birthScale;
    // A growth time is kept only from 0 up to, but not including, the lifetime, so that some life
    // is left for the scale change below. A draw of 1500 ms for a life of 1000 ms becomes 0.
    f32 growTime = drawFromRange(random, StartScaleTimeRange);
    // Also for a time that is not a number: no growth phase.
    if (!(growTime >= 0.f) || !(growTime < static_cast<f32>(p.lifetime)))
        growTime = 0.f;
    p.growTimeLeft = growTime;
    p.growTimeTotal = growTime;
    // Starting from the particle's own birth scale makes varied particles still reach the same end
    // scale. From 1 to 3 with a life of 2000 ms and 500 ms of growth, the rate is 2 / 1.5, about
    // 1.33 per second.
    p.scaleRate = (ScaleRange.y - p.birthScale) / ((static_cast<f32>(p.lifetime) - growTime) * kSecondsPerMillisecond);
}

void MotionEmitter::writeProperties(CProperties& out) const {
    BaseEmitter::writeProperties(out);
    writeShapeProperties(out);
    for (const SStoredRange& range : kMotionRanges)
        writeRange(out, range.name, this->*range.field, kZeroRange);
    writeColor(out, "ColorStart", ColorStart);
    writeColor(out, "ColorEnd", ColorEnd);
    writeFloat(out, "ColorVariation", ColorVariation);
    // The default here is (1, 1), not zero, so a scale range of (0, 0) is written out.
    writeRange(out, "ScaleRange", ScaleRange, kUnitRange);
    writeFloat(out, "ScaleVariation", ScaleVariation);
    writeRange(out, "StartScaleTimeRange", StartScaleTimeRange, kZeroRange);
}

void MotionEmitter::readProperties(const CProperties& in) {
    // Reads in the order of writing: base, shape, then motion. A property added to one of the two
    // methods needs its counterpart in the other, or it is lost between saving and loading.
    BaseEmitter::readProperties(in);
    const core::stringc owner = describe();
    readShapeProperties(in, owner);
    for (const SStoredRange& range : kMotionRanges)
        readRandomRange(in, range.name, this->*range.field, owner);
    readPresent(in, "ColorStart", ColorStart);
    readPresent(in, "ColorEnd", ColorEnd);
    readPresent(in, "ColorVariation", ColorVariation);
    // The two values of the scale range are the birth and the end scale, not
    // the bounds of one draw: their order is kept.
    readPresent(in, "ScaleRange", ScaleRange);
    readPresent(in, "ScaleVariation", ScaleVariation);
    readRandomRange(in, "StartScaleTimeRange", StartScaleTimeRange, owner);
}

} // namespace qen
