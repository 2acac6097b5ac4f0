#pragma once

#include "core/CRefCounted.h"
#include "core/Log.h"
#include "core/Types.h"
#include "core/containers/String.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace qen {

class CMutex;

// The program's one logging channel. Each message at or above the threshold
// becomes one UTF-8 line on the console (standard output) and, while a log
// file is attached, one UTF-32 line appended to that file under the logger's
// own mutex. Narrow text is widened one byte to one character.
//
// A process-wide singleton built on first getInstance and destroyed at exit;
// getInstance hands out no reference; release it only while no other thread
// logs. While it lives it is the sink of core::log. Every message costs a
// format, a console write and a flush.
class CLogger : public virtual CRefCounted, public core::ILogSink {
public:
    // The instance, created on first use; null only if it could not be
    // arranged to be destroyed at exit.
    static CLogger* getInstance();
    // Drops the singleton's reference; the next getInstance builds a new one.
    static void releaseInstance();
    // True once an instance was destroyed and no new one was built since.
    static bool wasDestroyed();

    void log(const core::stringw& text, s32 level);
    void log(const core::stringc& text, s32 level);
    void log(const char* text, s32 level);
    void log(const wchar_t* text, s32 level);

    // Formats with the printf rules and logs at the information level;
    // messages are cut to core::MaxFormattedLogLength characters.
    void logFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logFormatV(s32 level, const char* format, va_list arguments) override;
    void logFormatV(s32 level, const wchar_t* format, va_list arguments) override;

    // Lowest level written; ELL_INFORMATION on creation.
    s32 getLogLevel() const { return Threshold.load(std::memory_order_relaxed); }
    void setLogLevel(s32 level) { Threshold.store(level, std::memory_order_relaxed); }

    // Appends every later message to the file at `path` (created if absent),
    // closing any file attached before. False, with one error line, when the
    // file cannot be opened; then no file is attached.
    bool openLogFile(const core::stringw& path);
    void closeLogFile();
    bool hasLogFile() const { return LogFile.load() != nullptr; }

    // Console stream, standard output by default; null writes no console
    // lines. The stream must outlive its use here.
    void setConsoleStream(std::FILE* stream) { Console.store(stream); }

private:
    CLogger();
    ~CLogger() override;

    static void destroyAtExit();

    // The core operation for text of either width.
    template <typename T>
    void writeLine(s32 level, const T* text, std::size_t length);
    void logWide(s32 level, const wchar_t* format, ...);

    std::atomic<s32> Threshold;
    std::atomic<std::FILE*> LogFile;
    CMutex* FileMutex;
    std::atomic<std::FILE*> Console;
};

} // namespace qen
