// Engine strings against the standard library on the same data: building a
// text from short pieces, from single characters, copying short names, and
// comparing (equality and map-key order). Narrow pairs stringc with
// std::string, wide pairs stringw with std::u32string. Each case times both
// in every iteration and reports both median times per item and their ratio
// (ours / std); both sides must answer the same length or count.
#include "core/containers/String.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using qen::core::stringc;
using qen::core::stringw;

namespace {

// Generated ASCII texts are run through the same small template operations for the engine's string
// types and the standard ones. The texts are built once, in a shared Data object that the first
// case to run creates, and the cases only read them. Each case picks matching inputs for its two
// types, wraps the operation in two lambdas and passes them to pair with the number of items
// handled. The item count must match what the operation really loops over, or the per-item times
// are off, though the ratio is not.
constexpr int PieceCount = 64;
constexpr int NameCount = 256;

// Pieces are 6 to 8 characters long and all different, as 37 shares no factor with 1000: index 28
// gives 1036 % 1000, so "node36/".
std::vector<std::string> makePieces() {
    std::vector<std::string> pieces;
    for (int i = 0; i < PieceCount; ++i) {
        pieces.push_back("node" + std::to_string(i * 37 % 1000) + "/");
    }
    return pieces;
}

// Names run from 28 to 32 characters, past the inline buffer of the common std::string
// implementations, so copying one allocates. Index 1 gives "content/scenes/level1/node_3823".
// Neighbours share the first 20 characters and differ in the level number, so an ordering test
// must read past that prefix.
std::vector<std::string> makeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < NameCount; ++i) {
        names.push_back("content/scenes/level" + std::to_string(i % 17) + "/node_" + std::to_string(i * 7919 % 4096));
    }
    return names;
}

// Turns each char into one char32_t without decoding UTF-8, which is right only for ASCII text
// such as the names and pieces here.
std::u32string widen(const std::string& text) { return std::u32string(text.begin(), text.end()); }

// Appends short pieces: our block grows to exactly the needed size each time.
// Each operation answers a count or a length, which both sides must share.
template <typename Str, typename Piece>
size_t appendPieces(const std::vector<Piece>& pieces) {
    // Starts empty with no reserve, so growth is measured. Pieces go in through c_str(), which
    // makes both sides find the length themselves, and lets one list of std::string serve stringc
    // as well.
    Str text;
    for (const Piece& p : pieces)
        text += p.c_str();
    // Makes the finished text count as used, so the compiler cannot drop the appends.
    benchmark::DoNotOptimize(text.c_str());
    return text.size();
}

// Ch is separate from Str because the wide sides take different character types: wchar_t for
// stringw, char32_t for std::u32string.
template <typename Str, typename Ch>
size_t appendCharacters(const std::vector<Ch>& chars) {
    Str text;
    for (Ch c : chars)
        text += c;
    benchmark::DoNotOptimize(text.c_str());
    return text.size();
}

template <typename Str>
size_t copyNames(const std::vector<Str>& names) {
    size_t total = 0;
    for (const Str& n : names) {
        // The copy dies at the end of each pass, so its release is timed along with its
        // construction.
        Str copy(n);
        benchmark::DoNotOptimize(copy.c_str());
        total += copy.size();
    }
    return total;
}

// The second list must be at least as long as the first, whose size alone bounds the loop. The
// cases pass equal texts, so no early mismatch can end a comparison and the expected answer is the
// full 256.
template <typename Str>
int compareEqual(const std::vector<Str>& a, const std::vector<Str>& b) {
    int equal = 0;
    for (size_t i = 0; i < a.size(); ++i)
        equal += a[i] == b[i] ? 1 : 0;
    return equal;
}

template <typename Str>
int compareLess(const std::vector<Str>& names) {
    int less = 0;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list. 256 names
    // make 255 comparisons.
    for (size_t i = 0; i + 1 < names.size(); ++i)
        less += names[i] < names[i + 1] ? 1 : 0;
    return less;
}

// --- the data, built once ---------------------------------------------------

struct Data {
    // Members with initializers are set before the constructor body runs, so pieces and names are
    // already filled when it derives the other lists from them.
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
                // The pieces are flattened into single characters, in the same order for the
                // narrow and wide lists, so both append cases spell the same text.
                chars.push_back(c);
                wideChars.push_back(static_cast<char32_t>(c));
            }
        }
        namesCopy = names;
        for (const std::string& n : names) {
            ourNames.emplace_back(n.c_str());
            // Built from the raw text again rather than copied from ourNames.
            ourNamesCopy.emplace_back(n.c_str());
            wideNames.push_back(widen(n));
            ourWideNames.emplace_back(n.c_str());
        }
        wideNamesCopy = wideNames;
        ourWideNamesCopy = ourWideNames;
    }
};

