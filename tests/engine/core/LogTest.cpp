/*
 * Checks the logger in its two states: with no sink, lines go to standard error, and with a
 * registered sink, the sink takes the messages instead. The sink is shared by the whole program,
 * so a test that sets one has to clear it again, or later tests that capture standard error would
 * see nothing. The encoder tests compare single sequences with bytes written out by hand. A local
 * helper then serves as the reference for the function that writes long text to a file.
 */
#include "core/Log.h"
#include "core/containers/Utf8.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qen;

namespace {

// Encodes one character at a time, so the result does not depend on any chunking in writeUtf8. The
// text ends at its first null, and each wchar_t is taken as a whole code point, which needs a
// wchar_t wide enough for values above 0xFFFF.
std::string utf8(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        char bytes[core::MaxUtf8SequenceLength];
        out.append(bytes, core::encodeUtf8(static_cast<u32>(*text), bytes));
    }
    return out;
}

} // namespace

TEST(Log, PrefixesFollowTheLevelsAndClampBadOnes) {
    const struct {
        s32 level;
        const wchar_t* prefix;
    } cases[] = {
        {ELL_DEBUG, L"DBG: "},
        {ELL_INFORMATION, L"INF: "},
        {ELL_WARNING, L"WRN: "},
        {ELL_ERROR, L"ERR: "},
        {ELL_USER, L"USR: "},
        {-7, L"DBG: "},
        {5, L"USR: "},
        {1000, L"USR: "},
    };
    // Levels outside the range take the prefix of the nearest end: -7 gives the debug prefix, 5
    // and 1000 the user prefix.
    for (const auto& row : cases)
        EXPECT_STREQ(core::getLogLevelPrefix(row.level), row.prefix) << "level " << row.level;
}

TEST(Log, WithoutSinkWritesPrefixedLinesToStandardErrorFromInformationUp) {
    // Stops the test before the capture starts if an earlier test left a sink registered.
    ASSERT_EQ(core::getLogSink(), nullptr);
    testing::internal::CaptureStderr();
    core::log(ELL_DEBUG, "hidden %d", 1);
    core::log(ELL_INFORMATION, "shown %d", 2);
    core::log(ELL_ERROR, L"wide %ls", L"Gr\u00fc\u00dfe \u2713");
    // The literal is split before the "e" because that letter is a hex digit and would otherwise
    // be read as part of the \x9F escape.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "INF: shown 2\n"
              "ERR: wide Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x9C\x93\n");
}

TEST(Log, WithoutSinkCutsFormattedMessagesTo999Characters) {
    // Both texts exceed the limit. The 999 characters count the message alone; the prefix and the
    // newline come on top.
    const std::string longText(1500, 'x');
    const std::wstring longWide(1500, L'y');
    testing::internal::CaptureStderr();
    core::log(ELL_WARNING, "%s", longText.c_str());
    core::log(ELL_WARNING, L"%ls", longWide.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WRN: " + std::string(999, 'x') + "\nWRN: " + std::string(999, 'y') + "\n");
}

TEST(Log, RegisteredSinkReceivesEveryLevelUntilCleared) {
    // Registered by hand: the registration itself is under test.
    test::LogRecorder sink(test::LogRecorder::Unregistered);
    core::setLogSink(&sink);
    core::log(ELL_DEBUG, "a%d", 1);
    core::log(ELL_USER, L"b%d", 2);

    test::LogRecorder other(test::LogRecorder::Unregistered);
    core::clearLogSink(&other); // not the registered one: no effect
    EXPECT_EQ(core::getLogSink(), &sink);
    core::clearLogSink(&sink);
    EXPECT_EQ(core::getLogSink(), nullptr);

    testing::internal::CaptureStderr();
    core::log(ELL_ERROR, "after");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERR: after\n");
    // The debug line is here although standard error would have dropped it. "after" is missing
    // because the sink was cleared first.
    EXPECT_EQ(sink.Lines, (std::vector<std::string>{"0:a1", "4:b2"}));
}

TEST(Utf8, EncodesEachSequenceLengthAndReplacesInvalidCodePoints) {
    const struct {
        const wchar_t* text;
        std::string bytes;
    } cases[] = {
        {L"A", "A"},
        {L"\u00e9", "\xC3\xA9"},
        {L"\u20ac", "\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(utf8(row.text), row.bytes);

    // Both ends of the surrogate range, the first value past 0x10FFFF and the largest u32 all
    // become U+FFFD, which is EF BF BD in UTF-8.
    const u32 invalid[] = {0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF};
    for (u32 codePoint : invalid) {
        const wchar_t text[] = {static_cast<wchar_t>(codePoint), 0};
        EXPECT_EQ(utf8(text), "\xEF\xBF\xBD") << std::hex << codePoint;
    }
}

TEST(Utf8, WritesLongTextWhole) {
    // Longer than the encoder's chunk, with multi-byte characters across it.
    std::wstring text;
    // Each round adds 1 + 2 + 3 bytes, so the file should hold 1800 bytes for 900 characters.
    for (int i = 0; i < 300; ++i)
        text += L"a\u00fc\u2713";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    core::writeUtf8(file, text.data(), text.size());
    std::rewind(file);
    // The buffer is larger than the 1800 bytes expected, so one read takes the whole file and the
    // resize trims the string to what was read.
    std::string read(8000, '\0');
    read.resize(std::fread(&read[0], 1, read.size(), file));
    std::fclose(file);
    EXPECT_EQ(read, utf8(text.c_str()));
}
