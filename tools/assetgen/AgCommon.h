#pragma once

// What every subcommand of the data generator shares: the folders it reads
// and writes, whole-file reading and writing, the byte-order mark, a random
// generator seeded from an output's name, and a few text helpers.

#include <cstdint>
#include <string>
#include <vector>

namespace qen {
namespace assetgen {

// The folders of one run. OutDir holds assets/ and assets_en/.
struct SGenContext {
    std::string ContentDir;
    std::string OutDir;

    std::string content(const std::string& relative) const { return ContentDir + "/" + relative; }
    std::string assets(const std::string& relative) const { return OutDir + "/assets/" + relative; }
    std::string assetsEn(const std::string& relative) const { return OutDir + "/assets_en/" + relative; }
};

// One line on standard error, prefixed with the generator's name.
void reportError(const std::string& text);
void reportInfo(const std::string& text);

bool readFile(const std::string& path, std::string& bytes);
// Writes the bytes whole, making the parent folders first. False (reported)
// when the file cannot be written.
bool writeFile(const std::string& path, const std::string& bytes);

// The files below `folder` whose names end in `suffix`, sorted, so that every
// run visits them in the same order. Paths are full.
std::vector<std::string> listFiles(const std::string& folder, const std::string& suffix, bool recursive = false);

// The UTF-8 byte-order mark the engine's XML reader needs to take a file for
// UTF-8 instead of 8-bit text.
extern const char* const Utf8Bom;
bool hasUtf8Bom(const std::string& bytes);
// The text with exactly one mark at its start.
std::string withUtf8Bom(const std::string& text);

// A small, fast generator (splitmix64) whose seed is a hash of a name, so
// that each output file draws the same numbers on every run and machine.
class CSeededRandom {
public:
    explicit CSeededRandom(const std::string& seedName);

    uint64_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [low, high).
    double range(double low, double high) { return low + (high - low) * unit(); }
    int rangeInt(int low, int high) { return low + static_cast<int>(unit() * (high - low + 1)); }

private:
    uint64_t State;
};

uint64_t hashName(const std::string& name);

std::string trim(const std::string& text);
// Splits at any of the separator characters; empty pieces are dropped.
std::vector<std::string> split(const std::string& text, const std::string& separators);
// Numbers separated by ';', ',' or spaces; false when a piece is no number.
bool parseNumbers(const std::string& text, std::vector<double>& numbers);
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
std::string baseName(const std::string& path);
std::string stripSuffix(const std::string& text, const std::string& suffix);
std::string replaceAll(std::string text, const std::string& from, const std::string& to);

} // namespace assetgen
} // namespace qen
