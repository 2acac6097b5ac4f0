/*
 * Tests the file classes one by one: a fixed memory block, a memory file that grows by blocks, a
 * window onto another file, and files on disk. They share the read and write interfaces but differ
 * at the edges: the memory files refuse a seek outside their data and keep their position, while
 * the window clamps it and reports success. Reads and writes return the count actually moved, and
 * being short or zero at the end is normal. Most checks use a byte pattern in which the value
 * gives away the offset it came from.
 */
#include "core/io/CLimitReadFile.h"
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/io/CReadFile.h"
#include "core/io/CWriteFile.h"
#include "core/refptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using qen::CLimitReadFile;
using qen::CMemoryFile;
using qen::CMemoryReadWriteFile;
using qen::CReadFile;
using qen::CWriteFile;
using qen::IReadFile;
using qen::IWriteFile;
using qen::s32;
using qen::s64;
using qen::u32;
using qen::u8;
using qen::core::refptr;
using qen::core::stringw;

namespace {

// Bytes 0, 1, 2 ... wrapping at 251 so that no two nearby offsets look alike.
std::vector<u8> pattern(size_t size) {
    std::vector<u8> bytes(size);
    // Offset 251 holds 0 again and offset 256 holds 5, so data displaced by a full 256 bytes would
    // not match.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<u8>(i % 251);
    return bytes;
}

// --- memory file -----------------------------------------------------------

TEST(MemoryFile, ReadsAreCutAtTheEnd) {
    std::vector<u8> data = pattern(16);
    refptr<CMemoryFile> file(new CMemoryFile(data.data(), 16, L"mem", false));
    u8 buffer[32] = {};
    EXPECT_EQ(file->read(buffer, 10), 10);
    // Only 6 of the 16 bytes are left. They land at the start of the buffer again, so buffer[0]
    // becomes 10 and buffer[5] becomes 15.
    EXPECT_EQ(file->read(buffer, 10), 6);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[5], 15);
    // At the end a read returns 0 and leaves the position alone.
    EXPECT_EQ(file->read(buffer, 10), 0);
    EXPECT_EQ(file->getPos(), 16);
    EXPECT_EQ(file->getFileName(), stringw(L"mem"));
}

TEST(MemoryFile, WritesAreCutAndTheFileNeverGrows) {
    u8 data[17] = {};
    data[16] = 0xAA; // guard byte beyond the file
    refptr<CMemoryFile> file(new CMemoryFile(data, 16, L"mem", false));
    const std::vector<u8> source(20, 0x55);
    ASSERT_TRUE(file->seek(10));
    // From position 10 there is room for 16 - 10 = 6 bytes, and the rest of the 20 is dropped.
    EXPECT_EQ(file->write(source.data(), 20), 6);
    EXPECT_EQ(file->getPos(), 16);
    EXPECT_EQ(file->getSize(), 16);
    EXPECT_EQ(data[9], 0);
    EXPECT_EQ(data[10], 0x55);
    EXPECT_EQ(data[15], 0x55);
    EXPECT_EQ(data[16], 0xAA);
    EXPECT_EQ(file->write(source.data(), 1), 0);
}

