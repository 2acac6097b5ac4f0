#include "device/CLogger.h"

#include "core/containers/Utf8.h"
#include "core/threads/CMutex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace qen {

namespace {

const wchar_t ConsoleLineEnd[] = L"\r\n";
const wchar_t FileLineEnd[] = L"\r";
constexpr std::size_t ConsoleLineEndLength = 2;
constexpr std::size_t FileLineEndLength = 1;

// Narrow text is widened in chunks of this many characters.
constexpr std::size_t WidenChunk = 256;

std::atomic<CLogger*> Instance{nullptr};
std::atomic<bool> Destroyed{false};
bool ExitDestructionRegistered = false; // guarded by instanceMutex()

// Serialises creating and destroying the instance. Never destroyed, so that
// code running after the exit-time destruction can still ask for a logger.
CMutex& instanceMutex() {
    static CMutex* mutex = new CMutex;
    return *mutex;
}

// Hands the text to `write` as wide characters: wide text as it stands,
// narrow text one byte to one character.
template <typename Write>
void forWide(const wchar_t* text, std::size_t length, Write write) {
    write(text, length);
}

template <typename Write>
void forWide(const char* text, std::size_t length, Write write) {
    wchar_t chunk[WidenChunk];
    while (length) {
        const std::size_t count = std::min(length, WidenChunk);
        for (std::size_t i = 0; i < count; ++i)
            chunk[i] = static_cast<unsigned char>(text[i]);
        write(chunk, count);
        text += count;
        length -= count;
    }
}

} // namespace

CLogger* CLogger::getInstance() {
    if (CLogger* logger = Instance.load())
        return logger;

    CMutexLock hold(instanceMutex());
    if (CLogger* logger = Instance.load())
        return logger;
    auto* logger = new CLogger;
    if (!ExitDestructionRegistered) {
        if (std::atexit(&CLogger::destroyAtExit) != 0) {
            logger->releaseRef();
            return nullptr;
        }
        ExitDestructionRegistered = true;
    }
    Instance.store(logger);
    Destroyed.store(false);
    return logger;
}

void CLogger::releaseInstance() {
    CMutexLock hold(instanceMutex());
    // Clearing the pointer first drops the singleton's reference only once,
    // even when someone else still holds the logger.
    if (CLogger* logger = Instance.exchange(nullptr))
        logger->releaseRef();
}

bool CLogger::wasDestroyed() { return Destroyed.load(); }

void CLogger::destroyAtExit() {
    releaseInstance();
    Destroyed.store(true);
}

CLogger::CLogger() : Threshold(ELL_INFORMATION), LogFile(nullptr), FileMutex(new CMutex), Console(stdout) {
    core::setLogSink(this);
}

CLogger::~CLogger() {
    core::clearLogSink(this);
    closeLogFile();
    FileMutex->releaseRef();
    CLogger* self = this;
    Instance.compare_exchange_strong(self, nullptr);
    Destroyed.store(true);
}

void CLogger::log(const core::stringw& text, s32 level) { writeLine(level, text.c_str(), text.size()); }

void CLogger::log(const core::stringc& text, s32 level) { writeLine(level, text.c_str(), text.size()); }

void CLogger::log(const char* text, s32 level) {
    if (!text)
        text = "";
    writeLine(level, text, std::strlen(text));
}

void CLogger::log(const wchar_t* text, s32 level) {
    if (!text)
        text = L"";
    writeLine(level, text, std::wcslen(text));
}

void CLogger::logFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logFormatV(ELL_INFORMATION, format, arguments);
    va_end(arguments);
}

void CLogger::logFormatV(s32 level, const char* format, va_list arguments) {
    if (level < getLogLevel())
        return;
    char text[core::MaxFormattedLogLength + 1] = {};
    std::vsnprintf(text, sizeof(text), format ? format : "", arguments);
    writeLine(level, text, std::strlen(text));
}

void CLogger::logFormatV(s32 level, const wchar_t* format, va_list arguments) {
    if (level < getLogLevel())
        return;
    wchar_t text[core::MaxFormattedLogLength + 1] = {};
    // Too long a message fails the call but leaves the text before the cut.
    std::vswprintf(text, core::MaxFormattedLogLength + 1, format ? format : L"", arguments);
    text[core::MaxFormattedLogLength] = 0;
    writeLine(level, text, std::wcslen(text));
}

bool CLogger::openLogFile(const core::stringw& path) {
    // The operating system gets each wide character cut to its low byte.
    std::string narrowPath;
    for (u32 i = 0; i < path.size(); ++i)
        narrowPath += static_cast<char>(path.c_str()[i]);

    std::FILE* file = narrowPath.empty() ? nullptr : std::fopen(narrowPath.c_str(), "ab");
    if (!file) {
        closeLogFile();
        logWide(ELL_ERROR, L"Could not open the log file \"%ls\".", path.c_str());
        return false;
    }
    CMutexLock hold(*FileMutex);
    if (std::FILE* previous = LogFile.exchange(file))
        std::fclose(previous);
    return true;
}

void CLogger::closeLogFile() {
    CMutexLock hold(*FileMutex);
    if (std::FILE* file = LogFile.exchange(nullptr))
        std::fclose(file);
}

void CLogger::logWide(s32 level, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logFormatV(level, format, arguments);
    va_end(arguments);
}

template <typename T>
void CLogger::writeLine(s32 level, const T* text, std::size_t length) {
    if (level < getLogLevel())
        return;
    const wchar_t* prefix = core::getLogLevelPrefix(level);
    const std::size_t prefixLength = std::wcslen(prefix);

    if (std::FILE* console = Console.load()) {
        // The stream's own lock keeps the line whole against other threads.
        flockfile(console);
        core::writeUtf8(console, prefix, prefixLength);
        forWide(text, length, [console](const wchar_t* chunk, std::size_t count) {
            core::writeUtf8(console, chunk, count);
        });
        core::writeUtf8(console, ConsoleLineEnd, ConsoleLineEndLength);
        std::fflush(console);
        funlockfile(console);
    }

    // Checked before locking so that a logger without a file never waits.
    if (!LogFile.load())
        return;
    CMutexLock hold(*FileMutex);
    std::FILE* file = LogFile.load();
    if (!file)
        return;
    std::fwrite(prefix, sizeof(wchar_t), prefixLength, file);
    forWide(text, length, [file](const wchar_t* chunk, std::size_t count) {
        std::fwrite(chunk, sizeof(wchar_t), count, file);
    });
    std::fwrite(FileLineEnd, sizeof(wchar_t), FileLineEndLength, file);
    std::fflush(file);
}

} // namespace qen
