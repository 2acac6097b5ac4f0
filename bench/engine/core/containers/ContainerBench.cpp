// Engine containers against their standard library counterparts.
//
// Each case runs our operation and the standard one on the same data in every
// iteration and reports both median times and their ratio (ours / std) as
// counters; both halves return what they built or found, which must agree.
// The iteration time shown is ours.

#include "core/containers/Array.h"
#include "core/containers/Map.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using qen::u32;
using qen::u64;
using qen::bench::PairTimer;
using qen::core::array;
using qen::core::map;

namespace {

// Seeded random keys feed five cases: appending, sorting, binary search, map insertion and map
// lookup. Each case builds its inputs before the timed loop, so only the container work falls
// inside the two halves. Four cases hand their halves to runPairCase as lambdas; the sort case
// drives PairTimer itself, because it compares whole sequences rather than one returned number.
// The registrations at the end supply the key counts that the cases read through state.range.
constexpr u32 kRandomSeed = 20240611;

// The standard fixes the output of mt19937, so a count and seed give the same keys on every
// platform. Keys may repeat: a million draws from 2^32 values hold about 116 equal pairs.
std::vector<u32> randomKeys(u32 count, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u32> keys(count);
    for (u32& key : keys)
        key = random();
    return keys;
}

// A cheap digest of a sequence, so that building halves can be compared.
u64 contentSum(const u32* values, size_t count) {
    // The sum depends on order: {1, 2} gives 1 * 31 + 2 + 2 = 35, while {2, 1} gives 65. Overflow
    // wraps, which is harmless in a digest.
    u64 sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = sum * 31 + values[i];
    // Adding the count tells apart sequences that differ only in leading zeros: empty gives 0, {0}
    // gives 1.
    return sum + count;
}

void ArrayPushBackVsVector(benchmark::State& state) {
    const std::vector<u32> keys = randomKeys(static_cast<u32>(state.range(0)), kRandomSeed);
    // An item count of 1 reports the time of the whole pass rather than of one key.
    qen::bench::runPairCase(
        state,
        qen::bench::kMicrosecondsAgainstStd,
        1,
        [&] {
            // Built empty and without a reserve in each run, so the cost of growing, and of
            // freeing at the end, is part of the measurement.
            array<u32> ours;
            for (u32 key : keys)
                ours.push_back(key);
            return contentSum(ours.pointer(), ours.size());
        },
        [&] {
            std::vector<u32> theirs;
            for (u32 key : keys)
                theirs.push_back(key);
            return contentSum(theirs.data(), theirs.size());
        });
}

void ArraySortVsStdSort(benchmark::State& state) {
    const std::vector<u32> keys = randomKeys(static_cast<u32>(state.range(0)), kRandomSeed);
    // Kept unsorted for the whole case; each iteration sorts a fresh copy, since a second sort of
    // the same array would meet ordered input.
    array<u32> unsorted;
    for (u32 key : keys)
        unsorted.push_back(key);
    // Our result is copied out inside its half, as the standard half sorts
    // its copy in place.
    std::vector<u32> oursSorted;
    // Both result vectors live outside the loop, so later iterations reuse their capacity.
    std::vector<u32> theirsSorted;
    PairTimer timer;
    for (auto _ : state) {
        // Both halves include one copy of the input, so the ratio is of sorts.
        timer.run(
            state,
            [&] {
                array<u32> ours = unsorted;
                ours.sort();
                oursSorted.assign(ours.pointer(), ours.pointer() + ours.size());
            },
            [&] {
                // Assignment puts the unsorted keys back over the previous iteration's sorted
                // result.
                theirsSorted = keys;
                std::sort(theirsSorted.begin(), theirsSorted.end());
            });
        // Runs after both halves have finished, so the comparison is not timed.
        timer.check(state, oursSorted == theirsSorted, "the sorted sequences differ");
    }
    timer.report(state, qen::bench::kMicrosecondsAgainstStd);
}

// Half of the queries are present, half are (almost surely) absent.
std::vector<u32> mixedQueries(const std::vector<u32>& keys) {
    // The next seed gives a different sequence. With 100000 keys, a random query hits one with a
    // chance of about 0.002%.
    std::vector<u32> queries = randomKeys(static_cast<u32>(keys.size()), kRandomSeed + 1);
    // Even positions are overwritten with real keys, and the multiplier scatters them: with 1000
    // keys, query 2 takes key 15838 % 1000 = 838. An empty key list skips the loop, so the modulo
    // never sees zero.
    for (size_t i = 0; i < queries.size(); i += 2)
        queries[i] = keys[(i * 7919) % keys.size()];
    return queries;
}

void ArrayBinarySearchVsStd(benchmark::State& state) {
    const std::vector<u32> keys = randomKeys(static_cast<u32>(state.range(0)), kRandomSeed);
    const std::vector<u32> queries = mixedQueries(keys);
    array<u32> ours;
    for (u32 key : keys)
        ours.push_back(key);
    // Both sequences must be ordered before any search; sorting here keeps that cost out of the
    // halves.
    ours.sort();
    std::vector<u32> theirs = keys;
    std::sort(theirs.begin(), theirs.end());
    // The second argument picks the standard rival: lower_bound yields a position, binary_search
    // only a yes or no.
    const bool useLowerBound = state.range(1) != 0;
    state.SetLabel(useLowerBound ? "vs lower_bound" : "vs binary_search");

    qen::bench::runPairCase(
        state,
        qen::bench::kMicrosecondsAgainstStd,
        1,
        [&] {
            u32 found = 0;
            for (u32 query : queries)
                found += ours.binarySearch(query) >= 0;
            return found;
        },
        [&] {
            u32 found = 0;
            for (u32 query : queries) {
                if (useLowerBound) {
                    auto at = std::lower_bound(theirs.begin(), theirs.end(), query);
                    // lower_bound stops at the first element not less than the query, so a hit
                    // needs both tests, the end test first. In {3, 7}, query 5 lands on 7 and is
                    // not counted; query 9 lands on the end, which must not be dereferenced.
                    found += at != theirs.end() && *at == query;
                } else {
                    found += std::binary_search(theirs.begin(), theirs.end(), query);
                }
            }
            return found;
        });
}

void MapInsertVsStdMap(benchmark::State& state) {
    const std::vector<u32> keys = randomKeys(static_cast<u32>(state.range(0)), kRandomSeed);
    qen::bench::runPairCase(
        state,
        qen::bench::kMicrosecondsAgainstStd,
        1,
        [&] {
            map<u32, u32> ours;
            for (u32 key : keys)
                ours.insert(key, key);
            // emplace ignores a repeated key, so the sizes agree only if our insert also keeps one
            // entry per key.
            return ours.size();
        },
        [&] {
            std::map<u32, u32> theirs;
            for (u32 key : keys)
                theirs.emplace(key, key);
            return static_cast<u32>(theirs.size());
        });
}

void MapFindVsStdMap(benchmark::State& state) {
    const std::vector<u32> keys = randomKeys(static_cast<u32>(state.range(0)), kRandomSeed);
    const std::vector<u32> queries = mixedQueries(keys);
    // Both maps are filled once and then only searched, so insertion does not enter the lookup
    // times.
    map<u32, u32> ours;
    std::map<u32, u32> theirs;
    for (u32 key : keys) {
        ours.insert(key, key);
        theirs.emplace(key, key);
    }
    qen::bench::runPairCase(
        state,
        qen::bench::kMicrosecondsAgainstStd,
        1,
        [&] {
            u32 found = 0;
            for (u32 query : queries)
                found += ours.find(query) != nullptr;
            return found;
        },
        [&] {
            u32 found = 0;
            for (u32 query : queries)
                found += theirs.find(query) != theirs.end();
            return found;
        });
}

// UseManualTime takes the iteration time that the code reports, instead of the clock around the
// loop body, which would cover both halves.
BENCHMARK(ArrayPushBackVsVector)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime();
BENCHMARK(ArraySortVsStdSort)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime();
// Same key count twice; the second number becomes state.range(1) and selects the standard search.
BENCHMARK(ArrayBinarySearchVsStd)->Args({100000, 0})->Args({100000, 1})->UseManualTime();
BENCHMARK(MapInsertVsStdMap)->Arg(1000)->Arg(100000)->UseManualTime();
BENCHMARK(MapFindVsStdMap)->Arg(1000)->Arg(100000)->UseManualTime();

} // namespace