TEST(MemoryFile, BothInterfacesShareOnePositionAndOneCount) {
    u8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Held by a plain pointer, since the test counts the references itself.
    CMemoryFile* file = new CMemoryFile(data, 8, L"mem", false);
    IReadFile* reader = file;
    IWriteFile* writer = file;
    const u8 nine = 9;
    // Writing one byte moves the common position to 1, so the read that follows returns the second
    // byte, 2, and leaves both interfaces at 2.
    writer->write(&nine, 1);
    u8 next = 0;
    reader->read(&next, 1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(writer->getPos(), 2);
    reader->grab();
    EXPECT_EQ(writer->getReferenceCount(), 2);
    // One reference is released through each interface; the second release brings the common count
    // to 0 and deletes the object.
    EXPECT_FALSE(writer->releaseRef());
    EXPECT_TRUE(reader->releaseRef());
}

TEST(MemoryFile, SeeksOutsideTheDataFailAndKeepThePosition) {
    u8 data[16] = {};
    refptr<CMemoryFile> file(new CMemoryFile(data, 16, L"mem", false));
    // The steps build on each other. From 5, a relative 12 would reach 17, beyond the size of 16,
    // and is refused; the largest s64 must be refused too, without the sum overflowing.
    const struct {
        s64 position;
        bool relative;
        bool ok;
        s64 after;
    } steps[] = {
        {4, false, true, 4},
        {16, false, true, 16},
        {17, false, false, 16},
        {-1, false, false, 16},
        {-16, true, true, 0},
        {-1, true, false, 0},
        {5, true, true, 5},
        {12, true, false, 5},
        {std::numeric_limits<s64>::max(), true, false, 5},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(file->seek(s.position, s.relative), s.ok) << s.position;
        EXPECT_EQ(file->getPos(), s.after) << s.position;
    }
}

TEST(MemoryFile, DeletesOnlyDataItWasHandedToDelete) {
    // Under the address sanitizer a missing or a double delete shows here.
    refptr<CMemoryFile> owning(new CMemoryFile(new u8[32], 32, L"owned", true));
    u8 kept[4] = {7, 7, 7, 7};
    { refptr<CMemoryFile> borrowing(new CMemoryFile(kept, 4, L"kept", false)); }
    EXPECT_EQ(kept[0], 7);
    EXPECT_EQ(owning->getSize(), 32);
}

TEST(MemoryFile, NullDataIsAnEmptyFile) {
    // The claimed size of 100 does not count when there is no data behind it.
    refptr<CMemoryFile> file(new CMemoryFile(nullptr, 100, L"none", false));
    u8 byte = 0;
    EXPECT_EQ(file->getSize(), 0);
    EXPECT_EQ(file->read(&byte, 1), 0);
    EXPECT_EQ(file->write(&byte, 1), 0);
}

// --- growing memory file ---------------------------------------------------

TEST(MemoryReadWriteFile, WritesAllocateBlocksWhenTheEndReachesTheLastBlock) {
    // The number of blocks is bytes / 4 + 1: as soon as a write fills the last block exactly, the
    // next one is already there. So 4 bytes take 2 blocks, 10 take 3 and 12 take 4.
    const struct {
        u32 bytes;
        u32 blocks;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {8, 3}, {10, 3}, {12, 4}};
    const std::vector<u8> data = pattern(16);
    for (const auto& c : cases) {
        refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"virtual", 4));
        EXPECT_EQ(file->write(data.data(), c.bytes), static_cast<s32>(c.bytes));
        EXPECT_EQ(file->getBlockCount(), c.blocks) << c.bytes;
        EXPECT_EQ(file->getSize(), c.bytes);
    }
}

TEST(MemoryReadWriteFile, ReadsBackAcrossBlocks) {
    refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"virtual", 4));
    const std::vector<u8> data = pattern(10);
    ASSERT_EQ(file->write(data.data(), 10), 10);
    ASSERT_TRUE(file->seek(0));
    // The filler shows that a read of 20 touches only the 10 bytes it reports.
    std::vector<u8> back(20, 0xEE);
    EXPECT_EQ(file->read(back.data(), 20), 10);
    EXPECT_EQ(std::vector<u8>(back.begin(), back.begin() + 10), data);
    EXPECT_EQ(back[10], 0xEE);
    EXPECT_EQ(file->read(back.data(), 1), 0);
}

TEST(MemoryReadWriteFile, OverwritingInsideKeepsTheSizeAndWritingOnGrowsIt) {
    refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"virtual", 4));
    file->write("abcdefghij", 10);
    ASSERT_TRUE(file->seek(3));
    // Replaces "def", so the text is now "abcXYZghij" and the position is 6.
    file->write("XYZ", 3);
    EXPECT_EQ(file->getSize(), 10);
    EXPECT_EQ(file->getPos(), 6);
    ASSERT_TRUE(file->seek(8));
    // Writing four bytes at 8 replaces "ij" and adds two more, so the size goes from 10 to 12.
    file->write("1234", 4);
    EXPECT_EQ(file->getSize(), 12);
    // One byte more than is read stays zero and ends the string.
    char back[13] = {};
    ASSERT_TRUE(file->seek(0));
    ASSERT_EQ(file->read(back, 12), 12);
    EXPECT_STREQ(back, "abcXYZgh1234");
}

