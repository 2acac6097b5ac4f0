/*
 * Checks the process-wide logger: which messages pass the level threshold, how a line is prefixed,
 * and how it is encoded on the console (UTF-8, ended by \r\n) and in the log file (UTF-32, ended
 * by \r). The fixture obtains the single instance, points its console at a temporary file and
 * releases the instance afterwards, so settings do not leak from one test to the next. Tests log
 * through the logger or through core::log, then read both outputs back. The LoggerInstance tests
 * work without the fixture and must release the instance themselves.
 */
#include "device/CLogger.h"

#include "core/threads/CThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qen;

namespace {

// A fresh logger whose console goes to a temporary file the test reads back,
// and a temporary folder for log files.
class LoggerTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char folderTemplate[] = "/tmp/qen-logger-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        Folder = folderTemplate;
        Console = std::tmpfile();
        ASSERT_NE(Console, nullptr);
        Logger = CLogger::getInstance();
        ASSERT_NE(Logger, nullptr);
        Logger->setConsoleStream(Console);
    }

    void TearDown() override {
        // The logger goes first because it still writes to Console; closing the stream before that
        // would leave it with a dangling handle.
        CLogger::releaseInstance();
        std::fclose(Console);
        std::filesystem::remove_all(Folder);
    }

    // Everything written to the console so far.
    std::string console() {
        // The stream is both written and read, and C requires a flush or a reposition when
        // switching between the two. The final seek to the end lets later messages append, so a
        // test may call this more than once.
        std::fflush(Console);
        std::rewind(Console);
        std::string text;
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof(buffer), Console)) > 0;)
            text.append(buffer, read);
        std::fseek(Console, 0, SEEK_END);
        return text;
    }

    core::stringw logPath(const char* name) const { return core::stringw((Folder + "/" + name).c_str()); }

    // Reads the file as raw 32-bit units in the machine's own byte order and skips no byte-order
    // mark, so a mark at the start would make the comparisons fail. A file that cannot be opened
    // reads as empty text.
    static std::u32string readUtf32(const core::stringw& path) {
        std::string narrow;
        for (u32 i = 0; i < path.size(); ++i)
            narrow += static_cast<char>(path[i]);
        std::u32string text;
        std::FILE* file = std::fopen(narrow.c_str(), "rb");
        if (!file)
            return text;
        char32_t buffer[1024];
        for (std::size_t read; (read = std::fread(buffer, sizeof(char32_t), 1024, file)) > 0;)
            text.append(buffer, read);
        std::fclose(file);
        return text;
    }

    std::string Folder;
    std::FILE* Console = nullptr;
    CLogger* Logger = nullptr;
};

// "Grüße ✓" as wide text and as UTF-8.
const wchar_t* const GreetingWide = L"Gr\u00fc\u00dfe \u2713";
// The literal is split because a hex escape takes in as many hex digits as follow: joined, the e
// after \x9F would become part of the escape.
const char* const GreetingUtf8 = "Gr\xC3\xBC\xC3\x9F"
                                 "e \xE2\x9C\x93";

} // namespace

TEST_F(LoggerTest, EveryLevelHasItsPrefixAndEndsTheLineWithCarriageReturnAndLineFeed) {
    // The threshold starts at ELL_INFORMATION, so it must be lowered or the first message would be
    // dropped.
    Logger->setLogLevel(ELL_DEBUG);
    Logger->log("zero", ELL_DEBUG);
    Logger->log("one", ELL_INFORMATION);
    Logger->log("two", ELL_WARNING);
    Logger->log("three", ELL_ERROR);
    Logger->log("four", ELL_USER);
    EXPECT_EQ(console(), "DBG: zero\r\nINF: one\r\nWRN: two\r\nERR: three\r\nUSR: four\r\n");
}

TEST_F(LoggerTest, MessagesBelowTheThresholdAreDropped) {
    EXPECT_EQ(Logger->getLogLevel(), ELL_INFORMATION);
    Logger->log("debug", ELL_DEBUG);
    Logger->log("info", ELL_INFORMATION);
    Logger->setLogLevel(ELL_ERROR);
    Logger->log("warning", ELL_WARNING);
    Logger->logFormat("formatted %d", 1); // information level
    Logger->log("error", ELL_ERROR);
    EXPECT_EQ(console(), "INF: info\r\nERR: error\r\n");
}

TEST_F(LoggerTest, LevelsBeyondTheTableUseTheNearestPrefix) {
    // 9 lies above ELL_USER, the highest level, so the line takes the last prefix, USR. It also
    // passes the default threshold.
    Logger->log("high", 9);
    EXPECT_EQ(console(), "USR: high\r\n");
}

TEST_F(LoggerTest, EmptyTextStillWritesThePrefixedLine) {
    Logger->log("", ELL_ERROR);
    // The cast picks the narrow overload; log also accepts wide text, so a bare nullptr would not
    // say which one is meant.
    Logger->log(static_cast<const char*>(nullptr), ELL_ERROR);
    Logger->log(core::stringw(), ELL_ERROR);
    EXPECT_EQ(console(), "ERR: \r\nERR: \r\nERR: \r\n");
}

