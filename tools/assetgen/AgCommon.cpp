/*
 * Implements the file access, reporting, random numbers and text helpers that the generator's
 * commands build on. Much of it serves repeatable output: file lists are sorted, and random
 * sequences start from a hash of a name instead of a clock. Failures come back as a false or empty
 * result rather than as a message, except in writeFile, which reports its own.
 */
#include "tools/assetgen/AgCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace qen {
namespace assetgen {

namespace fs = std::filesystem;

const char* const Utf8Bom = "\xEF\xBB\xBF";

void reportError(const std::string& text) { std::cerr << "assetgen: error: " << text << "\n"; }

void reportInfo(const std::string& text) { std::cerr << "assetgen: " << text << "\n"; }

// Stays silent on failure and leaves `bytes` untouched, so the caller decides whether a missing
// file is an error. An empty file succeeds with empty bytes.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    // The error from creating folders is not examined, because opening the file below then fails
    // and is reported. A bare file name has no parent and needs no folder.
    if (!parent.empty())
        fs::create_directories(parent, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        reportError("cannot write " + path);
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        reportError("cannot write " + path);
        return false;
    }
    return true;
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& suffix, bool recursive) {
    std::vector<std::string> files;
    std::error_code error;
    // A folder that does not exist counts as one without files, so optional content needs no check
    // by the caller.
    if (!fs::is_directory(folder, error))
        return files;
    auto take = [&](const fs::directory_entry& entry) {
        if (entry.is_regular_file() && endsWith(entry.path().filename().string(), suffix))
            files.push_back(entry.path().string());
    };
    if (recursive) {
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            take(entry);
    } else {
        for (const auto& entry : fs::directory_iterator(folder, error))
            take(entry);
    }
    // Directory iterators promise no order, so without the sort the output could change from one
    // machine to the next.
    std::sort(files.begin(), files.end());
    return files;
}

// Text shorter than three bytes is handled too: compare takes what is there and finds it unequal.
bool hasUtf8Bom(const std::string& bytes) { return bytes.compare(0, 3, Utf8Bom) == 0; }

std::string withUtf8Bom(const std::string& text) { return hasUtf8Bom(text) ? text : Utf8Bom + text; }

uint64_t hashName(const std::string& name) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    // The unsigned type matters: a signed char above 127 would be sign-extended and flip the upper
    // bits of the hash. Any change to this function changes each seed made from a name, and with
    // it the generated files.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

CSeededRandom::CSeededRandom(const std::string& seedName) : State(hashName(seedName)) {}

uint64_t CSeededRandom::next() {
    // The state only ever advances by a fixed step, and the mixing below works on a copy. The
    // sequence therefore depends on nothing but the seed and the number of calls made so far.
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Dropping 11 bits leaves 53, as many as a double holds exactly, and the factor is 1 / 2^53. The
// largest result is thus just below 1 and is never rounded up to it.
double CSeededRandom::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, const std::string& separators) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no separator after it and is added here: "a;;b" gives "a" and "b".
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

bool parseNumbers(const std::string& text, std::vector<double>& numbers) {
    numbers.clear();
    for (const std::string& piece : split(text, ";, \t")) {
        char* end = nullptr;
        const double value = std::strtod(piece.c_str(), &end);
        // Both conditions are needed: the first catches a piece with no number at all, the second
        // one with a tail, such as "3px". On failure the numbers read so far stay in the vector.
        // Blank text succeeds with no numbers.
        if (end == piece.c_str() || *end != '\0')
            return false;
        numbers.push_back(value);
    }
    return true;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size check has to come first, since the unsigned subtraction would wrap round for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stripSuffix(const std::string& text, const std::string& suffix) {
    return endsWith(text, suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` is found at every position, so the loop below would never end.
    if (from.empty())
        return text;
    // The search resumes behind the inserted text, so replacing "a" by "aa" doubles each letter
    // once instead of matching its own output for ever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace assetgen
} // namespace qen
