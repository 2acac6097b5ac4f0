#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/math/Vector2d.h"

namespace qen {

class CRandomGenerator;

// One live particle: born by an emitter into its node's particle array,
// then moved, aged, coloured and scaled by the node each tick. Plain data,
// 100 bytes; the node keeps a fixed number of them.
struct SParticle {
    f32 x, y;
    // Units per second.
    f32 velocityX, velocityY;
    // Units per second squared.
    f32 accelerationX, accelerationY;
    // Degrees; degrees per second; always 0.
    f32 angle, angularVelocity, angularAcceleration;
    f32 scale, birthScale;
    // Milliseconds of the growth from nothing to the birth scale.
    f32 growTimeLeft, growTimeTotal;
    // Change of the scale per second once grown.
    f32 scaleRate;
    // Channels 0 to 1 and their change per second.
    f32 red, green, blue, alpha;
    f32 redRate, greenRate, blueRate, alphaRate;
    // Milliseconds.
    u32 age, lifetime;
};

// The particles of one node. Its capacity is fixed when the node is made,
// and emitters append only within it, so it never reallocates.
using ParticleArray = core::array<SParticle>;

// Sines and cosines of whole degrees from one 360-entry table, for the
// particles' birth directions, turned velocities and drawn rotations.
namespace degrees {

constexpr u32 kPerTurn = 360;
constexpr u32 kQuarterTurn = 90;

// A whole number of degrees brought into 0-359: a negative remainder of the
// division by 360 gains 360.
inline u32 wrap(s32 angle) {
    const s32 k = angle % static_cast<s32>(kPerTurn);
    return static_cast<u32>(k < 0 ? k + static_cast<s32>(kPerTurn) : k);
}

// Angles beyond what an s32 holds, infinities and NaN (which gives 0).
u32 wrapHugeTruncated(f32 angle);

// The angle truncated to whole degrees and brought into 0-359; 0 for an
// angle that is not a number.
inline u32 wrapTruncated(f32 angle) {
    // Below 2^31 in magnitude a float truncates into an s32.
    constexpr f32 largestTruncated = 2147483520.f;
    if (angle < largestTruncated && angle > -largestTruncated)
        return wrap(static_cast<s32>(angle));
    return wrapHugeTruncated(angle);
}

// The sine of every whole degree 0-359, followed by a repeat of the first
// quarter turn, so that the cosine of k is entry k + 90 with no wrapping.
extern const f32* const sineTable;

// k must lie in 0-359.
inline f32 sine(u32 k) { return sineTable[k]; }
inline f32 cosine(u32 k) { return sineTable[k + kQuarterTurn]; }

} // namespace degrees

// A value from range.x towards range.y by the generator's multiply-with-
// carry pair; range.x itself, without drawing, when both are equal.
f32 drawFromRange(CRandomGenerator& random, const core::vector2df& range);

} // namespace qen