TEST_F(LoggerTest, EveryTextFormReachesTheConsole) {
    Logger->log(core::stringc("narrow string"), ELL_INFORMATION);
    Logger->log(core::stringw(L"wide string"), ELL_INFORMATION);
    Logger->log(L"wide text", ELL_INFORMATION);
    Logger->logFormat("%s=%d", "value", 42);
    EXPECT_EQ(console(), "INF: narrow string\r\nINF: wide string\r\nINF: wide text\r\nINF: value=42\r\n");
}

TEST_F(LoggerTest, FormattedMessagesAreCutTo999Characters) {
    const std::string longText(1200, 'a');
    Logger->logFormat("%s", longText.c_str());
    // The two calls sit on either side of the limit: 1200 characters are cut to 999, while exactly
    // 999 pass whole.
    Logger->logFormat("%s", std::string(999, 'b').c_str());
    EXPECT_EQ(console(), "INF: " + std::string(999, 'a') + "\r\nINF: " + std::string(999, 'b') + "\r\n");
}

TEST_F(LoggerTest, UnformattedTextIsNeverCut) {
    Logger->log(std::string(3000, 'c').c_str(), ELL_INFORMATION);
    EXPECT_EQ(console(), "INF: " + std::string(3000, 'c') + "\r\n");
}

TEST_F(LoggerTest, WideTextReachesTheConsoleAsUtf8) {
    Logger->log(GreetingWide, ELL_INFORMATION);
    // The wide format of core::log takes the same route, and %ls inserts a wide string.
    core::log(ELL_WARNING, L"%ls!", GreetingWide);
    EXPECT_EQ(console(), std::string("INF: ") + GreetingUtf8 + "\r\nWRN: " + GreetingUtf8 + "!\r\n");
}

TEST_F(LoggerTest, NarrowTextIsWidenedByteByByte) {
    // Byte 0xE9 is the character U+00E9, never a negative value.
    const core::stringw path = logPath("narrow.log");
    ASSERT_TRUE(Logger->openLogFile(path));
    // 0xE9 becomes U+00E9, which is the two bytes C3 A9 on the console and one 32-bit unit in the
    // file.
    Logger->log("caf\xE9", ELL_INFORMATION);
    EXPECT_EQ(console(), "INF: caf\xC3\xA9\r\n");
    // The log file is still open at this point, so the line must have reached the disk as soon as
    // it was logged.
    EXPECT_EQ(readUtf32(path), U"INF: caf\u00e9\r");
}

TEST_F(LoggerTest, CoreMessagesGoThroughTheLoggerWhileItLives) {
    EXPECT_EQ(core::getLogSink(), Logger);
    // The logger's threshold applies to core messages as well, so this one is dropped.
    core::log(ELL_DEBUG, "hidden");
    core::log(ELL_ERROR, "core %s", "error");
    EXPECT_EQ(console(), "ERR: core error\r\n");
}

TEST_F(LoggerTest, WithoutAFileNothingIsWrittenToDisk) {
    EXPECT_FALSE(Logger->hasLogFile());
    Logger->log("console only", ELL_INFORMATION);
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
}

TEST_F(LoggerTest, TheLogFileHoldsUtf32LinesEndedByCarriageReturn) {
    const core::stringw path = logPath("game.log");
    ASSERT_TRUE(Logger->openLogFile(path));
    EXPECT_TRUE(Logger->hasLogFile());
    Logger->log(GreetingWide, ELL_WARNING);
    // The threshold guards the file as it does the console, so this line is missing from the
    // expected text.
    Logger->log("dropped", ELL_DEBUG);
    Logger->logFormat("n=%d", 7);
    Logger->closeLogFile();
    Logger->log("after close", ELL_INFORMATION);

    EXPECT_EQ(readUtf32(path), U"WRN: Gr\u00fc\u00dfe \u2713\rINF: n=7\r");
}

TEST_F(LoggerTest, OpeningAnExistingFileAppends) {
    const core::stringw path = logPath("append.log");
    ASSERT_TRUE(Logger->openLogFile(path));
    Logger->log("first", ELL_INFORMATION);
    ASSERT_TRUE(Logger->openLogFile(path)); // closes the first handle
    Logger->log("second", ELL_INFORMATION);
    Logger->closeLogFile();
    EXPECT_EQ(readUtf32(path), U"INF: first\rINF: second\r");
}

TEST_F(LoggerTest, AFileThatCannotBeOpenedIsReportedAndLeavesNoneAttached) {
    ASSERT_TRUE(Logger->openLogFile(logPath("kept.log")));
    // The folder called missing does not exist, so opening fails. The file opened before is closed
    // anyway, and no log file is attached afterwards.
    EXPECT_FALSE(Logger->openLogFile(logPath("missing/folder.log")));
    EXPECT_FALSE(Logger->hasLogFile());
    EXPECT_FALSE(Logger->openLogFile(core::stringw()));
    // With no file attached, the failure is reported on the console as an ordinary error line.
    const std::string text = console();
    EXPECT_NE(text.find("ERR: Could not open the log file \"" + Folder + "/missing/folder.log\"."), std::string::npos)
        << text;
}

