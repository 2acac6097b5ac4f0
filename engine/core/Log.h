#pragma once

#include "core/Types.h"

#include <cstdarg>

namespace qen {
namespace core {

// Message levels, lowest first. A logger writes the levels at or above its
// threshold.
enum ELOG_LEVEL : s32 {
    ELL_DEBUG = 0,
    ELL_INFORMATION = 1,
    ELL_WARNING = 2,
    ELL_ERROR = 3,
    ELL_USER = 4,
};

constexpr s32 LogLevelCount = 5;

// Longest formatted message in characters; longer ones are cut.
constexpr u32 MaxFormattedLogLength = 999;

// Threshold of the stand-in output used while no sink is registered.
constexpr s32 DefaultLogThreshold = ELL_INFORMATION;

// The line prefix of a level ("INF: " ...). Levels outside the table are
// clamped to its ends so a bad level still shows its message.
const wchar_t* getLogLevelPrefix(s32 level);

// Where core code's messages go. The device's logger registers itself when it
// is created and unregisters when it is destroyed, so core code logs through
// it without depending on the device. A sink formats, filters and writes.
class ILogSink {
public:
    virtual void logFormatV(s32 level, const char* format, va_list arguments) = 0;
    virtual void logFormatV(s32 level, const wchar_t* format, va_list arguments) = 0;

protected:
    ~ILogSink() = default;
};

// Registers the sink that receives every message; null restores the stand-in,
// which writes levels from DefaultLogThreshold up to the standard error.
void setLogSink(ILogSink* sink);
// Unregisters `sink` only when it is still the registered one.
void clearLogSink(ILogSink* sink);
ILogSink* getLogSink();

// Formats with the printf rules and hands the message to the registered sink.
void log(ELOG_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log(ELOG_LEVEL level, const wchar_t* format, ...);

} // namespace core

// Device and game code name the levels without the core prefix.
using core::ELL_DEBUG;
using core::ELL_ERROR;
using core::ELL_INFORMATION;
using core::ELL_USER;
using core::ELL_WARNING;
using core::ELOG_LEVEL;

} // namespace qen