// The local static is built on the first call, before the calling case starts timing, and then
// lives to the end of the program. Being const, it can be shared without one case changing
// another's input.
const Data& data() {
    static const Data d;
    return d;
}

// The values are ASCII, so the cast loses nothing even where wchar_t has 16 bits.
std::vector<wchar_t> wideCharsAsWchar() {
    std::vector<wchar_t> out;
    for (char32_t c : data().wideChars) {
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

// One pair: both halves in every iteration, per-item medians and their ratio.
template <typename Ours, typename Theirs>
void pair(benchmark::State& state, size_t items, Ours&& ours, Theirs&& theirs) {
    qen::bench::runPairCase(state, qen::bench::kNanosecondsAgainstStd, static_cast<double>(items), ours, theirs);
}

void NarrowAppendPieces(benchmark::State& s) {
    const Data& d = data();
    pair(
        s,
        d.pieces.size(),
        [&] { return appendPieces<stringc>(d.pieces); },
        [&] { return appendPieces<std::string>(d.pieces); });
}

void WideAppendPieces(benchmark::State& s) {
    const Data& d = data();
    pair(
        s,
        d.widePieces.size(),
        [&] { return appendPieces<stringw>(d.ourWidePieces); },
        [&] { return appendPieces<std::u32string>(d.widePieces); });
}

// Items are characters here, not pieces, so the result is the time per appended character.
void NarrowAppendChars(benchmark::State& s) {
    const Data& d = data();
    pair(
        s,
        d.chars.size(),
        [&] { return appendCharacters<stringc>(d.chars); },
        [&] { return appendCharacters<std::string>(d.chars); });
}

void WideAppendChars(benchmark::State& s) {
    // Static, so the conversion happens once however often the benchmark library calls this
    // function, and outside the timed halves.
    static const std::vector<wchar_t> chars = wideCharsAsWchar();
    const Data& d = data();
    pair(
        s,
        chars.size(),
        [&] { return appendCharacters<stringw>(chars); },
        [&] { return appendCharacters<std::u32string>(d.wideChars); });
}

void NarrowCopy(benchmark::State& s) {
    const Data& d = data();
    pair(
        s, d.names.size(), [&] { return copyNames(d.ourNames); }, [&] { return copyNames(d.names); });
}

void WideCopy(benchmark::State& s) {
    const Data& d = data();
    pair(
        s, d.names.size(), [&] { return copyNames(d.ourWideNames); }, [&] { return copyNames(d.wideNames); });
}

void NarrowEqual(benchmark::State& s) {
    const Data& d = data();
    pair(
        s,
        d.names.size(),
        [&] { return compareEqual(d.ourNames, d.ourNamesCopy); },
        [&] { return compareEqual(d.names, d.namesCopy); });
}

void WideEqual(benchmark::State& s) {
    const Data& d = data();
    pair(
        s,
        d.names.size(),
        [&] { return compareEqual(d.ourWideNames, d.ourWideNamesCopy); },
        [&] { return compareEqual(d.wideNames, d.wideNamesCopy); });
}

void NarrowLess(benchmark::State& s) {
    const Data& d = data();
    // One less than the number of names, as compareLess compares neighbours.
    pair(
        s, d.names.size() - 1, [&] { return compareLess(d.ourNames); }, [&] { return compareLess(d.names); });
}

void WideLess(benchmark::State& s) {
    const Data& d = data();
    pair(
        s, d.names.size() - 1, [&] { return compareLess(d.ourWideNames); }, [&] { return compareLess(d.wideNames); });
}

} // namespace

// Manual time is needed because each iteration runs both halves, and the library's own clock would
// add them together.
BENCHMARK(NarrowAppendPieces)->UseManualTime();
BENCHMARK(WideAppendPieces)->UseManualTime();
BENCHMARK(NarrowAppendChars)->UseManualTime();
BENCHMARK(WideAppendChars)->UseManualTime();
BENCHMARK(NarrowCopy)->UseManualTime();
BENCHMARK(WideCopy)->UseManualTime();
BENCHMARK(NarrowEqual)->UseManualTime();
BENCHMARK(WideEqual)->UseManualTime();
BENCHMARK(NarrowLess)->UseManualTime();
BENCHMARK(WideLess)->UseManualTime();