TEST(MemoryReadWriteFile, SeeksStopAtTheWrittenSize) {
    refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"virtual", 4));
    file->write("abcdefghij", 10);
    EXPECT_TRUE(file->seek(10));
    EXPECT_TRUE(file->seek(2));
    // Three blocks of 4 give room for 12 bytes, but the limit is the 10 bytes written, so 11 is
    // refused.
    EXPECT_FALSE(file->seek(11));
    EXPECT_EQ(file->getPos(), 2);
    EXPECT_FALSE(file->seek(-3, true));
    EXPECT_EQ(file->getPos(), 2);
    EXPECT_TRUE(file->seek(-2, true));
    EXPECT_EQ(file->getPos(), 0);
}

TEST(MemoryReadWriteFile, EmptyWritesAndZeroBlockSizeAreHarmless) {
    refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"virtual", 0));
    EXPECT_EQ(file->getBlockSize(), CMemoryReadWriteFile::DefaultBlockSize);
    // Neither an empty write nor one from null allocates a block; the first real byte does.
    EXPECT_EQ(file->write("x", 0), 0);
    EXPECT_EQ(file->write(nullptr, 5), 0);
    EXPECT_EQ(file->getBlockCount(), 0u);
    EXPECT_EQ(file->write("x", 1), 1);
    EXPECT_EQ(file->getBlockCount(), 1u);
}

TEST(MemoryReadWriteFile, LongWriteAcrossManyBlocksRoundTrips) {
    refptr<CMemoryReadWriteFile> file(new CMemoryReadWriteFile(L"virtual", 7));
    const std::vector<u8> data = pattern(1000);
    // Odd block size and odd chunk lengths put every seam at a new offset.
    for (u32 done = 0, step = 1; done < data.size(); done += step, step += 3) {
        // The steps are 1, 4, 7 and so on. At offset 925 the step is 76 but only 75 bytes remain,
        // so the last chunk is cut.
        const u32 length = std::min<u32>(step, static_cast<u32>(data.size()) - done);
        ASSERT_EQ(file->write(data.data() + done, length), static_cast<s32>(length));
    }
    EXPECT_EQ(file->getSize(), 1000);
    // 1000 / 7 is 142, and one more block holds the remaining 6 bytes.
    EXPECT_EQ(file->getBlockCount(), 1000u / 7 + 1);
    ASSERT_TRUE(file->seek(0));
    std::vector<u8> back(1000);
    ASSERT_EQ(file->read(back.data(), 1000), 1000);
    EXPECT_EQ(back, data);
}

// --- window onto a file ----------------------------------------------------

class LimitReadFile : public testing::Test {
protected:
    void SetUp() override {
        Data = pattern(1000);
        Source = new CMemoryFile(Data.data(), 1000, L"source", false);
    }
    // Source only borrows this storage. Members are destroyed in reverse order, so Data has to be
    // declared first to outlive it.
    std::vector<u8> Data;
    refptr<CMemoryFile> Source;
};

TEST_F(LimitReadFile, ReadsOnlyInsideItsWindow) {
    refptr<CLimitReadFile> window(new CLimitReadFile(Source.get(), 100, 50, L"entry"));
    EXPECT_EQ(window->getSize(), 50);
    EXPECT_EQ(window->getFileName(), stringw(L"entry"));
    std::vector<u8> buffer(80, 0);
    // Offset 0 of the window is offset 100 of the source. Of the 80 bytes asked for, the 50 inside
    // the window are delivered, although the source goes on.
    ASSERT_EQ(window->read(buffer.data(), 80), 50);
    EXPECT_EQ(std::vector<u8>(buffer.begin(), buffer.begin() + 50),
              std::vector<u8>(Data.begin() + 100, Data.begin() + 150));
    EXPECT_EQ(window->getPos(), 50);
    EXPECT_EQ(window->read(buffer.data(), 1), 0);
}

