#pragma once

// What every fuzz target shares: a log sink that formats each message and
// drops it (the formatting runs, the output stays quiet), memory files over
// the fuzzer's bytes, the files of an input that holds several, a reader
// that drains a file and one that reads every entry of an archive, and a
// source of choices and texts built from the fuzzer's bytes.

#include "core/Log.h"
#include "core/containers/String.h"
#include "core/io/CMemoryFile.h"
#include "core/io/archives/IFileArchive.h"
#include "core/refptr.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace qen {
namespace fuzz {

// Formats every message, so that the formatting runs under the sanitizers,
// and drops it.
class QuietLog : public core::ILogSink {
public:
    void logFormatV(s32, const char* format, va_list arguments) override {
        char text[core::MaxFormattedLogLength + 1];
        std::vsnprintf(text, sizeof(text), format, arguments);
    }
    void logFormatV(s32, const wchar_t* format, va_list arguments) override {
        wchar_t text[core::MaxFormattedLogLength + 1];
        std::vswprintf(text, sizeof(text) / sizeof(text[0]), format, arguments);
    }
};

// Registers the quiet sink once, for the life of the process.
inline void silenceLog() {
    static QuietLog sink;
    core::setLogSink(&sink);
}

// Every target includes this header, so its log is quiet before the first
// input; targets that set up more do it in LLVMFuzzerInitialize.
inline const bool LogSilenced = (silenceLog(), true);

// A condition a target checks; a false one aborts with the reason, which
// libFuzzer reports as a crash with its input.
inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A read file over the bytes, which must outlive it (they are not copied).
inline core::refptr<IReadFile> memoryFile(const uint8_t* data, size_t size, const core::stringw& name) {
    return core::refptr<IReadFile>(new CMemoryFile(const_cast<uint8_t*>(data), static_cast<s64>(size), name, false));
}

// Reads the file to its end in small steps; the number of bytes read.
inline u64 drain(IReadFile* file) {
    if (!file)
        return 0;
    u8 chunk[4096];
    u64 total = 0;
    for (s32 n = file->read(chunk, sizeof(chunk)); n > 0; n = file->read(chunk, sizeof(chunk)))
        total += static_cast<u64>(n);
    return total;
}

// Opens every entry of an archive `openings` times and reads what opens:
// every listed entry has its record and is found by its name, and an entry
// that opens reads to its recorded size.
inline void readEveryEntry(IFileArchive& archive, int openings) {
    for (u32 i = 0; i < archive.getFileCount(); ++i) {
        const SArchiveEntry* entry = archive.getFileInfo(i);
        require(entry != nullptr, "every listed entry has its record");
        require(archive.findFile(entry->Name) >= 0, "every listed name is found");
        for (int attempt = 0; attempt < openings; ++attempt) {
            const core::refptr<IReadFile> opened(archive.openFileByIndex(i));
            if (opened)
                require(drain(opened.get()) == entry->Size, "an entry reads to its size");
        }
    }
    require(archive.getFileInfo(archive.getFileCount()) == nullptr, "no record past the end");
}

// The marker line "=== <name>" that starts a file in a target's input.
constexpr const char* FileMarker = "\n=== ";

// Splits an input of several files: the text up to the first marker line is
// the file `firstName`, and each marker line starts the file it names.
inline std::vector<std::pair<std::wstring, std::string>> splitFiles(const std::string& input,
                                                                    const std::wstring& firstName) {
    std::vector<std::pair<std::wstring, std::string>> files;
    std::wstring name = firstName;
    size_t start = 0;
    for (;;) {
        const size_t marker = input.find(FileMarker, start);
        files.emplace_back(name, input.substr(start, marker == std::string::npos ? std::string::npos : marker - start));
        if (marker == std::string::npos)
            return files;
        const size_t nameStart = marker + std::char_traits<char>::length(FileMarker);
        const size_t lineEnd = input.find('\n', nameStart);
        const std::string narrow =
            input.substr(nameStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - nameStart);
        name = std::wstring(narrow.begin(), narrow.end());
        start = lineEnd == std::string::npos ? input.size() : lineEnd + 1;
    }
}

// Takes the fuzzer's bytes from the front, for targets that build their
// input (choices, names, texts) rather than parse it. Past the end every
// byte reads as 0.
class ByteSource {
public:
    ByteSource(const uint8_t* data, size_t size) : Data(data), Left(size) {}

    bool empty() const { return Left == 0; }
    size_t left() const { return Left; }
    const uint8_t* rest() const { return Data; }

    u8 byte() {
        if (Left == 0)
            return 0;
        --Left;
        return *Data++;
    }
    // A choice among `count` options.
    u32 choice(u32 count) { return byte() % count; }

    // Up to `maxLength` characters of `alphabet`, at least one.
    std::wstring word(const wchar_t* alphabet, u32 maxLength) {
        const size_t letters = std::wcslen(alphabet);
        std::wstring out(1 + choice(maxLength), L' ');
        for (wchar_t& c : out)
            c = alphabet[byte() % letters];
        return out;
    }

    // Up to `maxLength` bytes but zero, as narrow text.
    std::string narrowText(u32 maxLength) {
        std::string out;
        for (u32 length = choice(maxLength + 1); out.size() < length && !empty();) {
            if (const u8 c = byte())
                out += static_cast<char>(c);
        }
        return out;
    }

    // Up to `maxLength` characters of any Unicode scalar value but zero:
    // a byte below 0x80 is its own character, others start a wider one.
    std::wstring text(u32 maxLength) {
        std::wstring out;
        for (u32 length = choice(maxLength + 1); out.size() < length && !empty();) {
            const u8 lead = byte();
            if (lead == 0)
                continue;
            if (lead < 0x80)
                out += static_cast<wchar_t>(lead);
            else if (lead == 0xFF)
                out += static_cast<wchar_t>(0x10000 + (byte() << 8 | byte()));
            else
                out += static_cast<wchar_t>(((lead & 0x7F) << 8 | byte()) + 0x80);
        }
        return out;
    }

private:
    const uint8_t* Data;
    size_t Left;
};

} // namespace fuzz
} // namespace qen
