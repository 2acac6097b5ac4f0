/*
 * Tests the archive reader against bytes from QcaWriter, without touching the disk. The usual path
 * is to build the bytes, wrap them in a memory file, let the loader make an archive and read
 * entries back through it. The first tests cover listing, passwords, names and lifetime; the later
 * ones damage a good archive at known places. Three outcomes are kept apart: a foreign file gives
 * an empty archive silently, a broken table gives an empty archive with a log line, and a broken
 * entry fails alone.
 */
#include "core/io/CMemoryFile.h"
#include "core/io/archives/CArchiveLoaderQCA.h"
#include "core/io/archives/CVirtualFilesReaderQCA.h"
#include "core/refptr.h"

#include "engine/core/io/FileTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qen;
using test::Bytes;
using test::QcaWriter;

namespace {

// A memory file holding a copy of the bytes.
core::refptr<IReadFile> memoryFile(const Bytes& bytes, const wchar_t* name = L"test.qca") {
    // The extra byte keeps the allocation from being empty, and memcpy is skipped for no bytes
    // because data() may then be null. The buffer is passed on and not freed here.
    u8* copy = new u8[bytes.size() + 1];
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return core::refptr<IReadFile>(new CMemoryFile(copy, static_cast<s64>(bytes.size()), name, true));
}

// Both the loader and the local file reference end with this function, so the archive must hold
// its own reference to the file and work without its loader.
core::refptr<IFileArchive> openArchive(const Bytes& bytes, const c8* password = nullptr) {
    CArchiveLoaderQCA loader(nullptr);
    core::refptr<IReadFile> file = memoryFile(bytes);
    return core::refptr<IFileArchive>(loader.createArchive(file.get(), password));
}

Bytes readAll(IReadFile* file) {
    Bytes out(static_cast<size_t>(file->getSize()));
    // Shrinking to the count that was read makes a short read show up as a wrong size in the
    // caller's comparison.
    if (!out.empty())
        out.resize(static_cast<size_t>(file->read(out.data(), static_cast<u32>(out.size()))));
    return out;
}

std::string narrow(const core::stringw& text) {
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

} // namespace

// Entries are added out of order on purpose. By code, 'A' is 65, 'a' 97 and 'b' 98, so "a.txt"
// moves from last to index 1, and findFile answers with that sorted index.
TEST(QcaArchive, ListsEntriesByCodeOrderAndMatchesNamesExactly) {
    QcaWriter writer;
    writer.add("b.txt", "bee");
    writer.add("A.txt", "big a");
    writer.add("a.txt", "small a");
    core::refptr<IFileArchive> archive = openArchive(writer.build());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getArchiveType(), core::stringw(L"qca"));
    ASSERT_EQ(archive->getFileCount(), 3u);
    EXPECT_EQ(archive->getFileInfo(0)->Name, core::stringw(L"A.txt"));
    EXPECT_EQ(archive->getFileInfo(1)->Name, core::stringw(L"a.txt"));
    EXPECT_EQ(archive->getFileInfo(2)->Name, core::stringw(L"b.txt"));
    EXPECT_EQ(archive->getFileInfo(3), nullptr);
    EXPECT_EQ(archive->findFile(L"B.txt"), -1);
    EXPECT_EQ(archive->findFile(L"a.txt"), 1);

    core::refptr<IReadFile> file(archive->openFile(L"a.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getFileName(), core::stringw(L"a.txt"));
    EXPECT_EQ(readAll(file.get()), test::bytesOf("small a"));
    EXPECT_EQ(archive->openFile(L"missing"), nullptr);
}

TEST(QcaArchive, PasswordScramblesFromOffsetSixteenAndEachEntryResumesAtItsOffset) {
    QcaWriter writer;
    // The odd length matters. The second entry starts 85 bytes after the header, and 85 % 2 is 1,
    // so its first byte takes 'y'. A reader that began the password anew for each entry would use
    // 'x' and fail; with an even length it would pass unnoticed.
    const std::string first(85, 'f'); // puts the second entry's data at offset 101
    writer.add("first", first);
    writer.add("second", "payload");
    const Bytes plain = writer.build();
    const Bytes scrambled = writer.build("xy");

    // Header untouched; offset 16 takes the first character, 17 the second.
    EXPECT_EQ(0, std::memcmp(plain.data(), scrambled.data(), QcaWriter::HeaderSize));
    EXPECT_EQ(scrambled[16], static_cast<u8>('f' ^ 'x'));
    EXPECT_EQ(scrambled[17], static_cast<u8>('f' ^ 'y'));
    EXPECT_EQ(scrambled[101], static_cast<u8>('p' ^ 'y'));

    core::refptr<IFileArchive> archive = openArchive(scrambled, "xy");
    ASSERT_EQ(archive->getFileCount(), 2u);
    const s32 second = archive->findFile(L"second");
    ASSERT_GE(second, 0);
    EXPECT_EQ(archive->getFileInfo(static_cast<u32>(second))->Offset, 101u);
    core::refptr<IReadFile> file(archive->openFile(L"second"));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), test::bytesOf("payload"));
    file = archive->openFile(L"first");
    EXPECT_EQ(readAll(file.get()), test::bytesOf(first));
}

