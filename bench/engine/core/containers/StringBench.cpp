// Engine strings against the standard library on the same data: building a
// text from short pieces, from single characters, copying short names, and
// comparing (equality and map-key order). Narrow pairs stringc with
// std::string, wide pairs stringw with std::u32string.
#include "core/containers/String.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using qen::core::stringc;
using qen::core::stringw;

namespace {

constexpr int PieceCount = 64;
constexpr int NameCount = 256;

std::vector<std::string> makePieces() {
    std::vector<std::string> pieces;
    for (int i = 0; i < PieceCount; ++i) {
        pieces.push_back("node" + std::to_string(i * 37 % 1000) + "/");
    }
    return pieces;
}

std::vector<std::string> makeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < NameCount; ++i) {
        names.push_back("content/scenes/level" + std::to_string(i % 17) + "/node_" + std::to_string(i * 7919 % 4096));
    }
    return names;
}

std::u32string widen(const std::string& text) { return std::u32string(text.begin(), text.end()); }

// Appends short pieces: our block grows to exactly the needed size each time.
template <typename Str, typename Piece>
void appendPieces(benchmark::State& state, const std::vector<Piece>& pieces) {
    for (auto _ : state) {
        Str text;
        for (const Piece& p : pieces) {
            text += p.c_str();
        }
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pieces.size()));
}

template <typename Str, typename Ch>
void appendCharacters(benchmark::State& state, const std::vector<Ch>& chars) {
    for (auto _ : state) {
        Str text;
        for (Ch c : chars) {
            text += c;
        }
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chars.size()));
}

template <typename Str>
void copyNames(benchmark::State& state, const std::vector<Str>& names) {
    for (auto _ : state) {
        for (const Str& n : names) {
            Str copy(n);
            benchmark::DoNotOptimize(copy.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

template <typename Str>
void compareEqual(benchmark::State& state, const std::vector<Str>& a, const std::vector<Str>& b) {
    for (auto _ : state) {
        int equal = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            equal += a[i] == b[i] ? 1 : 0;
        }
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.size()));
}

template <typename Str>
void compareLess(benchmark::State& state, const std::vector<Str>& names) {
    for (auto _ : state) {
        int less = 0;
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            less += names[i] < names[i + 1] ? 1 : 0;
        }
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size() - 1));
}

// --- the data, built once ---------------------------------------------------

struct Data {
    std::vector<std::string> pieces = makePieces();
    std::vector<std::u32string> widePieces;
    std::vector<stringw> ourWidePieces;
    std::vector<char> chars;
    std::vector<char32_t> wideChars;
    std::vector<std::string> names = makeNames();
    std::vector<std::string> namesCopy;
    std::vector<stringc> ourNames, ourNamesCopy;
    std::vector<std::u32string> wideNames, wideNamesCopy;
    std::vector<stringw> ourWideNames, ourWideNamesCopy;

    Data() {
        for (const std::string& p : pieces) {
            widePieces.push_back(widen(p));
            ourWidePieces.emplace_back(p.c_str());
            for (char c : p) {
                chars.push_back(c);
                wideChars.push_back(static_cast<char32_t>(c));
            }
        }
        namesCopy = names;
        for (const std::string& n : names) {
            ourNames.emplace_back(n.c_str());
            ourNamesCopy.emplace_back(n.c_str());
            wideNames.push_back(widen(n));
            ourWideNames.emplace_back(n.c_str());
        }
        wideNamesCopy = wideNames;
        ourWideNamesCopy = ourWideNames;
    }
};

const Data& data() {
    static const Data d;
    return d;
}

std::vector<wchar_t> wideCharsAsWchar() {
    std::vector<wchar_t> out;
    for (char32_t c : data().wideChars) {
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

void BM_Narrow_AppendPieces_Ours(benchmark::State& s) { appendPieces<stringc>(s, data().pieces); }
void BM_Narrow_AppendPieces_Std(benchmark::State& s) { appendPieces<std::string>(s, data().pieces); }
void BM_Wide_AppendPieces_Ours(benchmark::State& s) { appendPieces<stringw>(s, data().ourWidePieces); }
void BM_Wide_AppendPieces_Std(benchmark::State& s) { appendPieces<std::u32string>(s, data().widePieces); }

void BM_Narrow_AppendChars_Ours(benchmark::State& s) { appendCharacters<stringc>(s, data().chars); }
void BM_Narrow_AppendChars_Std(benchmark::State& s) { appendCharacters<std::string>(s, data().chars); }
void BM_Wide_AppendChars_Ours(benchmark::State& s) {
    static const std::vector<wchar_t> chars = wideCharsAsWchar();
    appendCharacters<stringw>(s, chars);
}
void BM_Wide_AppendChars_Std(benchmark::State& s) { appendCharacters<std::u32string>(s, data().wideChars); }

void BM_Narrow_Copy_Ours(benchmark::State& s) { copyNames(s, data().ourNames); }
void BM_Narrow_Copy_Std(benchmark::State& s) { copyNames(s, data().names); }
void BM_Wide_Copy_Ours(benchmark::State& s) { copyNames(s, data().ourWideNames); }
void BM_Wide_Copy_Std(benchmark::State& s) { copyNames(s, data().wideNames); }

void BM_Narrow_Equal_Ours(benchmark::State& s) { compareEqual(s, data().ourNames, data().ourNamesCopy); }
void BM_Narrow_Equal_Std(benchmark::State& s) { compareEqual(s, data().names, data().namesCopy); }
void BM_Wide_Equal_Ours(benchmark::State& s) { compareEqual(s, data().ourWideNames, data().ourWideNamesCopy); }
void BM_Wide_Equal_Std(benchmark::State& s) { compareEqual(s, data().wideNames, data().wideNamesCopy); }

void BM_Narrow_Less_Ours(benchmark::State& s) { compareLess(s, data().ourNames); }
void BM_Narrow_Less_Std(benchmark::State& s) { compareLess(s, data().names); }
void BM_Wide_Less_Ours(benchmark::State& s) { compareLess(s, data().ourWideNames); }
void BM_Wide_Less_Std(benchmark::State& s) { compareLess(s, data().wideNames); }

} // namespace

BENCHMARK(BM_Narrow_AppendPieces_Ours);
BENCHMARK(BM_Narrow_AppendPieces_Std);
BENCHMARK(BM_Wide_AppendPieces_Ours);
BENCHMARK(BM_Wide_AppendPieces_Std);
BENCHMARK(BM_Narrow_AppendChars_Ours);
BENCHMARK(BM_Narrow_AppendChars_Std);
BENCHMARK(BM_Wide_AppendChars_Ours);
BENCHMARK(BM_Wide_AppendChars_Std);
BENCHMARK(BM_Narrow_Copy_Ours);
BENCHMARK(BM_Narrow_Copy_Std);
BENCHMARK(BM_Wide_Copy_Ours);
BENCHMARK(BM_Wide_Copy_Std);
BENCHMARK(BM_Narrow_Equal_Ours);
BENCHMARK(BM_Narrow_Equal_Std);
BENCHMARK(BM_Wide_Equal_Ours);
BENCHMARK(BM_Wide_Equal_Std);
BENCHMARK(BM_Narrow_Less_Ours);
BENCHMARK(BM_Narrow_Less_Std);
BENCHMARK(BM_Wide_Less_Ours);
BENCHMARK(BM_Wide_Less_Std);
