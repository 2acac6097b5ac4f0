// A benchmark program built only for the tests: one case whose halves agree,
// one whose halves disagree and one that cannot run, each picked with
// --benchmark_filter. The tests check the exit status that the shared main
// function gives each of them.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

void AgreeingHalves(benchmark::State& state) {
    qen::bench::runPairCase(
        state, qen::bench::kNanosecondsAgainstStd, 1, [] { return 7; }, [] { return 7; });
}
BENCHMARK(AgreeingHalves)->UseManualTime()->Iterations(3);

void DisagreeingHalves(benchmark::State& state) {
    qen::bench::runPairCase(
        state, qen::bench::kNanosecondsAgainstStd, 1, [] { return 7; }, [] { return 8; });
}
BENCHMARK(DisagreeingHalves)->UseManualTime()->Iterations(3);

// Larger outputs are compared by the case itself.
void DisagreeingOutputs(benchmark::State& state) {
    qen::bench::PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state, [] {}, [] {});
        timer.check(state, false, "the two outputs differ");
    }
}
BENCHMARK(DisagreeingOutputs)->UseManualTime()->Iterations(3);

void CouldNotRun(benchmark::State& state) {
    qen::bench::failCase(state, "no device for this case");
    for (auto _ : state) {
    }
}
BENCHMARK(CouldNotRun)->Iterations(3);

} // namespace
