#pragma once

// A log sink for tests that expect (or forbid) a message: it keeps every line
// core code logs while it is registered. One recorder serves every test
// folder, so all of them read lines the same way.

#include "core/Log.h"
#include "core/Types.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace qen {
namespace test {

// Keeps each line as "<level>:<text>", wide text narrowed character by
// character (the tests log ASCII). Registers itself for its lifetime and hands
// the sink back to whichever one it displaced, so recorders nest. Built with
// `Unregistered` it waits for the test to register it by hand.
class LogRecorder : public core::ILogSink {
public:
    enum EUnregistered { Unregistered };

    LogRecorder() : Previous(core::getLogSink()) { core::setLogSink(this); }
    explicit LogRecorder(EUnregistered) : Previous(nullptr) {}
    ~LogRecorder() {
        if (core::getLogSink() == this)
            core::setLogSink(Previous);
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    void logFormatV(s32 level, const char* format, va_list arguments) override {
        char text[LineCapacity];
        std::vsnprintf(text, sizeof(text), format, arguments);
        Lines.push_back(tag(level) + text);
    }
    void logFormatV(s32 level, const wchar_t* format, va_list arguments) override {
        wchar_t text[LineCapacity] = {};
        if (std::vswprintf(text, LineCapacity, format, arguments) < 0)
            text[LineCapacity - 1] = L'\0'; // cut short: keep what was written
        std::string line = tag(level);
        for (const wchar_t* c = text; *c; ++c)
            line += static_cast<char>(*c);
        Lines.push_back(line);
    }

    // True when a line contains `part`.
    bool has(const std::string& part) const { return count(part) > 0; }

    // How many lines contain `part` (the level tag included).
    size_t count(const std::string& part) const {
        size_t found = 0;
        for (const std::string& line : Lines)
            found += line.find(part) != std::string::npos ? 1 : 0;
        return found;
    }

    // How many lines of `level` contain `part` in their text.
    size_t count(s32 level, const std::string& part) const {
        const std::string prefix = tag(level);
        size_t found = 0;
        for (const std::string& line : Lines) {
            if (line.compare(0, prefix.size(), prefix) == 0 && line.find(part, prefix.size()) != std::string::npos)
                ++found;
        }
        return found;
    }

    // True when a line of `level` reads exactly `text`.
    bool contains(s32 level, const std::string& text) const {
        const std::string wanted = tag(level) + text;
        for (const std::string& line : Lines)
            if (line == wanted)
                return true;
        return false;
    }

    // Every line, one per row, for failure messages.
    std::string all() const {
        std::string joined;
        for (const std::string& line : Lines)
            joined += line + "\n";
        return joined;
    }

    std::vector<std::string> Lines;

private:
    // Room for the longest message core code formats, and its terminator.
    static constexpr size_t LineCapacity = core::MaxFormattedLogLength + 1;

    static std::string tag(s32 level) { return std::to_string(level) + ":"; }

    core::ILogSink* Previous;
};

} // namespace test
} // namespace qen
