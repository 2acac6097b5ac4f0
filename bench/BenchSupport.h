// Shared pieces of the benchmarks that set one of our operations against a
// standard or library counterpart in the same run.
//
// PairTimer times both halves of a case in every iteration, in alternating
// order, hands our time to the benchmark as the manual iteration time (cases
// register UseManualTime()) and reports the median time of each half and the
// ratio of the medians (ours / theirs) as counters. A pair is only worth its
// ratio when both halves did the same work: halves that return a value have
// the two values compared on every run, and cases compare larger outputs
// with check(). A difference fails the case and makes the benchmark program
// exit with status 1 (see BenchMain.cpp); it never fails the build.

#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

namespace qen {
namespace bench {

// How a case's two times are shown: counter names and seconds-to-unit factor.
struct SPairCounters {
    const char* Ours;
    const char* Theirs;
    double UnitsPerSecond;
};

// Nanoseconds per item, for cases that run many small operations.
constexpr SPairCounters kNanosecondsAgainstStd{"ours_ns", "std_ns", 1e9};
// Microseconds per iteration, for whole-container operations.
constexpr SPairCounters kMicrosecondsAgainstStd{"ours_us", "std_us", 1e6};

// Set once any case found its halves disagreeing or could not run; the
// program's exit status reports it.
inline bool& anyCaseFailed() {
    static bool failed = false;
    return failed;
}

// Ends the case with the message and marks the run as failed.
inline void failCase(benchmark::State& state, const std::string& message) {
    anyCaseFailed() = true;
    state.SkipWithError(message.c_str());
}

// The middle value (the mean of the two middle ones for an even count).
inline double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    const size_t middle = samples.size() / 2;
    std::nth_element(samples.begin(), samples.begin() + middle, samples.end());
    const double upper = samples[middle];
    if (samples.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(samples.begin(), samples.begin() + middle);
    return (lower + upper) / 2;
}

// The value below which the share `fraction` (0 to 1) of the samples lie:
// the nearest sample by rank.
inline double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty())
        return 0;
    const double clamped = std::min(std::max(fraction, 0.0), 1.0);
    const size_t rank = static_cast<size_t>(clamped * static_cast<double>(samples.size() - 1) + 0.5);
    std::nth_element(samples.begin(), samples.begin() + rank, samples.end());
    return samples[rank];
}

class PairTimer {
public:
    enum class ETimeSource {
        // Steady wall time.
        Wall,
        // CPU time of this thread: on shared build machines wall time would
        // charge one half for the other processes that preempt it.
        ThreadCpu,
    };

    explicit PairTimer(ETimeSource source = ETimeSource::Wall) : Source(source) {}

    // The halves swap places every iteration so that neither always meets
    // the warmer caches or the memory the other has just freed. Halves that
    // return a value must return equal values (compared with ==); the values
    // are also kept from the optimiser.
    template <typename Ours, typename Theirs>
    void run(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
        using OursResult = std::decay_t<decltype(ours())>;
        using TheirsResult = std::decay_t<decltype(theirs())>;
        static_assert(std::is_void_v<OursResult> == std::is_void_v<TheirsResult>,
                      "either both halves return a result to compare or neither does");
        if constexpr (std::is_void_v<OursResult>) {
            timeBoth(state, ours, theirs);
        } else {
            OursResult oursResult{};
            TheirsResult theirsResult{};
            timeBoth(
                state, [&] { oursResult = ours(); }, [&] { theirsResult = theirs(); });
            benchmark::DoNotOptimize(oursResult);
            benchmark::DoNotOptimize(theirsResult);
            check(state, oursResult == theirsResult, "the halves returned different results");
        }
    }

    // Compares what the halves produced where it is too large to return.
    void check(benchmark::State& state, bool same, const char* what) {
        if (!same && !Failed) {
            Failed = true;
            failCase(state, what);
        }
    }

    // The median time of each half's iterations in seconds, for cases that
    // report counters of their own; 0 before the first iteration.
    double oursMedian() const { return median(OursSeconds); }
    double theirsMedian() const { return median(TheirsSeconds); }
    // The same for another share of the iterations (0.99: all but the
    // slowest one in a hundred).
    double oursPercentile(double fraction) const { return percentile(OursSeconds, fraction); }
    double theirsPercentile(double fraction) const { return percentile(TheirsSeconds, fraction); }

    // Median time of each half per item (itemsPerIteration items each
    // iteration) in the counters' unit, and the ratio of the medians.
    void report(benchmark::State& state, const SPairCounters& counters, double itemsPerIteration = 1) const {
        if (Failed || OursSeconds.empty())
            return;
        const double ours = median(OursSeconds) / itemsPerIteration;
        const double theirs = median(TheirsSeconds) / itemsPerIteration;
        state.counters[counters.Ours] = ours * counters.UnitsPerSecond;
        state.counters[counters.Theirs] = theirs * counters.UnitsPerSecond;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    }

private:
    using Clock = std::chrono::steady_clock;

    template <typename Ours, typename Theirs>
    void timeBoth(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
        double oursSeconds;
        double theirsSeconds;
        if (OursFirst) {
            oursSeconds = timed(ours);
            theirsSeconds = timed(theirs);
        } else {
            theirsSeconds = timed(theirs);
            oursSeconds = timed(ours);
        }
        OursFirst = !OursFirst;
        OursSeconds.push_back(oursSeconds);
        TheirsSeconds.push_back(theirsSeconds);
        state.SetIterationTime(oursSeconds);
    }

    static double threadCpuSeconds() {
        timespec cpu;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
    }

    template <typename Operation>
    double timed(Operation& operation) const {
        if (Source == ETimeSource::ThreadCpu) {
            const double start = threadCpuSeconds();
            operation();
            return threadCpuSeconds() - start;
        }
        const Clock::time_point start = Clock::now();
        operation();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    ETimeSource Source;
    bool OursFirst = true;
    bool Failed = false;
    std::vector<double> OursSeconds;
    std::vector<double> TheirsSeconds;
};

// The common case: both halves timed in every iteration with nothing else
// to check, then each half's median time per item (itemsPerIteration items
// each iteration) and their ratio.
template <typename Ours, typename Theirs>
void runPairCase(
    benchmark::State& state, const SPairCounters& counters, double itemsPerIteration, Ours&& ours, Theirs&& theirs) {
    PairTimer timer;
    for (auto _ : state)
        timer.run(state, ours, theirs);
    timer.report(state, counters, itemsPerIteration);
}

} // namespace bench
} // namespace qen
