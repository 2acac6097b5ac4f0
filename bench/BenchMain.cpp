// The main function of every benchmark program: Google Benchmark's own, but
// the exit status is 1 when a case found its two halves disagreeing or could
// not run, so that a script running the benchmarks notices.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return qen::bench::anyCaseFailed() ? 1 : 0;
}