TEST(QcaArchive, WithoutPasswordTheBytesStayAsStored) {
    QcaWriter writer;
    writer.add("x", "plain text");
    const Bytes plain = writer.build();
    // Scramble only the data, so that the table still reads without the key.
    Bytes dataOnly = plain;
    // The ten data bytes fill 16 to 25, and the table starts at 26.
    for (size_t at = 16; at < 16 + 10; ++at)
        dataOnly[at] ^= static_cast<u8>("key"[(at - 16) % 3]);

    // A null and an empty password must both mean no unscrambling, so the changed bytes come back
    // exactly as they are stored.
    for (const c8* password : {static_cast<const c8*>(nullptr), ""}) {
        core::refptr<IFileArchive> archive = openArchive(dataOnly, password);
        ASSERT_EQ(archive->getFileCount(), 1u);
        core::refptr<IReadFile> file(archive->openFile(L"x"));
        ASSERT_TRUE(file);
        EXPECT_EQ(readAll(file.get()), Bytes(dataOnly.begin() + 16, dataOnly.begin() + 26));
    }
}

// An entry without data is a valid record, so it keeps its index and its neighbour still opens.
// Callers therefore cannot take a null from openFile as proof that the name is missing.
TEST(QcaArchive, EmptyEntryIsListedButDoesNotOpen) {
    QcaWriter writer;
    writer.add("empty", "");
    writer.add("full", "x");
    core::refptr<IFileArchive> archive = openArchive(writer.build());
    EXPECT_EQ(archive->getFileCount(), 2u);
    EXPECT_EQ(archive->findFile(L"empty"), 0);
    EXPECT_EQ(archive->openFile(L"empty"), nullptr);
    core::refptr<IReadFile> full(archive->openFile(L"full"));
    EXPECT_TRUE(full);
}

TEST(QcaArchive, NameBytesBecomeCharactersOfTheSameCode) {
    QcaWriter writer;
    writer.add("caf\xE9", "x");
    core::refptr<IFileArchive> archive = openArchive(writer.build());
    ASSERT_EQ(archive->getFileCount(), 1u);
    const core::stringw& name = archive->getFileInfo(0)->Name;
    ASSERT_EQ(name.size(), 4u);
    // A byte above 0x7F must widen without its sign; a signed char would turn 0xE9 into
    // 0xFFFFFFE9, and the lookup below would miss.
    EXPECT_EQ(static_cast<u32>(name[3]), 0xE9u);
    EXPECT_EQ(archive->findFile(L"caf\u00E9"), 0);
}

TEST(QcaArchive, ShortOrForeignFilesGiveAnArchiveWithoutEntries) {
    QcaWriter writer;
    writer.add("a", "abc");
    const Bytes good = writer.build();
    Bytes foreign = good;
    foreign[0] = 'P';
    // Fifteen bytes is one short of the header. The last text is 17 bytes long, enough for a
    // header, so it is turned down for its first bytes and not for its size.
    const Bytes cases[] = {
        Bytes(), Bytes(good.begin(), good.begin() + 15), foreign, test::bytesOf("PK\3\4 not ours....")};
    for (const Bytes& bytes : cases) {
        test::LogRecorder log;
        core::refptr<IFileArchive> archive = openArchive(bytes);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->getFileCount(), 0u);
        // A file of another kind is no damage, so nothing is logged, unlike a broken table behind
        // a good header.
        EXPECT_TRUE(log.Lines.empty()) << "size " << bytes.size();
    }
}

