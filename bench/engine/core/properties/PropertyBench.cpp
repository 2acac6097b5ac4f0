// Property tables and property value parsing against the obvious standard
// stand-ins, on the same data in one run.
//
// Lookup: a node-sized table of 30 rows searched linearly by name, against a
// std::unordered_map from std::string to row index. Parsing: the int, float,
// colour and vector values reading their text, against std::from_chars and
// strtof/strtoul doing the same work. Each case times both halves in every
// iteration and reports both per-item times and the ratio ours / std.

#include "core/properties/CPropertyData.h"
#include "core/properties/PropertyContainer.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using qen::s32;
using qen::u32;
using qen::bench::PairTimer;
using qen::core::stringc;

namespace {

constexpr u32 kRandomSeed = 20240705;
constexpr u32 kQueries = 3000;
constexpr u32 kTexts = 2000;

// The rows of a control-like node: the base node's, a control's and a few
// of a drawable's.
const char* const kRowNames[] = {
    "Name",
    "Visible",
    "Position",
    "Rotation",
    "Scale",
    "Bounds",
    "PivotPoint",
    "Skew",
    "TintColor",
    "DefaultState",
    "ChildrenClipped",
    "CanBeHit",
    "DebugDataVisible",
    "BubbleAnimStateEvents",
    "DefaultFocusObject",
    "NavLeftObjectName",
    "NavRightObjectName",
    "NavDownObjectName",
    "NavUpObjectName",
    "TemplateName",
    "Enabled",
    "PressMode",
    "WantFocus",
    "IsFocusOnHover",
    "HoverTrack",
    "AtlasTexture",
    "WrapType",
    "BlendType",
    "AdditiveBlending",
    "FrameIndex",
};
constexpr u32 kRowCount = sizeof(kRowNames) / sizeof(kRowNames[0]);

struct LookupData {
    qen::PropertyTable table;
    std::unordered_map<std::string, s32> map;
    // The same queries for both sides: every row name equally often, plus
    // one in ten that no row has, shuffled.
    std::vector<std::string> stdQueries;
    std::vector<stringc> ourQueries;

    LookupData() {
        std::vector<qen::SPropertyRow> rows;
        for (u32 i = 0; i < kRowCount; ++i)
            rows.push_back({kRowNames[i], nullptr, nullptr, false});
        table = qen::buildPropertyTable(qen::PropertyContainer::staticPropertyTable(), rows.data(), kRowCount);
        for (u32 i = 0; i < kRowCount; ++i)
            map.emplace(kRowNames[i], static_cast<s32>(i));
        for (u32 i = 0; i < kQueries; ++i)
            stdQueries.push_back(i % 10 == 9 ? std::string("Missing") + kRowNames[i % kRowCount]
                                             : std::string(kRowNames[i % kRowCount]));
        std::shuffle(stdQueries.begin(), stdQueries.end(), std::mt19937(kRandomSeed));
        for (const std::string& query : stdQueries)
            ourQueries.emplace_back(query.c_str());
    }
};

LookupData& lookupData() {
    static LookupData data;
    return data;
}

s32 mapFind(const std::unordered_map<std::string, s32>& map, const std::string& name) {
    const auto found = map.find(name);
    return found != map.end() ? found->second : -1;
}

// Both sides hold their names as their own string class already.
void PropertyLookupByName(benchmark::State& state) {
    LookupData& d = lookupData();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                s32 sum = 0;
                for (const stringc& name : d.ourQueries)
                    sum += qen::findPropertyIndex(d.table, name);
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                s32 sum = 0;
                for (const std::string& name : d.stdQueries)
                    sum += mapFind(d.map, name);
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kQueries);
}

