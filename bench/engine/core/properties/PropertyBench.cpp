// Property tables and property value parsing against the obvious standard
// stand-ins, on the same data in one run.
//
// Lookup: a node-sized table of 30 rows searched linearly by name, against a
// std::unordered_map from std::string to row index. Parsing: the int, float,
// colour and vector values reading their text, against std::from_chars and
// strtof/strtoul doing the same work. Each case times both halves in every
// iteration and reports both median per-item times and their ratio ours /
// std. Lookups answer the sum of the indices found, which must agree; the
// parsers' numbers are compared after each iteration.

#include "core/properties/CPropertyData.h"
#include "core/properties/PropertyContainer.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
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
            rows.push_back({kRowNames[i], nullptr, nullptr, false, nullptr, nullptr, 0});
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
    qen::bench::runPairCase(
        state,
        qen::bench::kNanosecondsAgainstStd,
        kQueries,
        [&] {
            s32 sum = 0;
            for (const stringc& name : d.ourQueries)
                sum += qen::findPropertyIndex(d.table, name);
            return sum;
        },
        [&] {
            s32 sum = 0;
            for (const std::string& name : d.stdQueries)
                sum += mapFind(d.map, name);
            return sum;
        });
}

// From plain text, as a scene file or game code hands a name over: the map
// first builds its key string.
void PropertyLookupByText(benchmark::State& state) {
    LookupData& d = lookupData();
    qen::bench::runPairCase(
        state,
        qen::bench::kNanosecondsAgainstStd,
        kQueries,
        [&] {
            s32 sum = 0;
            for (const std::string& name : d.stdQueries)
                sum += qen::findPropertyIndex(d.table, name.c_str());
            return sum;
        },
        [&] {
            s32 sum = 0;
            for (const std::string& name : d.stdQueries)
                sum += mapFind(d.map, std::string(name.c_str()));
            return sum;
        });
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

// Each half stores what it read from every text into its own list of
// numbers; the lists are compared after the halves ran. Ints and colours must
// match exactly. Our float parser is the engine's fast one, which adds the
// fraction from a table of powers of ten instead of rounding correctly, so
// floats only have to agree to a relative 1e-6 (a few units of the last place).
using Numbers = std::vector<double>;

bool sameNumbers(const Numbers& ours, const Numbers& theirs, double tolerance) {
    if (ours.size() != theirs.size())
        return false;
    for (size_t i = 0; i < ours.size(); ++i) {
        const double limit = tolerance * std::max(std::fabs(ours[i]), std::fabs(theirs[i]));
        if (std::fabs(ours[i] - theirs[i]) > limit)
            return false;
    }
    return true;
}

constexpr double kExact = 0;
constexpr double kFloatTolerance = 1e-6;

// `addOurs` appends what our value holds after reading a text, `standard`
// parses the same text and appends what it read.
template <typename Value, typename Ours, typename Standard>
void parseCase(benchmark::State& state,
               const std::vector<stringc>& ours,
               const std::vector<std::string>& theirs,
               double tolerance,
               Ours&& addOurs,
               Standard&& standard) {
    Value value;
    Numbers oursRead;
    Numbers theirsRead;
    PairTimer timer;
    for (auto _ : state) {
        oursRead.clear();
        theirsRead.clear();
        timer.run(
            state,
            [&] {
                for (const stringc& text : ours) {
                    value.fromString(text);
                    addOurs(oursRead, value.value);
                }
            },
            [&] {
                for (const std::string& text : theirs)
                    standard(theirsRead, text);
            });
        timer.check(state, sameNumbers(oursRead, theirsRead, tolerance), "the parsers read different numbers");
    }
    timer.report(state, qen::bench::kNanosecondsAgainstStd, static_cast<u32>(ours.size()));
}

void addNumber(Numbers& out, s32 number) { out.push_back(number); }
void addFloat(Numbers& out, float number) { out.push_back(number); }
void addColor(Numbers& out, const qen::core::color& color) { out.push_back(color.value); }
void addVector(Numbers& out, const qen::core::vector3df& vector) {
    out.push_back(vector.x);
    out.push_back(vector.y);
    out.push_back(vector.z);
}

void ParseInt(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataInt>(
        state, d.ourInts, d.ints, kExact, addNumber, [](Numbers& out, const std::string& text) {
            s32 number = 0;
            std::from_chars(text.data(), text.data() + text.size(), number);
            out.push_back(number);
        });
}

void ParseFloat(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataFloat>(
        state, d.ourFloats, d.floats, kFloatTolerance, addFloat, [](Numbers& out, const std::string& text) {
            out.push_back(std::strtof(text.c_str(), nullptr));
        });
}

// The same floats through std::from_chars, the fastest standard parser.
void ParseFloatVsFromChars(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataFloat>(
        state, d.ourFloats, d.floats, kFloatTolerance, addFloat, [](Numbers& out, const std::string& text) {
            float number = 0;
            std::from_chars(text.data(), text.data() + text.size(), number);
            out.push_back(number);
        });
}

void ParseColor(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataColor>(
        state, d.ourColors, d.colors, kExact, addColor, [](Numbers& out, const std::string& text) {
            u32 word = 0;
            std::from_chars(text.data(), text.data() + text.size(), word, 16);
            out.push_back(word);
        });
}

void ParseVector3d(benchmark::State& state) {
    TextData& d = textData();
    parseCase<qen::CPropertyDataVector3d>(
        state, d.ourVectors, d.vectors, kFloatTolerance, addVector, [](Numbers& out, const std::string& text) {
            const char* cursor = text.c_str();
            for (int component = 0; component < 3; ++component) {
                char* end = nullptr;
                out.push_back(std::strtof(cursor, &end));
                cursor = *end == ';' ? end + 1 : end;
            }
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