TEST_F(LimitReadFile, SeeksAreClampedIntoTheWindowAndAlwaysSucceed) {
    refptr<CLimitReadFile> window(new CLimitReadFile(Source.get(), 100, 50, L"entry"));
    // 70 is cut to the end at 50, and 5 - 10 to 0. The extreme relative offsets must reach the
    // same two ends without overflowing the sum.
    EXPECT_TRUE(window->seek(70));
    EXPECT_EQ(window->getPos(), 50);
    EXPECT_TRUE(window->seek(5));
    EXPECT_TRUE(window->seek(-10, true));
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_TRUE(window->seek(20));
    EXPECT_TRUE(window->seek(std::numeric_limits<s64>::max(), true));
    EXPECT_EQ(window->getPos(), 50);
    EXPECT_TRUE(window->seek(std::numeric_limits<s64>::min(), true));
    EXPECT_EQ(window->getPos(), 0);
}

TEST_F(LimitReadFile, WindowsOnOneSourceReadIndependently) {
    refptr<CLimitReadFile> first(new CLimitReadFile(Source.get(), 10, 20, L"a"));
    refptr<CLimitReadFile> second(new CLimitReadFile(Source.get(), 500, 20, L"b"));
    u8 a = 0, b = 0;
    first->seek(3);
    second->seek(3);
    ASSERT_EQ(first->read(&a, 1), 1);
    ASSERT_EQ(second->read(&b, 1), 1);
    EXPECT_EQ(a, Data[13]);
    EXPECT_EQ(b, Data[503]);
    // The second window has moved the common source to 504 in the meantime, so the first must put
    // it back to its own position before reading offset 14.
    ASSERT_EQ(first->read(&a, 1), 1);
    EXPECT_EQ(a, Data[14]);
}

TEST_F(LimitReadFile, KeepsItsSourceAlive) {
    CLimitReadFile* window = new CLimitReadFile(Source.get(), 0, 10, L"w");
    // One reference is the fixture's, the other the window's.
    EXPECT_EQ(Source->getReferenceCount(), 2);
    // From here on the window alone keeps the source. The byte read is 0, which differs from the
    // 0xFF set before, so it really came from the data.
    Source = nullptr;
    u8 byte = 0xFF;
    EXPECT_EQ(window->read(&byte, 1), 1);
    EXPECT_EQ(byte, 0);
    window->releaseRef();
}

TEST_F(LimitReadFile, WindowIsKeptInsideTheSource) {
    // The size is cut to what the source still has after the start: 1000 - 900 = 100, and nothing
    // from 1000 onwards. A negative size gives an empty window, and the largest s64 is cut to 990
    // without start + size overflowing.
    const struct {
        s64 start;
        s64 size;
        s64 expected;
    } cases[] = {
        {900, 200, 100},
        {1000, 10, 0},
        {5000, 10, 0},
        {-5, 10, 10},
        {10, -5, 0},
        {10, std::numeric_limits<s64>::max(), 990},
    };
    for (const auto& c : cases) {
        refptr<CLimitReadFile> window(new CLimitReadFile(Source.get(), c.start, c.size, L"w"));
        EXPECT_EQ(window->getSize(), c.expected) << c.start << " " << c.size;
    }
    refptr<CLimitReadFile> tail(new CLimitReadFile(Source.get(), 900, 200, L"w"));
    std::vector<u8> buffer(200);
    EXPECT_EQ(tail->read(buffer.data(), 200), 100);
}

TEST(LimitReadFileWithoutSource, IsEmpty) {
    refptr<CLimitReadFile> window(new CLimitReadFile(nullptr, 10, 20, L"none"));
    u8 byte = 0;
    EXPECT_EQ(window->getSize(), 0);
    EXPECT_EQ(window->read(&byte, 1), 0);
    // The seek succeeds as for other windows, but an empty one has 0 as its only position.
    EXPECT_TRUE(window->seek(5));
    EXPECT_EQ(window->getPos(), 0);
}