TEST(QcaArchive, ArchivePathUsesForwardSlashes) {
    CArchiveLoaderQCA loader(nullptr);
    // A writer without entries still gives a valid archive: a 16-byte header with a table offset
    // of 16 and a count of 0.
    core::refptr<IReadFile> file = memoryFile(QcaWriter().build(), L"data\\packs\\a.qca");
    core::refptr<IFileArchive> archive(loader.createArchive(file.get(), nullptr));
    EXPECT_EQ(archive->getArchivePath(), core::stringw(L"data/packs/a.qca"));
}

TEST(QcaArchive, OpenedEntriesOutliveTheArchive) {
    QcaWriter writer;
    writer.add("keep", "still here");
    core::refptr<IReadFile> archiveFile = memoryFile(writer.build());
    core::refptr<IReadFile> file;
    {
        CArchiveLoaderQCA loader(nullptr);
        core::refptr<IFileArchive> archive(loader.createArchive(archiveFile.get(), nullptr));
        // One reference is held by this test and one by the archive. The count falls back to 1
        // below only if the refptr takes over the reference that createArchive returns.
        EXPECT_EQ(archiveFile->getReferenceCount(), 2);
        file = archive->openFile(L"keep");
    }
    // Dropping the archive lets go of its file; the entry is a copy.
    EXPECT_EQ(archiveFile->getReferenceCount(), 1);
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), test::bytesOf("still here"));
}

