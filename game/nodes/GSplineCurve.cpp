#include "game/nodes/GSplineCurve.h"

#include "core/Log.h"
#include "core/math/Rounding.h"

#include <algorithm>
#include <cmath>

namespace qen {

namespace {

// The arc-length walk's first parameter step, and how far a sample may miss
// the asked step before the parameter step is corrected once.
constexpr f32 kFirstParameterStep = 0.01f;
constexpr f32 kStepMissTolerance = 0.3f;
// Resampling measures the curve in steps this much finer than the spacing.
constexpr f32 kResampleStepDivisor = 1.6f;
// The last table entry must reach this far past a resampled point's length.
constexpr f32 kResampleLengthMargin = 0.1f;
// Arc-length steps below this (or not finite) would make the walk endless or
// its table as large as memory: spacings come from configuration files.
constexpr f32 kMinArcLengthStep = 0.01f;
// More resampled points than this cannot come out of any table.

f32 distance(const core::vector2df& a, const core::vector2df& b) { return (b - a).getLength(); }

bool isUsableStep(f32 step) { return std::isfinite(step) && step >= kMinArcLengthStep; }

} // namespace

void GSplineCurve::setRoundingFactor(f32 factor) {
    // NaN counts as the smallest factor.
    const f32 clamped = factor > kMinRoundingFactor ? std::min(factor, kMaxRoundingFactor) : kMinRoundingFactor;
    Tension = 1.f / clamped;
    Dirty = true;
}

void GSplineCurve::clear() {
    Points.set_used(0);
    Tangents.set_used(0);
    ArcLengths.set_used(0);
}

void GSplineCurve::addPoint(const core::vector2df& point) {
    Points.push_back(point);
    Dirty = true;
}

core::vector2df GSplineCurve::getPoint(u32 index) const {
    return index < Points.size() ? Points[index] : core::vector2df();
}

void GSplineCurve::computeTangents() {
    const u32 n = Points.size();
    if (n <= 1) {
        Closed = false;
        return;
    }
    Closed = Points[n - 1] == Points[0];
    Tangents.set_used(n);
    const f32 scale = 0.5f * Tension;
    Tangents[0] = (Points[1] - (Closed ? Points[n - 2] : Points[0])) * scale;
    for (u32 i = 1; i + 1 < n; ++i)
        Tangents[i] = (Points[i + 1] - Points[i - 1]) * scale;
    Tangents[n - 1] = Closed ? Tangents[0] : (Points[n - 1] - Points[n - 2]) * scale;
}

void GSplineCurve::updateTangents() {
    if (!Dirty)
        return;
    computeTangents();
    Dirty = false;
}

void GSplineCurve::locate(f32 t, u32& segment, f32& u) const {
    const f32 s = t * static_cast<f32>(Points.size() - 1);
    segment = static_cast<u32>(s);
    u = s - static_cast<f32>(segment);
}

core::vector2df GSplineCurve::getSegmentPoint(u32 segment, f32 u) {
    updateTangents();
    if (Points.size() < 2 || segment >= Points.size() - 1)
        return core::vector2df();
    if (u <= kParameterTolerance)
        return Points[segment];
    if (u >= kParameterEnd)
        return Points[segment + 1];
    const f32 u2 = u * u;
    const f32 u3 = u2 * u;
    const f32 h00 = 2.f * u3 - 3.f * u2 + 1.f;
    const f32 h01 = -2.f * u3 + 3.f * u2;
    const f32 h10 = u3 - 2.f * u2 + u;
    const f32 h11 = u3 - u2;
    return Points[segment] * h00 + Points[segment + 1] * h01 + Tangents[segment] * h10 + Tangents[segment + 1] * h11;
}

core::vector2df GSplineCurve::getPointAt(f32 t) {
    const u32 n = Points.size();
    if (n <= 1)
        return core::vector2df();
    // Written so that NaN answers the first point instead of a segment
    // index made from it.
    if (!(t > kParameterTolerance))
        return Points[0];
    if (t >= kParameterEnd)
        return Points[n - 1];
    u32 segment = 0;
    f32 u = 0.f;
    locate(t, segment, u);
    return getSegmentPoint(segment, u);
}

core::vector2df GSplineCurve::getTangentAt(f32 t) {
    const u32 n = Points.size();
    if (n <= 1)
        return core::vector2df();
    u32 segment = 0;
    f32 u = 0.f;
    if (!(t > kParameterTolerance)) {
        segment = 0;
        u = 0.f;
    } else if (t >= kParameterEnd) {
        segment = n - 2;
        u = 1.f;
    } else {
        locate(t, segment, u);
    }
    updateTangents();
    const f32 u2 = u * u;
    return Points[segment] * (6.f * u2 - 6.f * u) + Points[segment + 1] * (-6.f * u2 + 6.f * u) +
           Tangents[segment] * (3.f * u2 - 4.f * u + 1.f) + Tangents[segment + 1] * (3.f * u2 - 2.f * u);
}

void GSplineCurve::buildArcLengthTable(f32 step) {
    const u32 n = Points.size();
    if (n < 2)
        return;
    if (!isUsableStep(step)) {
        core::log(ELL_ERROR, "Spline curve: arc-length step %g is too small, the table is left as it was", step);
        return;
    }
    core::vector2df previous = Points[0];
    ArcLengths.set_used(0);
    ArcLengths.push_back(core::vector2df(0.f, 0.f));
    f32 length = 0.f;
    f32 t = 0.f;
    f32 dt = kFirstParameterStep;
    for (;;) {
        core::vector2df sample = getPointAt(t + dt);
        f32 d = distance(previous, sample);
        if (std::fabs(d - step) > kStepMissTolerance) {
            dt = dt * step / d;
            sample = getPointAt(t + dt);
            d = distance(previous, sample);
        }
        // A step that no longer moves t (or is not a number) ends the walk
        // as reaching the end would.
        if (!(t + dt > t))
            break;
        t += dt;
        if (t >= 1.f)
            break;
        length += d;
        ArcLengths.push_back(core::vector2df(length, t));
        previous = sample;
        dt = dt * step / d;
    }
    ArcLengths.push_back(core::vector2df(ArcLengths.getLast().x + distance(previous, Points[n - 1]), 1.f));
}

void GSplineCurve::resample(f32 spacing) {
    if (Points.size() < 2)
        return;
    const f32 step = spacing / kResampleStepDivisor;
    if (!isUsableStep(step)) {
        core::log(ELL_ERROR, "Spline curve: resampling spacing %g is too small, the curve is left as it was", spacing);
        return;
    }
    GSplineCurve source(*this);
    source.computeTangents();
    source.buildArcLengthTable(step);
    const core::array<core::vector2df>& table = source.ArcLengths;
    if (table.size() < 2)
        return;

    clear();
    Points.push_back(source.Points[0]);
    Dirty = true;

    const f32 counted = std::floor((table.getLast().x - kResampleLengthMargin) / spacing);
    const u32 count = counted > 0.f ? static_cast<u32>(core::saturatingTruncate(counted)) : 0;
    f32 at = spacing;
    u32 j = 0;
    for (u32 k = 0; k < count; ++k) {
        while (j < table.size() && at > table[j].x)
            ++j;
        if (j == 0 || j >= table.size() - 1)
            break;
        const core::vector2df& before = table[j - 1];
        const core::vector2df& after = table[j];
        const f32 t = before.y + (at - before.x) * (after.y - before.y) / (after.x - before.x);
        Points.push_back(source.getPointAt(t));
        Dirty = true;
        at += spacing;
    }
    computeTangents();
}

} // namespace qen
