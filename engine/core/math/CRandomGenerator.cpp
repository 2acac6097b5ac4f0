/*
 * Seeding fills the twister's state block, which is rewritten whole once its words run out, and
 * each draw tempers one word of it. Range and float draws instead step the multiply-with-carry
 * pair, so they never advance the twister. Only the constructor sets both words of that pair.
 */
#include "core/math/CRandomGenerator.h"

#include <cmath>

namespace qen {

namespace {

// Constants of the published MT19937 algorithm.
constexpr u32 InitMultiplier = 1812433253u;
constexpr s32 MiddleOffset = 397;
constexpr u32 UpperMask = 0x80000000u;
constexpr u32 LowerMask = 0x7FFFFFFFu;
constexpr u32 TwistMatrix = 0x9908B0DFu;
constexpr u32 TemperMaskB = 0x9D2C5680u;
constexpr u32 TemperMaskC = 0xEFC60000u;

constexpr u32 MultiplierZ = 36969u;
constexpr u32 MultiplierW = 18000u;

// 2^-32: maps a 32-bit draw onto [0, 1].
constexpr f32 InverseTwoPow32 = 1.0f / 4294967296.0f;

} // namespace

CRandomGenerator::CRandomGenerator() : W(DefaultW), Z(DefaultZ) { seedTwister(DefaultSeed); }

void CRandomGenerator::seed(u32 s) {
    seedTwister(s);
    W = s;
}

void CRandomGenerator::seedTwister(u32 s) {
    State[0] = s;
    for (s32 i = 1; i < StateSize; ++i) {
        const u32 previous = State[i - 1];
        State[i] = InitMultiplier * (previous ^ (previous >> 30)) + static_cast<u32>(i);
    }
    // Marks the block as used up, so the first draw regenerates before reading raw seed words.
    Index = StateSize;
}

void CRandomGenerator::regenerate() {
    for (s32 k = 0; k < StateSize; ++k) {
        const u32 y = (State[k] & UpperMask) | (State[(k + 1) % StateSize] & LowerMask);
        // Works in place and in ascending order: from k = 227 the offset index wraps to 0 and
        // reads words already renewed in this pass.
        State[k] = State[(k + MiddleOffset) % StateSize] ^ (y >> 1) ^ ((y & 1u) ? TwistMatrix : 0u);
    }
    Index = 0;
}

u32 CRandomGenerator::nextUInt32() {
    if (Index >= StateSize)
        regenerate();

    u32 y = State[Index++];
    y ^= y >> 11;
    y ^= (y << 7) & TemperMaskB;
    y ^= (y << 15) & TemperMaskC;
    y ^= y >> 18;
    return y;
}

u32 CRandomGenerator::nextMWC() {
    Z = MultiplierZ * (Z & 0xFFFFu) + (Z >> 16);
    W = MultiplierW * (W & 0xFFFFu) + (W >> 16);
    return (Z << 16) + W;
}

u32 CRandomGenerator::randomInRange(u32 a, u32 b) {
    const u32 span = b - a + 1u;
    // For a = 0 and b = 0xFFFFFFFF the span wraps to 0, which would make the modulo divide by
    // zero.
    if (span == 0)
        return a;
    return a + nextMWC() % span;
}

f32 CRandomGenerator::randomFloat(f32 a, f32 b) {
    const f32 span = b - a;
    if (span == 0.0f || std::isnan(span))
        return a;
    // Draws from 0xFFFFFF80 up round to 2^32 as floats, giving a factor of exactly 1.
    const f32 draw = static_cast<f32>(nextMWC());
    return draw * InverseTwoPow32 * span + a;
}

} // namespace qen
