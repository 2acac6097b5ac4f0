/*
 * Routes formatted messages to one registered sink, or to the standard error while there is none.
 * The sink pointer is atomic and is read once per message, so the null test and the call use the
 * same value. The level threshold here applies to the fallback alone; a sink gets every message
 * and filters for itself.
 */
#include "core/Log.h"

#include "core/containers/Utf8.h"

#include <atomic>
#include <cstdio>
#include <cwchar>

namespace qen {
namespace core {

namespace {

// Indexed by level, so the order must follow ELOG_LEVEL.
const wchar_t* const LevelPrefixes[LogLevelCount] = {L"DBG: ", L"INF: ", L"WRN: ", L"ERR: ", L"USR: "};

std::atomic<ILogSink*> RegisteredSink{nullptr};

// Writes one line to the standard error, kept whole against other threads.
void writeFallbackLine(s32 level, const wchar_t* text, std::size_t length) {
    const wchar_t* prefix = getLogLevelPrefix(level);
    flockfile(stderr);
    writeUtf8(stderr, prefix, std::wcslen(prefix));
    writeUtf8(stderr, text, length);
    std::fputc('\n', stderr);
    funlockfile(stderr);
}

void fallbackFormatV(s32 level, const char* format, va_list arguments) {
    if (level < DefaultLogThreshold)
        return;
    // Holds 999 characters and the terminator; vsnprintf cuts longer text to fit.
    char narrow[MaxFormattedLogLength + 1] = {};
    std::vsnprintf(narrow, sizeof(narrow), format, arguments);
    // Narrow text is widened one byte to one character, as the logger does.
    wchar_t wide[MaxFormattedLogLength + 1];
    std::size_t length = 0;
    // The cast stops sign extension: byte 0xE9 becomes character 233, not -23 where char is
    // signed.
    for (; narrow[length]; ++length)
        wide[length] = static_cast<unsigned char>(narrow[length]);
    writeFallbackLine(level, wide, length);
}

void fallbackFormatV(s32 level, const wchar_t* format, va_list arguments) {
    if (level < DefaultLogThreshold)
        return;
    wchar_t wide[MaxFormattedLogLength + 1] = {};
    // A message that does not fit is cut; the text before the cut is kept.
    std::vswprintf(wide, MaxFormattedLogLength + 1, format, arguments);
    // A cut message may leave the buffer unterminated, and wcslen below needs an end.
    wide[MaxFormattedLogLength] = 0;
    writeFallbackLine(level, wide, std::wcslen(wide));
}

} // namespace

// Level -3 gives the debug prefix and level 9 the user prefix.
const wchar_t* getLogLevelPrefix(s32 level) {
    if (level < 0)
        level = 0;
    if (level >= LogLevelCount)
        level = LogLevelCount - 1;
    return LevelPrefixes[level];
}

void setLogSink(ILogSink* sink) { RegisteredSink.store(sink); }

void clearLogSink(ILogSink* sink) {
    // A failed exchange writes the current sink into this variable. If B has replaced A, clearing
    // A leaves B registered.
    ILogSink* expected = sink;
    RegisteredSink.compare_exchange_strong(expected, nullptr);
}

ILogSink* getLogSink() { return RegisteredSink.load(); }

void log(ELOG_LEVEL level, const char* format, ...) {
    // The printf family needs a real format string, so null is logged as an empty message.
    if (!format)
        format = "";
    va_list arguments;
    va_start(arguments, format);
    if (ILogSink* sink = RegisteredSink.load())
        sink->logFormatV(level, format, arguments);
    else
        fallbackFormatV(level, format, arguments);
    // Reached from both branches, since each va_start needs its va_end.
    va_end(arguments);
}

void log(ELOG_LEVEL level, const wchar_t* format, ...) {
    if (!format)
        format = L"";
    va_list arguments;
    va_start(arguments, format);
    if (ILogSink* sink = RegisteredSink.load())
        sink->logFormatV(level, format, arguments);
    else
        fallbackFormatV(level, format, arguments);
    va_end(arguments);
}

} // namespace core
} // namespace qen
