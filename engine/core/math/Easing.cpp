/*
 * Computes the easing curves and finds them by id. Each curve depends on its three arguments
 * alone, and none clamps t, so a caller that passes a t outside 0 to 1 gets the formula's
 * extrapolation. The in-out curves double t, switch formula where the doubled value reaches 1, and
 * meet there at b + c / 2. The bounce-in and bounce-in-out curves are derived from the bounce-out
 * one. A lookup by id goes through a range check into one table.
 */
#include "core/math/Easing.h"

#include <cmath>

namespace qen {

namespace {

constexpr f32 HalfPi = 1.5707964f;
constexpr f32 Pi = 3.1415927f;
constexpr f32 TwoPi = 6.2831855f;

// Elastic curves: period and its quarter (the phase that starts the swing at 0).
constexpr f32 ElasticPeriod = 0.3f;
constexpr f32 ElasticShift = 0.075f;
constexpr f32 ElasticInOutPeriod = 0.45f;
constexpr f32 ElasticInOutShift = 0.1125f;

// Bounce: the arcs end at 1, 2 and 2.5 units of 1/2.75, the last at t = 1.
constexpr f32 BounceStrength = 7.5625f;
constexpr f32 BounceFirstEnd = 1.0f / 2.75f;
constexpr f32 BounceSecondEnd = 2.0f / 2.75f;
constexpr f64 BounceThirdEnd = 2.5 / 2.75;

// Back curves: the overshoot (about 10 %) and the stronger one of the in-out
// curve, each also kept plus one as its own constant.
constexpr f32 BackOvershoot = 1.70158f;
constexpr f32 BackOvershootPlusOne = 2.70158f;
constexpr f32 BackInOutOvershoot = 2.5949094f;
constexpr f32 BackInOutOvershootPlusOne = 3.5949094f;

f32 square(f32 x) { return x * x; }

// 2^x in single precision.
f32 powerOfTwo(f32 x) { return std::pow(2.0f, x); }

} // namespace

f32 easeLinear(f32 t, f32 b, f32 c) { return c * t + b; }

f32 easeQuadraticIn(f32 t, f32 b, f32 c) { return c * t * t + b; }

// The factor t * (2 - t) equals 1 - (1 - t)², so t = 0.5 already gives 0.75 of the change.
f32 easeQuadraticOut(f32 t, f32 b, f32 c) { return c * t * (2.0f - t) + b; }

f32 easeQuadraticInOut(f32 t, f32 b, f32 c) {
    const f32 d = 2.0f * t;
    if (d < 1.0f)
        return c * d * d * 0.5f + b;
    // The bracket runs from -1 at d = 1 to -2 at d = 2; the factor -0.5 turns that into 0.5 to 1
    // of the change.
    return ((d - 3.0f) * (d - 1.0f) - 1.0f) * c * -0.5f + b;
}

f32 easeCubicIn(f32 t, f32 b, f32 c) { return c * t * t * t + b; }

f32 easeCubicOut(f32 t, f32 b, f32 c) {
    // u runs from -1 to 0, so u³ + 1 rises from 0 to 1; t = 0.5 gives 0.875.
    const f32 u = t - 1.0f;
    return c * (u * u * u + 1.0f) + b;
}

f32 easeCubicInOut(f32 t, f32 b, f32 c) {
    f32 d = 2.0f * t;
    if (d < 1.0f)
        return c * d * d * d * 0.5f + b;
    d -= 2.0f;
    return c * (d * d * d + 2.0f) * 0.5f + b;
}

f32 easeQuarticIn(f32 t, f32 b, f32 c) { return c * square(t) * square(t) + b; }

f32 easeQuarticOut(f32 t, f32 b, f32 c) {
    const f32 u = t - 1.0f;
    // An even power loses the sign of u, so it is subtracted from 1 here, where the cubic and
    // quintic curves add 1.
    return c * (1.0f - square(u) * square(u)) + b;
}

f32 easeQuarticInOut(f32 t, f32 b, f32 c) {
    f32 d = 2.0f * t;
    if (d < 1.0f)
        return c * square(d) * square(d) * 0.5f + b;
    d -= 2.0f;
    return c * (square(d) * square(d) - 2.0f) * -0.5f + b;
}

f32 easeQuinticIn(f32 t, f32 b, f32 c) { return c * square(t) * square(t) * t + b; }

f32 easeQuinticOut(f32 t, f32 b, f32 c) {
    const f32 u = t - 1.0f;
    return c * (square(u) * square(u) * u + 1.0f) + b;
}

f32 easeQuinticInOut(f32 t, f32 b, f32 c) {
    f32 d = 2.0f * t;
    if (d < 1.0f)
        return c * square(d) * square(d) * d * 0.5f + b;
    d -= 2.0f;
    return c * (square(d) * square(d) * d + 2.0f) * 0.5f + b;
}

f32 easeExponentialIn(f32 t, f32 b, f32 c) {
    // The power is still 2^-10 = 1/1024 at t = 0, so without this exact return the curve would
    // start c / 1024 away from b.
    if (t == 0.0f)
        return b;
    return static_cast<f32>(b + c * std::pow(2.0, static_cast<f64>(10.0f * (t - 1.0f))));
}

f32 easeExponentialOut(f32 t, f32 b, f32 c) {
    if (t == 1.0f)
        return b + c;
    return b + c * (1.0f - powerOfTwo(-10.0f * t));
}

f32 easeExponentialInOut(f32 t, f32 b, f32 c) {
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    // Each half would miss its outer end by half / 1024, which is why both ends are returned
    // exactly above.
    const f32 d = 2.0f * t;
    const f32 half = c * 0.5f;
    if (d < 1.0f)
        return b + half * powerOfTwo(10.0f * (d - 1.0f));
    return b + half * (2.0f - powerOfTwo(-10.0f * (d - 1.0f)));
}

f32 easeSineIn(f32 t, f32 b, f32 c) { return static_cast<f32>(b + c - c * std::cos(static_cast<f64>(t * HalfPi))); }

f32 easeSineOut(f32 t, f32 b, f32 c) { return b + c * std::sin(t * HalfPi); }

// The cosine falls from 1 to -1, so the product grows from 0 to c.
f32 easeSineInOut(f32 t, f32 b, f32 c) { return b + (-c * 0.5f) * (std::cos(Pi * t) - 1.0f); }

// The root needs t within -1 to 1; beyond that its argument is negative and the result is NaN. For
// example, t = 0.6 gives 1 - 0.8 = 0.2 of the change.
f32 easeCircularIn(f32 t, f32 b, f32 c) { return b + c * (1.0f - std::sqrt(1.0f - t * t)); }

f32 easeCircularOut(f32 t, f32 b, f32 c) {
    const f32 u = t - 1.0f;
    return b + c * std::sqrt(1.0f - u * u);
}

f32 easeCircularInOut(f32 t, f32 b, f32 c) {
    f32 d = 2.0f * t;
    if (d < 1.0f)
        return b + (-c * 0.5f) * (std::sqrt(1.0f - d * d) - 1.0f);
    d -= 2.0f;
    return b + (c * 0.5f) * (std::sqrt(1.0f - d * d) + 1.0f);
}

f32 easeElasticIn(f32 t, f32 b, f32 c) {
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    // At u = 0 the shifted sine is at its peak of 1 and the amplitude is c, so the swing grows
    // into b + c.
    const f32 u = t - 1.0f;
    const f32 amplitude = static_cast<f32>(c * std::pow(2.0, static_cast<f64>(10.0f * u)));
    return b + amplitude * std::sin((u - ElasticShift) * -TwoPi / ElasticPeriod);
}

f32 easeElasticOut(f32 t, f32 b, f32 c) {
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    // The swing halves with every 0.1 of t. The sine is 0 at t = 0.075, where the curve first
    // reaches b + c before overshooting.
    return b + c + c * powerOfTwo(-10.0f * t) * std::sin((t - ElasticShift) * TwoPi / ElasticPeriod);
}

f32 easeElasticInOut(f32 t, f32 b, f32 c) {
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    const f32 d = 2.0f * t;
    const f32 u = d - 1.0f;
    // Both halves share this swing. It is -1 at u = 0, which makes each of them give b + c / 2
    // there.
    const f32 swing = std::sin((u - ElasticInOutShift) * TwoPi / ElasticInOutPeriod);
    if (d < 1.0f) {
        const f32 rising = static_cast<f32>(c * std::pow(2.0, static_cast<f64>(10.0f * u)));
        return b - 0.5f * rising * swing;
    }
    const f32 settling = static_cast<f32>(c * std::pow(2.0, static_cast<f64>(-10.0f * u)));
    return b + c + 0.5f * settling * swing;
}

// Four parabolas of equal steepness, whose later low points are 0.75, 0.9375 and 0.984375, each
// touch 1 where they join. For t = 0.5 the second applies: 7.5625 * 0.04545² + 0.75 is about
// 0.7656.
f32 easeBounceOut(f32 t, f32 b, f32 c) {
    if (t < BounceFirstEnd)
        return BounceStrength * t * t * c + b;
    if (t < BounceSecondEnd)
        return (BounceStrength * square(t - 1.5f / 2.75f) + 0.75f) * c + b;
    if (static_cast<f64>(t) < BounceThirdEnd)
        return (BounceStrength * square(t - 2.25f / 2.75f) + 0.9375f) * c + b;
    return (BounceStrength * square(t - 2.625f / 2.75f) + 0.984375f) * c + b;
}

// Mirrors the bounce-out curve in time and value. It passes 0 as the start so that b is added only
// once; t = 0.5 gives about 1 - 0.7656 = 0.2344 of the change.
f32 easeBounceIn(f32 t, f32 b, f32 c) { return c - easeBounceOut(1.0f - t, 0.0f, c) + b; }

f32 easeBounceInOut(f32 t, f32 b, f32 c) {
    const f32 d = 2.0f * t;
    if (d < 1.0f)
        return (c - easeBounceOut(1.0f - d, 0.0f, c)) * 0.5f + b;
    return (c + easeBounceOut(d - 1.0f, 0.0f, c)) * 0.5f + b;
}

// The bracket is negative until t is about 0.63, so the curve first dips below b. The two
// constants differ by exactly one, which makes it end on b + c.
f32 easeBackIn(f32 t, f32 b, f32 c) { return c * t * t * (BackOvershootPlusOne * t - BackOvershoot) + b; }

f32 easeBackOut(f32 t, f32 b, f32 c) {
    const f32 v = t - 1.0f;
    return c * (v * v * (BackOvershootPlusOne * v + BackOvershoot) + 1.0f) + b;
}

f32 easeBackInOut(f32 t, f32 b, f32 c) {
    const f32 d = 2.0f * t;
    if (d < 1.0f)
        return c * 0.5f * d * d * (BackInOutOvershootPlusOne * d - BackInOutOvershoot) + b;
    const f32 e = d - 2.0f;
    return c * 0.5f * (e * e * (BackInOutOvershootPlusOne * e + BackInOutOvershoot) + 2.0f) + b;
}

namespace {

// Indexed by EEasingCurve.
constexpr EasingFunction Curves[EEC_COUNT] = {
    easeLinear,       easeQuadraticIn,   easeQuadraticOut,   easeQuadraticInOut,   easeCubicIn,   easeCubicOut,
    easeCubicInOut,   easeQuarticIn,     easeQuarticOut,     easeQuarticInOut,     easeQuinticIn, easeQuinticOut,
    easeQuinticInOut, easeExponentialIn, easeExponentialOut, easeExponentialInOut, easeSineIn,    easeSineOut,
    easeSineInOut,    easeCircularIn,    easeCircularOut,    easeCircularInOut,    easeElasticIn, easeElasticOut,
    easeElasticInOut, easeBounceIn,      easeBounceOut,      easeBounceInOut,      easeBackIn,    easeBackOut,
    easeBackInOut,
};

} // namespace

EasingFunction getEasingFunction(s32 id) {
    // The cast turns -1 into 4294967295, so one comparison rejects both ends. The table must
    // follow the enum's order, and an entry left out would read as null.
    if (static_cast<u32>(id) >= static_cast<u32>(EEC_COUNT))
        return nullptr;
    return Curves[id];
}

f32 easeByIndex(s32 id, f32 t, f32 b, f32 c) {
    const EasingFunction curve = getEasingFunction(id);
    return curve ? curve(t, b, c) : b;
}

} // namespace qen