// A source claiming a size beyond 4 GiB, answering reads with the low byte of
// the offset: windows far into it must not wrap to 32 bits.
class HugeSource : public IReadFile {
public:
    s32 read(void* buffer, u32 count) override {
        u8* out = static_cast<u8*>(buffer);
        // The value is the number of whole 4 GiB steps below the offset, so it changes only at
        // such a boundary.
        for (u32 i = 0; i < count; ++i)
            out[i] = static_cast<u8>((Pos + i) >> 32);
        Pos += count;
        return static_cast<s32>(count);
    }
    bool seek(s64 position, bool relative) override {
        Pos = relative ? Pos + position : position;
        return true;
    }
    s64 getSize() const override { return s64(6) << 32; }
    s64 getPos() const override { return Pos; }
    const stringw& getFileName() const override { return Name; }

    s64 Pos = 0;
    stringw Name{L"huge"};
};

TEST(LimitReadFileBeyondFourGiB, UsesSixtyFourBitOffsets) {
    refptr<HugeSource> source(new HugeSource);
    // Two bytes before the fifth 4 GiB boundary, so a read of four gives 4, 4, 5, 5. The window of
    // 4 GiB ends two bytes before the source does and is not cut.
    const s64 start = (s64(5) << 32) - 2;
    refptr<CLimitReadFile> window(new CLimitReadFile(source.get(), start, s64(1) << 32, L"far"));
    EXPECT_EQ(window->getSize(), s64(1) << 32);
    u8 bytes[4] = {};
    ASSERT_EQ(window->read(bytes, 4), 4);
    EXPECT_EQ(source->Pos, start + 4);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[2], 5);
    // The last byte of the window: one byte is left, so a read of four returns 1.
    ASSERT_TRUE(window->seek((s64(1) << 32) - 1));
    EXPECT_EQ(window->read(bytes, 4), 1);
}

// --- disk files ------------------------------------------------------------

class DiskFile : public testing::Test {
protected:
    void SetUp() override {
        std::string folder = testing::TempDir() + "qen_files_XXXXXX";
        // mkdtemp writes the real name over the six X, and only then is it stored for the tests
        // and for TearDown.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Folder = folder;
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    stringw pathOf(const char* name) const { return stringw((Folder + "/" + name).c_str()); }

    std::string readAll(const char* name) const {
        std::string text;
        // Reads with plain C calls, so what is on disk is checked without the classes under test.
        // A missing file gives an empty text.
        if (std::FILE* file = std::fopen((Folder + "/" + name).c_str(), "rb")) {
            char buffer[256];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
                text.append(buffer, got);
            std::fclose(file);
        }
        return text;
    }

    std::string Folder;
};

TEST_F(DiskFile, WrittenBytesReadBackWithSizeAndPositions) {
    {
        refptr<CWriteFile> out(CWriteFile::create(pathOf("data.bin"), false));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->getFileName(), pathOf("data.bin"));
        EXPECT_EQ(out->write("hello world", 11), 11);
        EXPECT_EQ(out->getPos(), 11);
        // Going back and writing one byte replaces the "H" position only: the size stays 11 and
        // nothing is cut off behind it.
        EXPECT_TRUE(out->seek(0));
        EXPECT_EQ(out->write("J", 1), 1);
    }
    // The writer is gone by the end of the block above, so its bytes are on disk before the file
    // is opened again.
    refptr<CReadFile> in(CReadFile::create(pathOf("data.bin")));
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->isOpen());
    EXPECT_EQ(in->getSize(), 11);
    EXPECT_EQ(in->getPos(), 0);
    char text[16] = {};
    EXPECT_EQ(in->read(text, 16), 11);
    EXPECT_STREQ(text, "Jello world");
    // From the end at 11, five back is 6.
    EXPECT_TRUE(in->seek(-5, true));
    EXPECT_EQ(in->getPos(), 6);
    EXPECT_FALSE(in->seek(-1));
}

