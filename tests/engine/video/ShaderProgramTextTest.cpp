#include "video/ShaderProgramText.h"

#include "core/io/IReadFile.h"
#include "core/refptr.h"

#include "engine/content/MemoryFileSystem.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;
using namespace qen::test;

namespace {

// A file that claims a size and hands out as many bytes as it holds, counting
// what it was asked for.
class SizedFile : public IReadFile {
public:
    SizedFile(s64 claimedSize, std::string bytes) : ClaimedSize(claimedSize), Bytes(std::move(bytes)) {}

    s32 read(void* buffer, u32 count) override {
        BytesAsked += count;
        const u32 left = static_cast<u32>(Bytes.size() - Position);
        const u32 given = count < left ? count : left;
        Bytes.copy(static_cast<char*>(buffer), given, Position);
        Position += given;
        return static_cast<s32>(given);
    }
    bool seek(s64 position, bool) override {
        Position = static_cast<size_t>(position < 0 ? 0 : position);
        return true;
    }
    s64 getSize() const override { return ClaimedSize; }
    s64 getPos() const override { return static_cast<s64>(Position); }
    const core::stringw& getFileName() const override { return Name; }

    s64 ClaimedSize;
    std::string Bytes;
    size_t Position = 0;
    u64 BytesAsked = 0;
    core::stringw Name{L"shaders/wave.vert"};
};

TEST(ShaderProgramText, ReadsTheWholeFileWithATerminator) {
    core::refptr<IReadFile> file(memoryFile("void main() {}", L"wave.vert"));
    const core::array<c8> text = readProgramText(file.get());
    ASSERT_EQ(text.size(), 15u);
    EXPECT_STREQ(text.const_pointer(), "void main() {}");
    EXPECT_TRUE(readProgramText(nullptr).empty());
}

// Sizes an s64 carries but the text buffer must never be sized from: beyond
// the cap the file is refused before a byte is read, with a log line.
TEST(ShaderProgramText, FilesTooLargeOrShortAreRefusedWithALogLine) {
    struct Case {
        s64 claimedSize;
        const char* bytes;
        bool readsAnything;
    };
    const Case cases[] = {
        {(s64(4) << 30) + 3, "tiny", false},           // wraps to 4 in 32 bits
        {s64(1) << 40, "tiny", false},                 // far beyond the cap
        {MaxShaderProgramFileSize + 1, "tiny", false}, // just beyond it
        {10, "cut", true},                             // shorter than it says
    };
    for (const Case& c : cases) {
        LogRecorder log;
        core::refptr<SizedFile> file(new SizedFile(c.claimedSize, c.bytes));
        EXPECT_TRUE(readProgramText(file.get()).empty()) << c.claimedSize;
        EXPECT_EQ(file->BytesAsked > 0, c.readsAnything) << c.claimedSize;
        EXPECT_EQ(log.count(ELL_ERROR, "shaders/wave.vert"), 1u) << c.claimedSize;
    }
}

} // namespace
