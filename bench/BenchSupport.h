// Shared pieces of the benchmarks that set one of our operations against a
// standard or library counterpart in the same run.
//
// PairTimer times both halves of a case in every iteration, hands our time to
// the benchmark as the manual iteration time (cases register UseManualTime())
// and reports both totals and their ratio (ours / theirs) as counters.

#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
    // the warmer caches or the memory the other has just freed. A half that
    // returns a value has it kept from the optimiser.
    template <typename Ours, typename Theirs>
    void run(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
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
        OursTotal += oursSeconds;
        TheirsTotal += theirsSeconds;
        OursTimes.push_back(oursSeconds);
        TheirsTimes.push_back(theirsSeconds);
        state.SetIterationTime(oursSeconds);
    }

    // The median time of each half's iterations in seconds, for cases whose
    // single iterations vary widely (a GPU or a shared machine); 0 before
    // the first iteration.
    double oursMedian() const { return median(OursTimes); }
    double theirsMedian() const { return median(TheirsTimes); }

    // Mean time of each half per item (itemsPerIteration items each
    // iteration) in the counters' unit, and the ratio ours / theirs.
    void report(benchmark::State& state, const SPairCounters& counters, double itemsPerIteration = 1) const {
        const double items = static_cast<double>(state.iterations()) * itemsPerIteration;
        state.counters[counters.Ours] = OursTotal / items * counters.UnitsPerSecond;
        state.counters[counters.Theirs] = TheirsTotal / items * counters.UnitsPerSecond;
        state.counters["ratio"] = TheirsTotal > 0 ? OursTotal / TheirsTotal : 0;
    }

private:
    using Clock = std::chrono::steady_clock;

    static double median(std::vector<double> times) {
        if (times.empty())
            return 0;
        const size_t middle = times.size() / 2;
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(middle), times.end());
        return times[middle];
    }

    static double threadCpuSeconds() {
        timespec cpu;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
    }

    template <typename Operation>
    static void call(Operation& operation) {
        if constexpr (std::is_void_v<decltype(operation())>)
            operation();
        else
            benchmark::DoNotOptimize(operation());
    }

    template <typename Operation>
    double timed(Operation& operation) const {
        if (Source == ETimeSource::ThreadCpu) {
            const double start = threadCpuSeconds();
            call(operation);
            return threadCpuSeconds() - start;
        }
        const Clock::time_point start = Clock::now();
        call(operation);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    ETimeSource Source;
    bool OursFirst = true;
    double OursTotal = 0;
    double TheirsTotal = 0;
    std::vector<double> OursTimes;
    std::vector<double> TheirsTimes;
};

} // namespace bench
} // namespace qen