TEST_F(DiskFile, TruncatingAndAppendingModes) {
    { refptr<CWriteFile>(CWriteFile::create(pathOf("log.txt"), false))->write("first", 5); }
    {
        refptr<CWriteFile> append(CWriteFile::create(pathOf("log.txt"), true));
        ASSERT_TRUE(append);
        // The existing length is reported here, while the position below still starts at 0.
        EXPECT_EQ(append->getSizeAtOpening(), 5);
        EXPECT_EQ(append->getPos(), 0);
        // Appended writes go to the end whatever the position.
        append->write("+second", 7);
    }
    EXPECT_EQ(readAll("log.txt"), "first+second");
    {
        refptr<CWriteFile> truncate(CWriteFile::create(pathOf("log.txt"), false));
        ASSERT_TRUE(truncate);
        // Opening without append empties the file at once, before anything is written.
        EXPECT_EQ(truncate->getSizeAtOpening(), 0);
        truncate->write("new", 3);
    }
    EXPECT_EQ(readAll("log.txt"), "new");
}

TEST_F(DiskFile, NamesThatCannotBeOpenedGiveNoFile) {
    EXPECT_EQ(CWriteFile::create(pathOf("missing folder/file.txt"), false), nullptr);
    EXPECT_EQ(CWriteFile::create(pathOf("missing folder/file.txt"), true), nullptr);
    EXPECT_EQ(CWriteFile::create(L"", false), nullptr);
    EXPECT_EQ(CReadFile::create(pathOf("absent.bin")), nullptr);
    EXPECT_EQ(CReadFile::create(L""), nullptr);
    // On Linux a folder can be opened for reading without an error, so success of the open call
    // alone would not be enough to refuse it.
    EXPECT_EQ(CReadFile::create(stringw(Folder.c_str())), nullptr);
}

TEST_F(DiskFile, ClosedFilesReadAndWriteNothing) {
    // The constructors are used directly because create returns null on failure, and these checks
    // need an object whose file did not open.
    refptr<CReadFile> in(new CReadFile(pathOf("absent.bin")));
    refptr<CWriteFile> out(new CWriteFile(pathOf("no/such/folder"), false));
    char byte = 0;
    EXPECT_FALSE(in->isOpen());
    EXPECT_EQ(in->read(&byte, 1), 0);
    EXPECT_FALSE(in->seek(0));
    EXPECT_EQ(in->getSize(), 0);
    EXPECT_FALSE(out->isOpen());
    EXPECT_EQ(out->write(&byte, 1), 0);
    EXPECT_FALSE(out->seek(0));
}

TEST_F(DiskFile, WideNamesReachTheSystemCutToBytes) {
    // U+0141 cut to its low byte is "A".
    refptr<CWriteFile> out(CWriteFile::create(pathOf("") + L"\x0141.txt", false));
    ASSERT_TRUE(out);
    out->write("x", 1);
    // Releases the file first, so the byte has reached the disk when it is read back under the cut
    // name.
    out = nullptr;
    EXPECT_EQ(readAll("A.txt"), "x");
}

TEST_F(DiskFile, WindowOntoADiskFile) {
    const std::vector<u8> data = pattern(1000);
    {
        refptr<CWriteFile> out(CWriteFile::create(pathOf("archive.bin"), false));
        ASSERT_EQ(out->write(data.data(), 1000), 1000);
    }
    refptr<CReadFile> in(CReadFile::create(pathOf("archive.bin")));
    ASSERT_TRUE(in);
    refptr<CLimitReadFile> window(new CLimitReadFile(in.get(), 100, 50, L"entry"));
    std::vector<u8> buffer(80);
    ASSERT_EQ(window->read(buffer.data(), 80), 50);
    // Offsets 100 and 149 are the first and the last inside the window, so an error of one at
    // either end would show.
    EXPECT_EQ(buffer[0], data[100]);
    EXPECT_EQ(buffer[49], data[149]);
}

} // namespace
