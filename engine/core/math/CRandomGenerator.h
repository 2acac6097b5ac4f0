#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"

namespace qen {

// The engine's one source of random numbers, owned by the engine services.
//
// It holds two independent generators: a Mersenne Twister (MT19937) that
// yields full 32-bit values, and a pair of multiply-with-carry words that feed
// the range and float draws. Neither is cryptographic. The object is about
// 2.5 KB; every draw is a handful of integer operations (the twister refills
// its 624-word block once every 624 draws). Not locked: main thread only.
class CRandomGenerator : public CRefCounted {
public:
    static constexpr s32 StateSize = 624;
    static constexpr u32 DefaultSeed = 5489;
    static constexpr u32 DefaultW = 0x29169588;
    static constexpr u32 DefaultZ = 0x38D4B27C;

    CRandomGenerator();

    // Reseeds the twister and sets the multiplier-18000 word to s. The other
    // multiply-with-carry word keeps its value, so range draws still depend
    // on the generator's history.
    void seed(u32 s);

    // Next tempered twister output.
    u32 nextUInt32();

    // Value in [a, b]. The span is b - a + 1 modulo 2^32, so a > b selects the
    // values from a up through the wrap to b. The full 32-bit span returns a
    // without drawing.
    u32 randomInRange(u32 a, u32 b);

    // Value from a towards b. Rounding can make the result exactly b. An empty
    // (or not-a-number) span returns a without drawing.
    f32 randomFloat(f32 a, f32 b);

    // One multiply-with-carry step: the next 32-bit value of the pair that
    // feeds the range and float draws; the twister is not touched.
    u32 nextMWC();

private:
    void seedTwister(u32 s);
    void regenerate();

    u32 State[StateSize];
    s32 Index;
    u32 W;
    u32 Z;
};

} // namespace qen