// "qca" has no dot and so no extension, and a folder named "d.qca" does not count. The extension
// must also be the last one, which rules out "g.qca.bak".
TEST(QcaArchiveLoader, RecognisesTheExtensionInAnyCaseAndTheMagic) {
    CArchiveLoaderQCA loader(nullptr);
    const struct {
        const wchar_t* path;
        bool accepted;
    } cases[] = {
        {L"a.qca", true},
        {L"dir/b.QCA", true},
        {L"c.Qca", true},
        {L"qca", false},
        {L"d.qca/e", false},
        {L"f.zip", false},
        {L"g.qca.bak", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(loader.canLoadByExtension(row.path), row.accepted) << narrow(row.path);

    core::refptr<IReadFile> ours = memoryFile(QcaWriter().build());
    // Moves away from the start to show that the check reads from position 0 wherever the file
    // stands, and leaves it there for whoever reads next.
    ours->seek(5);
    EXPECT_TRUE(loader.canLoadByContent(ours.get()));
    EXPECT_EQ(ours->getPos(), 0);
    core::refptr<IReadFile> theirs = memoryFile(test::bytesOf("PK\3\4 and more"));
    EXPECT_FALSE(loader.canLoadByContent(theirs.get()));
    // Two bytes are fewer than the magic needs; the answer must be no, not a match on the part
    // that is there.
    core::refptr<IReadFile> tiny = memoryFile(test::bytesOf("QC"));
    EXPECT_FALSE(loader.canLoadByContent(tiny.get()));
    EXPECT_FALSE(loader.canLoadByContent(nullptr));
    EXPECT_EQ(loader.createArchive(static_cast<IReadFile*>(nullptr), nullptr), nullptr);
}

// Entries whose recorded range leaves the file must fail on their own, with a
// line in the log, while the rest of the archive reads normally.
TEST(QcaArchiveDamage, EntryOutsideTheFileFailsAloneWithALogLine) {
    QcaWriter writer;
    writer.add("good", "good bytes");
    writer.add("bad", "bad bytes");
    Bytes bytes = writer.build();
    // The header and the two data blocks of 10 and 9 bytes put the table at 35 and the "bad"
    // record at 49. After its length and three-letter name, the offset field is at 54 and the size
    // field at 58; the archive ends at 62.
    const u32 tableOffset = 16 + 10 + 9;
    // Table: "good" record (2 + 4 + 8 bytes), then "bad": 2 + 3, offset, size.
    const size_t badRecord = tableOffset + 14;
    // In 32 bits the first row adds up to 0x10, which looks like a place inside the file, so the
    // sum needs a wider type. The row at offset 0 ends inside the file and shows that the start
    // needs a lower limit too.
    const struct {
        u32 offset;
        u32 size;
    } ranges[] = {
        {0xFFFFFFF0u, 0x20u},                 // offset + size wraps in 32 bits
        {16, static_cast<u32>(bytes.size())}, // runs past the end
        {static_cast<u32>(bytes.size()), 1},  // starts at the end
        {0, 4},                               // inside the header
        {16, 0xFFFFFFFFu},                    // absurd size
    };
    for (const auto& range : ranges) {
        Bytes damaged = bytes;
        QcaWriter::set32(damaged, badRecord + 5, range.offset);
        QcaWriter::set32(damaged, badRecord + 9, range.size);
        test::LogRecorder log;
        core::refptr<IFileArchive> archive = openArchive(damaged);
        ASSERT_EQ(archive->getFileCount(), 2u);
        EXPECT_EQ(archive->openFile(L"bad"), nullptr) << range.offset << "+" << range.size;
        // Counted before "good" is opened, so the single line covers loading the archive and the
        // one failed entry.
        EXPECT_EQ(log.Lines.size(), 1u);
        core::refptr<IReadFile> good(archive->openFile(L"good"));
        ASSERT_TRUE(good);
        EXPECT_EQ(readAll(good.get()), test::bytesOf("good bytes"));
    }
}

TEST(QcaArchiveDamage, TableThatCannotFitGivesAnEmptyArchiveWithALogLine) {
    QcaWriter writer;
    writer.add("a", "abc");
    const Bytes bytes = writer.build();
    // The intact archive has its table at 19 and is 30 bytes long. In the last row the first
    // record is whole and the second would start at the very end; the archive still comes out
    // empty, so a table is taken complete or not at all.
    const struct {
        u32 tableOffset;
        u32 count;
    } cases[] = {
        {static_cast<u32>(bytes.size()) + 1, 1}, // table beyond the end
        {0xFFFFFFFFu, 1},
        {4, 1},            // table inside the header
        {19, 0xFFFFFFFFu}, // more entries than bytes
        {19, 2},           // second record cut off
    };
    for (const auto& row : cases) {
        Bytes damaged = bytes;
        QcaWriter::set32(damaged, 4, row.tableOffset);
        QcaWriter::set32(damaged, 8, row.count);
        test::LogRecorder log;
        core::refptr<IFileArchive> archive = openArchive(damaged);
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->getFileCount(), 0u) << row.tableOffset << "/" << row.count;
        EXPECT_EQ(log.Lines.size(), 1u);
    }
}

namespace {

// Opens every entry; each one that opens must hold bytes of the file.
void openEverything(IFileArchive* archive, size_t fileSize) {
    for (u32 i = 0; i < archive->getFileCount(); ++i) {
        const SArchiveEntry* info = archive->getFileInfo(i);
        ASSERT_NE(info, nullptr);
        core::refptr<IReadFile> file(archive->openFileByIndex(i));
        if (file) {
            // Added in 64 bits so that a wrapped 32-bit sum cannot pass as a small one.
            EXPECT_LE(static_cast<u64>(info->Offset) + info->Size, fileSize);
            EXPECT_EQ(readAll(file.get()).size(), info->Size);
        }
    }
}

} // namespace

TEST(QcaArchiveDamage, EveryTruncationAndEveryFlippedTableByteIsSurvived) {
    QcaWriter writer;
    writer.add("one", "first entry");
    writer.add("two/dir", "second");
    // The empty entry keeps a zero-size record in the table while it is being damaged. With 17
    // data bytes the table starts at 33 and the archive ends at 78.
    writer.add("three", "");
    for (const char* password : {"", "pw"}) {
        const Bytes bytes = writer.build(password);
        // Many of these archives are broken, and how many lines they log is not checked.
        test::LogRecorder quiet;
        // The full length is included, so the undamaged archive goes through the same checks.
        for (size_t length = 0; length <= bytes.size(); ++length) {
            core::refptr<IFileArchive> archive = openArchive(Bytes(bytes.begin(), bytes.begin() + length), password);
            ASSERT_TRUE(archive);
            openEverything(archive.get(), length);
        }
        // Starts after the four magic bytes, whose change would just make the file a foreign one.
        // The rest of the header, the data and the table are all covered. XOR carries a flipped
        // bit through unscrambling, so with "pw" the same bits of the table change.
        for (size_t at = 4; at < bytes.size(); ++at) {
            // The three masks change the lowest bit, the highest bit and the whole byte, so
            // lengths and offsets become slightly wrong as well as very large.
            for (u8 flip : {u8(0x01), u8(0x80), u8(0xFF)}) {
                Bytes damaged = bytes;
                damaged[at] ^= flip;
                core::refptr<IFileArchive> archive = openArchive(damaged, password);
                ASSERT_TRUE(archive);
                openEverything(archive.get(), damaged.size());
            }
        }
    }
}
