// The name registry against a hash map of std::string with a vector for the
// reverse direction, the obvious stand-in, on the same names in one run.
//
// Each case times our half and the standard half in every iteration and
// reports both median times and their ratio (ours / std) as counters. The
// registry is the process-wide one, so both sides are filled once with the
// same names and the interning of new names runs last, growing both sides
// alike. One more case sets the registry's ordered name tree against
// std::map. The two sides issue different ids, so each half counts the names
// that got the id its side gave them when it was filled (all of them, when
// both work) and the counts are compared.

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

    u32 getCount() const { return static_cast<u32>(Names.size()); }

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
    // The id of each name, in the order of the names.
    std::vector<u32> ourIdOfName;
    std::vector<u32> stdIdOfName;
    // The same ids, shuffled, for the reverse direction.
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
            ourIdOfName.push_back(CNameRegistry::instance().getId(ourNames.back()));
            stdIdOfName.push_back(table.getId(name));
            tree.emplace(name, stdIdOfName.back());
        }
        ourIds = ourIdOfName;
        stdIds = stdIdOfName;
        std::shuffle(ourIds.begin(), ourIds.end(), std::mt19937(kRandomSeed + 1));
        std::shuffle(stdIds.begin(), stdIds.end(), std::mt19937(kRandomSeed + 1));
    }
};

Data& data() {
    static Data d;
    return d;
}

// How many of the known names `idOf(i)`, the lookup of name i, gives the id
// its side gave that name when it was filled.
template <typename IdOf>
u32 countKnown(const std::vector<u32>& idOfName, IdOf&& idOf) {
    u32 known = 0;
    for (u32 i = 0; i < kKnownNames; ++i)
        known += idOf(i) == idOfName[i];
    return known;
}

// Our lookup of every known name from its ready-made string.
u32 ourKnownFromStrings(Data& d) {
    CNameRegistry& registry = CNameRegistry::instance();
    return countKnown(d.ourIdOfName, [&](u32 i) { return registry.getId(d.ourNames[i]); });
}

template <typename Ours, typename Theirs>
void pairPerName(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
    qen::bench::runPairCase(state, qen::bench::kNanosecondsAgainstStd, kKnownNames, ours, theirs);
}

// Name to id for names already interned, from ready-made strings.
void NameToIdKnown(benchmark::State& state) {
    Data& d = data();
    pairPerName(
        state,
        [&] { return ourKnownFromStrings(d); },
        [&] { return countKnown(d.stdIdOfName, [&](u32 i) { return d.table.getId(d.stdNames[i]); }); });
}

// The same lookups against std::map: the ratio shows our tree against the
// standard tree rather than against hashing.
void NameToIdKnownVsStdTree(benchmark::State& state) {
    Data& d = data();
    pairPerName(
        state,
        [&] { return ourKnownFromStrings(d); },
        [&] {
            return countKnown(d.stdIdOfName, [&](u32 i) { return d.tree.try_emplace(d.stdNames[i], 0).first->second; });
        });
}

// Name to id from raw text, as when a reader hands over a name: each side
// first builds its own string.
void NameToIdFromText(benchmark::State& state) {
    Data& d = data();
    pairPerName(
        state,
        [&] { return countKnown(d.ourIdOfName, [&](u32 i) { return SNameId(d.stdNames[i].c_str()).getId(); }); },
        [&] {
            return countKnown(d.stdIdOfName, [&](u32 i) { return d.table.getId(std::string(d.stdNames[i].c_str())); });
        });
}

void IdToName(benchmark::State& state) {
    Data& d = data();
    CNameRegistry& registry = CNameRegistry::instance();
    pairPerName(
        state,
        [&] {
            u32 sum = 0;
            for (u32 id : d.ourIds)
                sum += registry.getName(id).size();
            return sum;
        },
        [&] {
            u32 sum = 0;
            for (u32 id : d.stdIds)
                sum += static_cast<u32>(d.table.getName(id).size());
            return sum;
        });
}

// Interning names never seen before; each iteration brings its own batch.
// Each half answers how many new ids its side issued.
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
                const u32 before = registry.getCount();
                u32 last = 0;
                for (const stringc& name : ourNames)
                    last = registry.getId(name);
                benchmark::DoNotOptimize(last);
                return registry.getCount() - before;
            },
            [&] {
                const u32 before = d.table.getCount();
                u32 last = 0;
                for (const std::string& name : stdNames)
                    last = d.table.getId(name);
                benchmark::DoNotOptimize(last);
                return d.table.getCount() - before;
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
