// One tick of a key-frame animator moving one float property of a node,
// against a hand-written lerp of the same value: the same time kept in a
// float, the same wrap at the end of the loop, the same whole-millisecond
// factor and the same formula, stored through a setter. The animator loops
// from 0 to 1 over a second, ticked every 16 ms, so every tick interpolates
// and pushes the value into the node through its property table. Both halves
// tick 1,000 times per run and answer the value they reached last, which
// must be the same float. Reports both median times per tick and their
// ratio (ours / lerp).

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"
#include "scene/BaseNode.h"
#include "scene/KeyFrameAnimator.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

using namespace qen;

namespace {

constexpr u32 kTicksPerRun = 1000;
constexpr u32 kTickMs = 16;
constexpr u32 kLoopMs = 1000;
constexpr f32 kFrom = 0.f;
constexpr f32 kTo = 1.f;

// Nanoseconds per tick.
constexpr bench::SPairCounters kAgainstLerp{"ours_ns", "lerp_ns", 1e9};

// A node with one float property, as a fading sprite has its alpha.
class FadingNode : public BaseNode {
    QEN_PROPERTY_TABLE(FadingNode, BaseNode, QEN_PROPERTY("Alpha", setAlpha, getAlpha))

    void setAlpha(f32 alpha) { Alpha = alpha; }
    f32 getAlpha() const { return Alpha; }

    f32 Alpha = 0.f;
};

// The hand-written side: the fading value and its clock.
class PlainFade {
public:
    void setAlpha(f32 alpha) { Alpha = alpha; }

    void tick(u32 elapsed) {
        Time += static_cast<f32>(elapsed);
        while (Time >= static_cast<f32>(kLoopMs))
            Time -= static_cast<f32>(kLoopMs);
        const f32 factor = static_cast<f32>(static_cast<u32>(Time)) / static_cast<f32>(kLoopMs);
        setAlpha(kFrom + (kTo - kFrom) * factor);
    }

    f32 Alpha = 0.f;

private:
    f32 Time = 0.f;
};

SKeyFrame keyFrame(f32 value, u32 t, s32 jump, s32 interpolation) {
    SKeyFrame frame;
    frame.values.push_back(core::refptr<IPropertyData>(new CPropertyDataFloat(value)));
    frame.t = t;
    frame.g = jump;
    frame.i = interpolation;
    return frame;
}

void KeyFrameTickVsLerp(benchmark::State& state) {
    core::refptr<FadingNode> node(new FadingNode());
    core::refptr<CScheduler> scheduler(new CScheduler());
    core::refptr<KeyFrameAnimator> animator(new KeyFrameAnimator());
    core::refptr<CProperties> animated(new CProperties());
    const core::refptr<IPropertyData> start(new CPropertyDataFloat(kFrom));
    animated->set("Alpha", start.get());
    animator->setProperties(animated.get());
    animator->addKeyFrame(keyFrame(kFrom, 0, SKeyFrame::kNoJump, SKeyFrame::kStep));
    // Reaching the end jumps back to the start: a loop.
    animator->addKeyFrame(keyFrame(kTo, kLoopMs, 0, SKeyFrame::kLinear));
    animator->bind(node.get());
    animator->apply(true, 0.f);
    animator->start(scheduler.get());
    PlainFade plain;

    bench::PairTimer timer(bench::PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                for (u32 i = 0; i < kTicksPerRun; ++i)
                    animator->tick(kTickMs);
                return node->Alpha;
            },
            [&] {
                for (u32 i = 0; i < kTicksPerRun; ++i)
                    plain.tick(kTickMs);
                return plain.Alpha;
            });
    }
    timer.report(state, kAgainstLerp, kTicksPerRun);
    animator->stop(false, false);
}

} // namespace

BENCHMARK(KeyFrameTickVsLerp)->UseManualTime();
