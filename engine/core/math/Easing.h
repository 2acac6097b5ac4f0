#pragma once

#include "core/Types.h"

namespace qen {

// Easing curves for animated values.
//
// Each curve maps the progress t (0 at the start, 1 at the end), the start
// value b and the change c (end - start) to the value at t. Animators and
// property values store a curve by its id; the ids are saved in scene files,
// so their order must never change. Plain functions, no state, no allocation.
using EasingFunction = f32 (*)(f32 t, f32 b, f32 c);

enum EEasingCurve : s32 {
    EEC_LINEAR = 0,
    EEC_QUADRATIC_IN,
    EEC_QUADRATIC_OUT,
    EEC_QUADRATIC_IN_OUT,
    EEC_CUBIC_IN,
    EEC_CUBIC_OUT,
    EEC_CUBIC_IN_OUT,
    EEC_QUARTIC_IN,
    EEC_QUARTIC_OUT,
    EEC_QUARTIC_IN_OUT,
    EEC_QUINTIC_IN,
    EEC_QUINTIC_OUT,
    EEC_QUINTIC_IN_OUT,
    EEC_EXPONENTIAL_IN,
    EEC_EXPONENTIAL_OUT,
    EEC_EXPONENTIAL_IN_OUT,
    EEC_SINE_IN,
    EEC_SINE_OUT,
    EEC_SINE_IN_OUT,
    EEC_CIRCULAR_IN,
    EEC_CIRCULAR_OUT,
    EEC_CIRCULAR_IN_OUT,
    EEC_ELASTIC_IN,
    EEC_ELASTIC_OUT,
    EEC_ELASTIC_IN_OUT,
    EEC_BOUNCE_IN,
    EEC_BOUNCE_OUT,
    EEC_BOUNCE_IN_OUT,
    EEC_BACK_IN,
    EEC_BACK_OUT,
    EEC_BACK_IN_OUT,
    EEC_COUNT
};

// The curve with this id, or null when the id read as unsigned is past the
// last curve (negative ids included).
EasingFunction getEasingFunction(s32 id);

// The curve's value at t; b itself for an unknown id.
f32 easeByIndex(s32 id, f32 t, f32 b, f32 c);

f32 easeLinear(f32 t, f32 b, f32 c);
f32 easeQuadraticIn(f32 t, f32 b, f32 c);
f32 easeQuadraticOut(f32 t, f32 b, f32 c);
f32 easeQuadraticInOut(f32 t, f32 b, f32 c);
f32 easeCubicIn(f32 t, f32 b, f32 c);
f32 easeCubicOut(f32 t, f32 b, f32 c);
f32 easeCubicInOut(f32 t, f32 b, f32 c);
f32 easeQuarticIn(f32 t, f32 b, f32 c);
f32 easeQuarticOut(f32 t, f32 b, f32 c);
f32 easeQuarticInOut(f32 t, f32 b, f32 c);
f32 easeQuinticIn(f32 t, f32 b, f32 c);
f32 easeQuinticOut(f32 t, f32 b, f32 c);
f32 easeQuinticInOut(f32 t, f32 b, f32 c);
f32 easeExponentialIn(f32 t, f32 b, f32 c);
f32 easeExponentialOut(f32 t, f32 b, f32 c);
f32 easeExponentialInOut(f32 t, f32 b, f32 c);
f32 easeSineIn(f32 t, f32 b, f32 c);
f32 easeSineOut(f32 t, f32 b, f32 c);
f32 easeSineInOut(f32 t, f32 b, f32 c);
f32 easeCircularIn(f32 t, f32 b, f32 c);
f32 easeCircularOut(f32 t, f32 b, f32 c);
f32 easeCircularInOut(f32 t, f32 b, f32 c);
f32 easeElasticIn(f32 t, f32 b, f32 c);
f32 easeElasticOut(f32 t, f32 b, f32 c);
f32 easeElasticInOut(f32 t, f32 b, f32 c);
f32 easeBounceIn(f32 t, f32 b, f32 c);
f32 easeBounceOut(f32 t, f32 b, f32 c);
f32 easeBounceInOut(f32 t, f32 b, f32 c);
f32 easeBackIn(f32 t, f32 b, f32 c);
f32 easeBackOut(f32 t, f32 b, f32 c);
f32 easeBackInOut(f32 t, f32 b, f32 c);

} // namespace qen