// Eight threads write 500 lines each to one logger, and the file is then parsed line by line. A
// line broken up by another thread would fail the scan or the full comparison, and a lost or
// reordered one would break the count kept for its thread.
TEST_F(LoggerTest, ConcurrentWritersNeverInterleaveWithinALine) {
    constexpr int ThreadCount = 8;
    constexpr int LinesPerThread = 500;
    const core::stringw path = logPath("threads.log");
    ASSERT_TRUE(Logger->openLogFile(path));

    struct Writer {
        CLogger* Logger;
        int Index;
    };
    // Each thread is handed the address of an element, so the vector is filled completely before
    // the first thread starts; growing it later could move the elements.
    std::vector<Writer> writers;
    for (int i = 0; i < ThreadCount; ++i)
        writers.push_back({Logger, i});
    std::vector<CThread*> threads;
    for (auto& writer : writers) {
        threads.push_back(new CThread(
            [](void* data) {
                auto* writer = static_cast<Writer*>(data);
                for (int line = 0; line < LinesPerThread; ++line)
                    writer->Logger->logFormat("thread %d line %d \u2713 %s",
                                              writer->Index,
                                              line,
                                              "padding to make the line long enough to cross buffer writes");
            },
            &writer));
        ASSERT_TRUE(threads.back()->start());
    }
    for (CThread* thread : threads)
        thread->releaseRef(); // joins
    // Closing must wait until all threads have been joined, or late lines would miss the file.
    Logger->closeLogFile();

    // Every line is whole, and each thread's lines arrive in its own order.
    const std::u32string text = readUtf32(path);
    std::vector<int> nextLine(ThreadCount, 0);
    std::size_t start = 0;
    int lines = 0;
    for (std::size_t end; (end = text.find(U'\r', start)) != std::u32string::npos; start = end + 1, ++lines) {
        std::string line;
        // Characters outside ASCII become a question mark, so the line can be scanned and compared
        // as narrow text.
        for (std::size_t i = start; i < end; ++i)
            line += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
        int thread = -1, number = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "INF: thread %d line %d", &thread, &number), 2) << line;
        // The thread number is used as an index into nextLine below, so a damaged one must end the
        // test here.
        ASSERT_TRUE(thread >= 0 && thread < ThreadCount) << line;
        EXPECT_EQ(number, nextLine[thread]++) << line;
        // The UTF-8 narrow check mark arrives as three widened bytes.
        const std::string expected = "INF: thread " + std::to_string(thread) + " line " + std::to_string(number) +
                                     " ??? padding to make the line long enough to cross buffer writes";
        ASSERT_EQ(line, expected);
    }
    // start is just past the last \r, so equality means that no unfinished line trails behind it.
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(lines, ThreadCount * LinesPerThread);

    // The console lines stayed whole too.
    const std::string consoleText = console();
    // Console lines end in \r\n, so counting \n gives the number of lines, which must match the
    // file's 8 * 500 = 4000.
    EXPECT_EQ(static_cast<int>(std::count(consoleText.begin(), consoleText.end(), '\n')), lines);
}

TEST(LoggerInstance, IsOneObjectUntilReleasedAndThenBuiltAgain) {
    CLogger* first = CLogger::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CLogger::getInstance(), first);
    EXPECT_FALSE(CLogger::wasDestroyed());

    CLogger::releaseInstance();
    EXPECT_TRUE(CLogger::wasDestroyed());
    // The sink is cleared on release, so later core messages cannot reach a deleted logger.
    EXPECT_EQ(core::getLogSink(), nullptr);
    CLogger::releaseInstance(); // nothing left to release

    CLogger* second = CLogger::getInstance();
    ASSERT_NE(second, nullptr);
    // Building a new instance resets the flag; it describes the present state, not whether a
    // release has ever happened.
    EXPECT_FALSE(CLogger::wasDestroyed());
    EXPECT_EQ(core::getLogSink(), second);
    CLogger::releaseInstance();
}

TEST(LoggerInstance, ThreadsAskingAtOnceGetTheSameInstance) {
    constexpr int ThreadCount = 8;
    // Each thread writes only its own slot and the slots are read after the joins, so the array
    // needs no lock.
    CLogger* seen[ThreadCount] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < ThreadCount; ++i)
        threads.emplace_back([&seen, i] { seen[i] = CLogger::getInstance(); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (CLogger* logger : seen)
        EXPECT_EQ(logger, seen[0]);
    CLogger::releaseInstance();
}

TEST(LoggerInstance, WritesToTheStandardOutputByDefault) {
    CLogger* logger = CLogger::getInstance();
    ASSERT_NE(logger, nullptr);
    // No console stream is set in this test, so the line has to appear on the captured standard
    // output.
    testing::internal::CaptureStdout();
    logger->log(GreetingWide, ELL_USER);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("USR: ") + GreetingUtf8 + "\r\n");
    CLogger::releaseInstance();
}
