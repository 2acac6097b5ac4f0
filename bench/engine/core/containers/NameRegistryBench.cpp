// The name registry against a hash map of std::string with a vector for the
// reverse direction, the obvious stand-in, on the same names in one run.
//
// Each case times our half and the standard half in every iteration and
// reports both times and their ratio (ours / std) as counters. The registry is
// the process-wide one, so both sides are filled once with the same names and
// the interning of new names runs last, growing both sides alike. One more
// case sets the registry's ordered name tree against std::map.

#include "core/containers/CNameRegistry.h"
#include "core/containers/SNameId.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using qen::CNameRegistry;
using qen::SNameId;
using qen::u32;
using qen::bench::PairTimer;
using qen::core::stringc;

namespace {

constexpr u32 kRandomSeed = 20240612;
constexpr u32 kKnownNames = 4000;
constexpr u32 kNewNamesPerIteration = 1000;
constexpr int kNewNameIterations = 100;

// Names of the shape the engine interns: property, state and event names on
// their own and prefixed by an owner, so many share long prefixes.
std::vector<std::string> makeNames(u32 count, const std::string& salt) {
    static const char* const stems[] = {
        "Position", "Color", "Size", "Visible", "Text", "Alpha", "NavTo", "NavBackFrom", "OnClick", "Template"};
    std::vector<std::string> names;
    names.reserve(count);
    for (u32 i = 0; i < count; ++i) {
        const std::string stem = stems[i % 10];
        if (i % 3 == 0)
            names.push_back(stem + salt + std::to_string(i));
        else
            names.push_back("Scene" + std::to_string(i % 37) + ".Button" + std::to_string(i) + salt + "." + stem);
    }
    return names;
}

// The standard stand-in: the same get-or-add rule and dense ids.
class StdNameTable {
public:
    u32 getId(const std::string& name) {
        const auto result = Ids.try_emplace(name, static_cast<u32>(Names.size() + 1));
        if (result.second)
            Names.push_back(&result.first->first);
        return result.first->second;
    }

    const std::string& getName(u32 id) const {
        static const std::string empty;
        const u32 index = id - 1;
        return index < Names.size() ? *Names[index] : empty;
    }

private:
    std::unordered_map<std::string, u32> Ids;
    std::vector<const std::string*> Names;
};

struct Data {
    std::vector<std::string> stdNames = makeNames(kKnownNames, "");
    std::vector<stringc> ourNames;
    std::vector<u32> ourIds;
    std::vector<u32> stdIds;
    StdNameTable table;
    // An ordered tree of the same names: what the registry's name order
    // costs by itself, apart from our implementation of it.
    std::map<std::string, u32> tree;

    Data() {
        // Queries come in a shuffled order, as names do from scene files.
        std::shuffle(stdNames.begin(), stdNames.end(), std::mt19937(kRandomSeed));
        for (const std::string& name : stdNames) {
            ourNames.emplace_back(name.c_str());
            ourIds.push_back(CNameRegistry::instance().getId(ourNames.back()));
            stdIds.push_back(table.getId(name));
            tree.emplace(name, stdIds.back());
        }
        std::shuffle(ourIds.begin(), ourIds.end(), std::mt19937(kRandomSeed + 1));
        std::shuffle(stdIds.begin(), stdIds.end(), std::mt19937(kRandomSeed + 1));
    }
};

Data& data() {
    static Data d;
    return d;
}

// Name to id for names already interned, from ready-made strings.
void NameToIdKnown(benchmark::State& state) {
    Data& d = data();
    CNameRegistry& registry = CNameRegistry::instance();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                u32 sum = 0;
                for (const stringc& name : d.ourNames)
                    sum += registry.getId(name);
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                u32 sum = 0;
                for (const std::string& name : d.stdNames)
                    sum += d.table.getId(name);
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kKnownNames);
}

// The same lookups against std::map: the ratio shows our tree against the
// standard tree rather than against hashing.
void NameToIdKnownVsStdTree(benchmark::State& state) {
    Data& d = data();
    CNameRegistry& registry = CNameRegistry::instance();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                u32 sum = 0;
                for (const stringc& name : d.ourNames)
                    sum += registry.getId(name);
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                u32 sum = 0;
                for (const std::string& name : d.stdNames)
                    sum += d.tree.try_emplace(name, 0).first->second;
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kKnownNames);
}

// Name to id from raw text, as when a reader hands over a name: each side
// first builds its own string.
void NameToIdFromText(benchmark::State& state) {
    Data& d = data();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                u32 sum = 0;
                for (const std::string& name : d.stdNames)
                    sum += SNameId(name.c_str()).getId();
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                u32 sum = 0;
                for (const std::string& name : d.stdNames)
                    sum += d.table.getId(std::string(name.c_str()));
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kKnownNames);
}

void IdToName(benchmark::State& state) {
    Data& d = data();
    CNameRegistry& registry = CNameRegistry::instance();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                u32 sum = 0;
                for (u32 id : d.ourIds)
                    sum += registry.getName(id).size();
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                u32 sum = 0;
                for (u32 id : d.stdIds)
                    sum += static_cast<u32>(d.table.getName(id).size());
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kKnownNames);
}

// Interning names never seen before; each iteration brings its own batch.
void InternNew(benchmark::State& state) {
    Data& d = data();
    CNameRegistry& registry = CNameRegistry::instance();
    PairTimer timer;
    int batch = 0;
    for (auto _ : state) {
        const std::vector<std::string> stdNames = makeNames(kNewNamesPerIteration, "#" + std::to_string(++batch));
        std::vector<stringc> ourNames;
        for (const std::string& name : stdNames)
            ourNames.emplace_back(name.c_str());
        timer.run(
            state,
            [&] {
                u32 sum = 0;
                for (const stringc& name : ourNames)
                    sum += registry.getId(name);
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                u32 sum = 0;
                for (const std::string& name : stdNames)
                    sum += d.table.getId(name);
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kNewNamesPerIteration);
}

} // namespace

BENCHMARK(NameToIdKnown)->UseManualTime();
BENCHMARK(NameToIdKnownVsStdTree)->UseManualTime();
BENCHMARK(NameToIdFromText)->UseManualTime();
BENCHMARK(IdToName)->UseManualTime();
BENCHMARK(InternNew)->Iterations(kNewNameIterations)->UseManualTime();