// From plain text, as a scene file or game code hands a name over: the map
// first builds its key string.
void PropertyLookupByText(benchmark::State& state) {
    LookupData& d = lookupData();
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                s32 sum = 0;
                for (const std::string& name : d.stdQueries)
                    sum += qen::findPropertyIndex(d.table, name.c_str());
                benchmark::DoNotOptimize(sum);
            },
            [&] {
                s32 sum = 0;
                for (const std::string& name : d.stdQueries)
                    sum += mapFind(d.map, std::string(name.c_str()));
                benchmark::DoNotOptimize(sum);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, kQueries);
}

// --- parsing ----------------------------------------------------------------

struct TextData {
    std::vector<std::string> ints, floats, colors, vectors;
    std::vector<stringc> ourInts, ourFloats, ourColors, ourVectors;

    TextData() {
        std::mt19937 random(kRandomSeed);
        std::uniform_int_distribution<s32> wholes(-100000, 100000);
        std::uniform_real_distribution<float> reals(-2000.f, 2000.f);
        std::uniform_int_distribution<u32> words;
        char buffer[96];
        for (u32 i = 0; i < kTexts; ++i) {
            ints.push_back(std::to_string(wholes(random)));
            std::snprintf(buffer, sizeof(buffer), "%g", reals(random));
            floats.push_back(buffer);
            std::snprintf(buffer, sizeof(buffer), "%08x", words(random));
            colors.push_back(buffer);
            std::snprintf(buffer, sizeof(buffer), "%g;%g;%g", reals(random), reals(random), reals(random));
            vectors.push_back(buffer);
        }
        for (u32 i = 0; i < kTexts; ++i) {
            ourInts.emplace_back(ints[i].c_str());
            ourFloats.emplace_back(floats[i].c_str());
            ourColors.emplace_back(colors[i].c_str());
            ourVectors.emplace_back(vectors[i].c_str());
        }
    }
};

TextData& textData() {
    static TextData data;
    return data;
}

template <typename Value, typename Standard>
void parseCase(benchmark::State& state,
               const std::vector<stringc>& ours,
               const std::vector<std::string>& theirs,
               Standard&& standard) {
    Value value;
    PairTimer timer;
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                for (const stringc& text : ours) {
                    value.fromString(text);
                    benchmark::DoNotOptimize(value.value);
                }
            },
            [&] {
                for (const std::string& text : theirs)
                    standard(text);
            });
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, static_cast<u32>(ours.size()));
}

void ParseInt(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataInt>(state, d.ourInts, d.ints, [](const std::string& text) {
        s32 number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        benchmark::DoNotOptimize(number);
    });
}

void ParseFloat(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataFloat>(state, d.ourFloats, d.floats, [](const std::string& text) {
        float number = std::strtof(text.c_str(), nullptr);
        benchmark::DoNotOptimize(number);
    });
}

// The same floats through std::from_chars, the fastest standard parser.
void ParseFloatVsFromChars(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataFloat>(state, d.ourFloats, d.floats, [](const std::string& text) {
        float number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        benchmark::DoNotOptimize(number);
    });
}

void ParseColor(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataColor>(state, d.ourColors, d.colors, [](const std::string& text) {
        u32 word = 0;
        std::from_chars(text.data(), text.data() + text.size(), word, 16);
        benchmark::DoNotOptimize(word);
    });
}

void ParseVector3d(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataVector3d>(state, d.ourVectors, d.vectors, [](const std::string& text) {
        float xyz[3] = {0, 0, 0};
        const char* cursor = text.c_str();
        for (float& component : xyz) {
            char* end = nullptr;
            component = std::strtof(cursor, &end);
            cursor = *end == ';' ? end + 1 : end;
        }
        benchmark::DoNotOptimize(xyz);
    });
}

} // namespace

BENCHMARK(PropertyLookupByName)->UseManualTime();
BENCHMARK(PropertyLookupByText)->UseManualTime();
BENCHMARK(ParseInt)->UseManualTime();
BENCHMARK(ParseFloat)->UseManualTime();
BENCHMARK(ParseFloatVsFromChars)->UseManualTime();
BENCHMARK(ParseColor)->UseManualTime();
BENCHMARK(ParseVector3d)->UseManualTime();
