// Zip archives written by the test itself through zlib: stored and deflated
// entries, entries followed by data descriptors, damaged and truncated files.

#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/io/archives/CArchiveLoaderZip.h"
#include "core/io/archives/CVirtualFilesReaderZip.h"
#include "core/refptr.h"

#include "engine/core/io/FileTestSupport.h"
#include "engine/core/io/archives/ZipFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qen;

namespace {

using Bytes = test::ZipBytes;
using test::crcOf;
using test::patch32;
using test::rawDeflate;
using test::ZipWriter;

constexpr u16 Stored = test::ZipStored;
constexpr u16 Deflated = test::ZipDeflated;

// Returns a new file object with no owner yet, so callers put it straight into a refptr. The bytes
// are copied into a fresh array, which lets the file outlive the vector it was made from.
IReadFile* memoryFile(const Bytes& bytes, const wchar_t* name) {
    // The extra byte keeps the allocation above zero length even for an empty archive; the size
    // given to the file below does not count it.
    u8* copy = new u8[bytes.size() + 1];
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return new CMemoryFile(copy, static_cast<s64>(bytes.size()), name, true);
}

// Runs the loader on an in-memory file. Both local references end on return, so every test that
// uses the result also relies on the archive holding on to the file it reads from.
core::refptr<IFileArchive> openZip(const Bytes& bytes, const wchar_t* name = L"test.zip") {
    const core::refptr<IReadFile> file(memoryFile(bytes, name));
    // No file system is needed here, because the archive is made from an open file and not from a
    // path.
    const core::refptr<CArchiveLoaderZip> loader(new CArchiveLoaderZip(nullptr));
    return core::refptr<IFileArchive>(loader->createArchive(file.get(), nullptr));
}

// Asks for the whole size in one read from the current position, so the file must still be at its
// start; after an earlier partial read the count would fall short.
std::string readAll(IReadFile* file) {
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    if (!text.empty()) {
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a string cannot do. After a short read the rest of the text stays zero bytes.
        EXPECT_EQ(file->read(text.data(), static_cast<u32>(text.size())), static_cast<s32>(text.size()));
    }
    return text;
}

// Keeps just the low byte of each character, which is exact for the ASCII names it is used on;
// wider characters would lose their upper bits.
std::string narrow(const core::stringw& text) {
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Goes by index, so comparing the result with a list checks the order of the entries as well as
// their names.
std::vector<std::string> names(IFileArchive* archive) {
    std::vector<std::string> out;
    for (u32 i = 0; i < archive->getFileCount(); ++i)
        out.push_back(narrow(archive->getFileInfo(i)->Name));
    return out;
}

// Text that deflates well but not trivially.
std::string sampleText(size_t size, u32 seed) {
    std::string text;
    u32 state = seed;
    while (text.size() < size) {
        // A linear congruential step whose unsigned overflow wraps by definition, so the same seed
        // gives the same text on every run. Seed 1 gives state 1103527590; its upper half is
        // 16838, and 16838 % 50 = 38. Bit 0x100 is clear, so the text begins with "word38" and a
        // newline.
        state = state * 1103515245u + 12345u;
        text += "word" + std::to_string((state >> 16) % 50) + (state & 0x100 ? " " : "\n");
    }
    // The loop stops at or past the wanted size, so the last word may be cut here. Size 0 skips
    // the loop and gives an empty string.
    text.resize(size);
    return text;
}

// GoogleTest builds a new fixture object for each test, so the log starts empty every time; tests
// that loop over cases have to clear it themselves.
class ZipArchive : public ::testing::Test {
protected:
    // Keeps what the reader logs, for tests that expect a message.
    test::LogRecorder Log;
};

} // namespace

// Two names that differ only in case sit side by side, which shows that neither the sorting nor
// the lookup folds case.
TEST_F(ZipArchive, ListsEntriesInNameOrderAndFindsExactNames) {
    ZipWriter zip;
    zip.add("b.txt", "lower", Stored);
    zip.add("B.txt", "upper", Deflated);
    zip.add("dir/a.txt", "nested", Deflated);
    const auto archive = openZip(zip.finish(), L"packs\\test.zip");
    ASSERT_TRUE(archive);

    // Order follows character codes: 'B' is 0x42, 'b' is 0x62 and 'd' is 0x64. The capital
    // therefore comes first although it was added second, and dir/a.txt gets index 2.
    EXPECT_EQ(names(archive.get()), (std::vector<std::string>{"B.txt", "b.txt", "dir/a.txt"}));
    EXPECT_EQ(archive->getArchiveType(), core::stringw(L"zip"));
    // The file was named with a backslash; the archive reports its path with forward slashes.
    EXPECT_EQ(archive->getArchivePath(), core::stringw(L"packs/test.zip"));
    // A bare file name does not match an entry inside a folder; the lookup needs the whole stored
    // path.
    EXPECT_EQ(archive->findFile(L"a.txt"), -1);
    EXPECT_EQ(archive->findFile(L"dir/a.txt"), 2);
    EXPECT_EQ(archive->findFile(L"B.TXT"), -1);
    // Index 3 is one past the last of three entries. Both calls must answer null there and not
    // read beyond the list.
    EXPECT_EQ(archive->getFileInfo(3), nullptr);
    EXPECT_EQ(archive->openFileByIndex(3), nullptr);

    // The cast is unchecked and relies on the zip reader keeping its entries as SZipEntry; Folder,
    // StoredName, Header and Fault are reached only through that type.
    const auto* nested = static_cast<const SZipEntry*>(archive->getFileInfo(2));
    EXPECT_EQ(nested->Folder, core::stringw(L"dir/"));
    EXPECT_EQ(nested->StoredName, core::stringw(L"dir/a.txt"));
    EXPECT_EQ(static_cast<const SZipEntry*>(archive->getFileInfo(0))->Folder, core::stringw(L""));
}

TEST_F(ZipArchive, OpensEveryKindOfEntryWithItsContents) {
    struct Case {
        const char* Name;
        std::string Data;
        u16 Method;
        bool Descriptor;
    };
    // Covers both methods with and without a descriptor, and empty data, where a deflated entry
    // still has a few compressed bytes although its unpacked size is 0.
    const std::vector<Case> cases = {
        {"stored.txt", "stored bytes", Stored, false},
        {"deflated.txt", sampleText(5000, 1), Deflated, false},
        {"descriptor.txt", sampleText(3000, 2), Deflated, true},
        {"stored-descriptor.txt", "stored with a descriptor", Stored, true},
        {"empty-stored.txt", "", Stored, false},
        {"empty-deflated.txt", "", Deflated, false},
        {"empty-descriptor.txt", "", Deflated, true},
        {"big.bin", sampleText(300000, 3), Deflated, false},
        {"big-stored.bin", sampleText(150000, 4), Stored, false}, // checked in several chunks
        {"folder/deeper/leaf.txt", "leaf", Deflated, true},
    };
    ZipWriter zip;
    for (const Case& c : cases)
        zip.add(c.Name, c.Data, c.Method, c.Descriptor);
    // The comment is stored after the end record, so that record no longer sits at the very end of
    // the file and the reader has to search backwards for it.
    const auto archive = openZip(zip.finish("an archive comment"));
    ASSERT_EQ(archive->getFileCount(), cases.size());

    // Entries are looked up by name because the listing is sorted and its indices do not follow
    // the order of this table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const core::refptr<IReadFile> file(archive->openFile(c.Name));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->getSize(), static_cast<s64>(c.Data.size()));
        EXPECT_EQ(narrow(file->getFileName()), c.Name);
        EXPECT_EQ(readAll(file.get()), c.Data);
        // A missing name would give -1, which turns into a huge index in the cast below; the open
        // that succeeded above shows the name is there.
        const s32 index = archive->findFile(c.Name);
        EXPECT_EQ(archive->getFileInfo(static_cast<u32>(index))->Size, c.Data.size());
    }
    // Well-formed entries must open silently, so a warning for any case in the table fails the
    // test.
    EXPECT_TRUE(Log.Lines.empty());
}

// The sizes of a descriptor entry are zero in its local header; an archive
// read from the local headers alone loses that entry and every later one.
TEST_F(ZipArchive, EntriesAfterADescriptorEntryReadCorrectly) {
    const std::string a = sampleText(4000, 10), b = "plain stored", c = sampleText(2000, 11), d = sampleText(100, 12);
    ZipWriter zip;
    zip.add("1.txt", a, Deflated, true);
    zip.add("2.txt", b, Stored, false);
    zip.add("3.txt", c, Deflated, true);
    zip.add("4.txt", d, Deflated, false);
    const auto archive = openZip(zip.finish());
    ASSERT_EQ(archive->getFileCount(), 4u);
    const std::string expected[] = {a, b, c, d};
    // The names 1.txt to 4.txt sort in the order they were added, so index i matches expected[i].
    for (u32 i = 0; i < 4; ++i) {
        const core::refptr<IReadFile> file(archive->openFileByIndex(i));
        ASSERT_TRUE(file) << i;
        EXPECT_EQ(readAll(file.get()), expected[i]) << i;
    }
    const auto* first = static_cast<const SZipEntry*>(archive->getFileInfo(0));
    // The local header has zeros for these fields, so matching values show that the reader took
    // them from a record other than that header.
    EXPECT_EQ(first->Header.CompressedSize, rawDeflate(a).size());
    EXPECT_EQ(first->Header.Crc32, crcOf(a));
}

TEST_F(ZipArchive, FolderEntryIsListedWithItsWholeNameAsFolder) {
    ZipWriter zip;
    zip.add("textures/", "", Stored);
    zip.add("textures/a.png", "png", Stored);
    zip.add("/rooted.txt", "leading slash", Stored);
    const auto archive = openZip(zip.finish());
    const s32 index = archive->findFile(L"textures/");
    // The result is used as an index next, so -1 has to stop the test here.
    ASSERT_GE(index, 0);
    EXPECT_EQ(static_cast<const SZipEntry*>(archive->getFileInfo(index))->Folder, core::stringw(L"textures/"));
    // A slash at the very start still ends a folder.
    const s32 rooted = archive->findFile(L"/rooted.txt");
    ASSERT_GE(rooted, 0);
    EXPECT_EQ(static_cast<const SZipEntry*>(archive->getFileInfo(rooted))->Folder, core::stringw(L"/"));
}

// Every field of an entry's local header is reported as stored, whether the
// archive is read through its central directory or, cut short, through its
// local headers alone.
TEST_F(ZipArchive, LocalHeaderFieldsAreReportedAsRead) {
    const std::string data = sampleText(900, 40);
    ZipWriter zip;
    zip.add("dir/entry.txt", data, Deflated);
    const Bytes whole = zip.finish();
    const struct {
        const char* What;
        Bytes Archive;
    } cases[] = {
        {"central directory", whole},
        {"local headers", Bytes(whole.begin(), whole.begin() + zip.directoryOffset())},
    };
    // The second archive ends where the central directory would begin. Running the same checks on
    // both keeps the two ways of reading from reporting different headers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto archive = openZip(c.Archive);
        ASSERT_EQ(archive->getFileCount(), 1u);
        const SZipLocalHeader& header = static_cast<const SZipEntry*>(archive->getFileInfo(0))->Header;
        EXPECT_EQ(header.Signature, 0x04034b50u);
        EXPECT_EQ(header.VersionNeeded, 20u);
        EXPECT_EQ(header.Flags, 0u);
        EXPECT_EQ(header.Method, Deflated);
        EXPECT_EQ(header.ModifiedTime, 0x6000u);
        EXPECT_EQ(header.ModifiedDate, 0x5821u);
        EXPECT_EQ(header.Crc32, crcOf(data));
        EXPECT_EQ(header.CompressedSize, rawDeflate(data).size());
        EXPECT_EQ(header.UncompressedSize, data.size());
        // "dir/entry.txt" has 13 characters, folder part included. The extra length of 4 below
        // belongs to the extra field the writer puts in the local header.
        EXPECT_EQ(header.NameLength, 13u);
        EXPECT_EQ(header.ExtraLength, 4u);
    }
}

TEST_F(ZipArchive, BasePathIsPrefixedUnlessTheNameHasIt) {
    ZipWriter zip;
    zip.add("data/a.txt", "in data", Deflated);
    zip.add("a.txt", "at the top", Deflated);
    const auto archive = openZip(zip.finish());

    // Opened before a base path is set, to show that the plain name reaches the top-level entry
    // and that the later result comes from the prefix.
    core::refptr<IReadFile> top(archive->openFile(L"a.txt"));
    EXPECT_EQ(readAll(top.get()), "at the top");

    archive->setBasePath(L"data/");
    // With the base path set, "a.txt" becomes "data/a.txt" even though a top-level a.txt exists. A
    // name that already starts with the base path is left alone and does not turn into
    // "data/data/a.txt".
    for (const wchar_t* name : {L"a.txt", L"data/a.txt"}) {
        const core::refptr<IReadFile> file(archive->openFile(name));
        ASSERT_TRUE(file);
        EXPECT_EQ(readAll(file.get()), "in data");
    }
}

// Reads are interleaved so that a shared position would show. If both files moved one common
// position, the last read would give "23", right after the second file's "01", and not "45".
TEST_F(ZipArchive, StoredEntryOpenedTwiceGivesIndependentWindows) {
    ZipWriter zip;
    zip.add("s.txt", "0123456789", Stored);
    const auto archive = openZip(zip.finish());
    const core::refptr<IReadFile> first(archive->openFile(L"s.txt"));
    const core::refptr<IReadFile> second(archive->openFile(L"s.txt"));
    ASSERT_TRUE(first && second);
    char buffer[4] = {};
    EXPECT_EQ(first->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(second->getPos(), 0);
    EXPECT_EQ(second->read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "01");
    EXPECT_EQ(first->read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "45");
}

TEST_F(ZipArchive, EntriesOutliveTheArchive) {
    ZipWriter zip;
    zip.add("s.txt", "stored", Stored);
    zip.add("d.txt", "deflated", Deflated);
    auto archive = openZip(zip.finish());
    const core::refptr<IReadFile> stored(archive->openFile(L"s.txt"));
    const core::refptr<IReadFile> deflated(archive->openFile(L"d.txt"));
    // Drops the test's reference while both files are still unread, so each must keep whatever it
    // needs to deliver its bytes.
    archive = nullptr;
    EXPECT_EQ(readAll(stored.get()), "stored");
    EXPECT_EQ(readAll(deflated.get()), "deflated");
}

TEST_F(ZipArchive, UnsupportedMethodIsLoggedAndOpensAsNull) {
    ZipWriter zip;
    // Method 12 is neither stored nor deflated. The entry is still listed, and the refusal comes
    // when it is opened.
    zip.add("x.bz2", "pretend this is bzip2", 12);
    zip.add("ok.txt", "fine", Deflated);
    const auto archive = openZip(zip.finish());
    EXPECT_EQ(archive->openFile(L"x.bz2"), nullptr);
    EXPECT_TRUE(Log.has("3:File has unsupported compression method: x.bz2"));
    const core::refptr<IReadFile> ok(archive->openFile(L"ok.txt"));
    EXPECT_EQ(readAll(ok.get()), "fine");
}

TEST_F(ZipArchive, DamagedEntryFailsWithALogLineAndTheOthersStayReadable) {
    const std::string victimData = sampleText(2000, 20);
    struct Case {
        const char* What;
        // The offsets used below follow the zip format. In a central record, 16 is the CRC-32, 20
        // the packed size, 24 the unpacked size and 42 the local header offset. In a local header,
        // 6 is the flags and 28 the extra length. Multi-byte fields are little-endian.
        u16 Method;
        // Damages entry 1 of the written archive.
        void (*Damage)(Bytes& bytes, const ZipWriter::Placed& where, u32 size);
        // Text the log line must contain to show the cause. The flipped deflate byte asks only for
        // the entry's name, since such damage can surface either as a broken stream or as wrong
        // output.
        const char* Expected;
    };
    // Each lambda captures nothing and so converts to the plain function pointer in Case. The
    // extra length case sets only the high byte: 4 becomes 0xFF04, or 65284, which is farther than
    // the whole archive reaches.
    const std::vector<Case> cases = {
        {"deflated data byte",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { b[w.Data + 40] ^= 0x10; },
         "victim.txt"},
        {"stored data byte",
         Stored,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { b[w.Data + 7] ^= 0x01; },
         "CRC-32"},
        {"recorded CRC",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { b[w.Central + 16] ^= 0x80; },
         "CRC-32"},
        {"unpacked size beyond the limit",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { patch32(b, w.Central + 24, 0x40000000); },
         "512 MiB"},
        {"unpacked size too small",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32 size) { patch32(b, w.Central + 24, size - 1); },
         "another size"},
        {"unpacked size too large",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32 size) { patch32(b, w.Central + 24, size + 100); },
         "another size"},
        {"packed size past the end",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { patch32(b, w.Central + 20, 0xFFFFFFF0); },
         "past the end"},
        {"stored size past the end",
         Stored,
         [](Bytes& b, const ZipWriter::Placed& w, u32) {
             // Stored data has equal packed and unpacked sizes, so both fields change together;
             // otherwise a mismatch between them could be reported in place of the missing bytes.
             patch32(b, w.Central + 20, 0x7FFFFFFF);
             patch32(b, w.Central + 24, 0x7FFFFFFF);
         },
         "past the end"},
        {"local header offset past the end",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { patch32(b, w.Central + 42, 0xFFFFFF00); },
         "local header"},
        {"local header signature",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { b[w.LocalHeader] = 'X'; },
         "local header"},
        {"local extra length",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { b[w.LocalHeader + 29] = 0xFF; },
         "past the end"},
        {"encrypted flag",
         Deflated,
         [](Bytes& b, const ZipWriter::Placed& w, u32) { b[w.LocalHeader + 6] |= 1; },
         "encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ZipWriter zip;
        // An intact entry on each side of the damaged one shows that the damage does not spread.
        // The last one has a descriptor, so it also depends on the central directory being read
        // properly.
        zip.add("before.txt", "first", Deflated);
        zip.add("victim.txt", victimData, c.Method);
        zip.add("after.txt", "last", Stored, true);
        Bytes bytes = zip.finish();
        // Placements are indexed in the order of the add calls, so 1 is victim.txt.
        c.Damage(bytes, zip.where(1), static_cast<u32>(victimData.size()));
        // The log is shared by all cases of the loop, and the check below expects exactly one
        // line.
        Log.Lines.clear();

        const auto archive = openZip(bytes);
        // A damaged entry stays in the listing; it is refused only when opened.
        ASSERT_EQ(archive->getFileCount(), 3u);
        EXPECT_EQ(archive->openFile(L"victim.txt"), nullptr);
        ASSERT_EQ(Log.Lines.size(), 1u);
        EXPECT_TRUE(Log.has("3:Cannot open zip entry victim.txt of test.zip")) << Log.Lines[0];
        EXPECT_TRUE(Log.has(c.Expected)) << Log.Lines[0];
        // The fault is remembered, not hidden on the second try.
        EXPECT_EQ(archive->openFile(L"victim.txt"), nullptr);

        const core::refptr<IReadFile> before(archive->openFile(L"before.txt"));
        const core::refptr<IReadFile> after(archive->openFile(L"after.txt"));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(readAll(before.get()), "first");
        EXPECT_EQ(readAll(after.get()), "last");
    }
}

// Every entry that opens from a damaged archive opens with its true bytes;
// the CRC-32 catches every single-byte change of an entry's data.
class DamagedArchive : public ZipArchive {
protected:
    void SetUp() override {
        ZipArchive::SetUp();
        Contents = {{"a.txt", "alpha alpha alpha"},
                    {"dir/b.txt", sampleText(700, 30)},
                    {"c.txt", sampleText(300, 31)},
                    {"d.txt", "delta"}};
        // A classic archive is the default; tests that also cover zip64 build their own in its
        // place.
        Archive = build(false);
    }

    // The four entries in a classic or a zip64 archive.
    Bytes build(bool zip64) {
        ZipWriter zip(zip64);
        // The order matters to the tests that cut the directory off: a.txt has no descriptor and
        // the next entry has one, so a walk over local headers gets exactly one entry.
        zip.add(Contents[0].first, Contents[0].second, Stored);
        zip.add(Contents[1].first, Contents[1].second, Deflated, true);
        zip.add(Contents[2].first, Contents[2].second, Deflated);
        zip.add(Contents[3].first, Contents[3].second, Stored, true);
        Bytes bytes = zip.finish("comment");
        // Always belongs to the archive built last, so it must be used together with the bytes of
        // that same call.
        Directory = zip.directoryOffset();
        return bytes;
    }

    // Opens every listed entry; counts those that open with their true bytes.
    u32 checkEntries(const Bytes& bytes) {
        const auto archive = openZip(bytes);
        if (!archive)
            return 0;
        u32 good = 0;
        for (u32 i = 0; i < archive->getFileCount(); ++i) {
            const core::refptr<IReadFile> file(archive->openFileByIndex(i));
            if (!file)
                continue;
            const std::string name = narrow(archive->getFileInfo(i)->Name);
            const std::string data = readAll(file.get());
            // Damage may hit the name itself: 'a' with its lowest bit flipped is '`'. Such an
            // entry matches no known name, so its data is read but not compared.
            for (const auto& known : Contents) {
                if (known.first == name) {
                    EXPECT_EQ(data, known.second) << name;
                    good += data == known.second;
                }
            }
        }
        return good;
    }

    std::vector<std::pair<std::string, std::string>> Contents;
    Bytes Archive;
    size_t Directory = 0;
};

TEST_F(DamagedArchive, TruncatedAtEveryLengthNeverGivesWrongBytes) {
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "classic");
        Archive = build(zip64);
        // Runs from the empty file up to and including the full length, so a cut inside every
        // record of the archive is tried.
        for (size_t length = 0; length <= Archive.size(); ++length) {
            SCOPED_TRACE(length);
            checkEntries(Bytes(Archive.begin(), Archive.begin() + length));
        }
        // The uncut archive must give all four entries; without this check a reader that refused
        // everything would pass the loop above.
        EXPECT_EQ(checkEntries(Archive), Contents.size());
    }
}

TEST_F(DamagedArchive, CutBeforeItsDirectoryStillReadsTheEntriesBeforeADescriptor) {
    // Without the central directory only the local headers are left, and they
    // do not say how long a descriptor entry is: the walk stops at it.
    const Bytes cut(Archive.begin(), Archive.begin() + Directory);
    const auto archive = openZip(cut);
    // The walk lists a.txt, then reaches dir/b.txt, whose local header gives no sizes because a
    // descriptor follows its data.
    EXPECT_EQ(names(archive.get()), (std::vector<std::string>{"a.txt"}));
    EXPECT_TRUE(Log.has("2:Zip archive has no readable central directory"));
    EXPECT_EQ(checkEntries(cut), 1u);

    // A writer that also filled in the local header's sizes lets the walk
    // step over the descriptor to the next entry.
    ZipWriter zip;
    zip.add("first.txt", "first", Stored, true);
    zip.add("second.txt", "second", Stored, false);
    Bytes filled = zip.finish();
    // Local header offsets 14, 18 and 22 are the CRC-32, the packed size and the unpacked size.
    // "first" is stored, so both sizes are its 5 bytes.
    patch32(filled, zip.where(0).LocalHeader + 14, crcOf("first"));
    patch32(filled, zip.where(0).LocalHeader + 18, 5);
    patch32(filled, zip.where(0).LocalHeader + 22, 5);
    // The first central record marks the start of the directory, so everything before it is kept,
    // including the descriptor that follows the first entry's data.
    filled.resize(zip.where(0).Central);
    const auto walked = openZip(filled);
    EXPECT_EQ(names(walked.get()), (std::vector<std::string>{"first.txt", "second.txt"}));
    const core::refptr<IReadFile> second(walked->openFile("second.txt"));
    ASSERT_TRUE(second);
    EXPECT_EQ(readAll(second.get()), "second");
}

// The largest local header there is (a name and an extra field of 0xFFFF
// bytes each) in an archive without a directory, where only the local
// headers are walked: the reader's buffer for them must hold both.
TEST_F(ZipArchive, TheLargestLocalHeaderIsReadWithoutADirectory) {
    const std::string name(0xFFFF, 'n');
    const std::string data = "payload";
    Bytes zip;
    // The fixed part is written field by field: signature, version, flags, method, time and date,
    // CRC-32, two sizes and two lengths, 30 bytes in all. With the name and the extra field the
    // header comes to 30 + 65535 + 65535 = 131100 bytes.
    test::put32(zip, 0x04034b50u);
    test::put16(zip, 20);
    test::put16(zip, 0);
    test::put16(zip, Stored);
    // One 32-bit zero fills the two 16-bit fields for time and date.
    test::put32(zip, 0);
    test::put32(zip, crcOf(data));
    test::put32(zip, static_cast<u32>(data.size()));
    test::put32(zip, static_cast<u32>(data.size()));
    test::put16(zip, 0xFFFF);
    test::put16(zip, 0xFFFF);
    zip.insert(zip.end(), name.begin(), name.end());
    // One extra block of a kind the reader steps over, filling the field.
    test::put16(zip, 0xCAFE);
    // A block's own id and size take 4 bytes, so 65531 bytes of content bring the field to exactly
    // 0xFFFF.
    test::put16(zip, 0xFFFF - 4);
    zip.insert(zip.end(), 0xFFFF - 4, 0xAB);
    zip.insert(zip.end(), data.begin(), data.end());

    const auto archive = openZip(zip);
    ASSERT_EQ(archive->getFileCount(), 1u);
    EXPECT_EQ(narrow(archive->getFileInfo(0)->Name), name);
    const core::refptr<IReadFile> file(archive->openFile(name.c_str()));
    ASSERT_TRUE(file);
    EXPECT_EQ(readAll(file.get()), data);
}

TEST_F(DamagedArchive, EveryByteChangedNeverGivesWrongBytes) {
    for (bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "zip64" : "classic");
        Archive = build(zip64);
        for (size_t at = 0; at < Archive.size(); ++at) {
            // No mask is zero, so every pass really changes the byte. The first letters of a.txt,
            // c.txt and d.txt differ by 2, 5 and 7, so no mask turns one of these names into
            // another.
            for (u8 mask : {0x01, 0x80, 0xFF}) {
                SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(mask));
                Bytes damaged = Archive;
                damaged[at] ^= mask;
                // The count is ignored, because a changed byte in a header or in the directory may
                // rightly make entries disappear.
                checkEntries(damaged);
            }
        }
    }
}

TEST(ZipArchiveLoader, RecognisesZipAndPk3Extensions) {
    const CArchiveLoaderZip loader(nullptr);
    // Only the end of the name counts, in any case and with its dot: "zip" alone has no extension,
    // and in "g.zip/h" the dot belongs to a folder.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"a.zip", true},
        {L"b.ZIP", true},
        {L"c.Pk3", true},
        {L"dir/d.pk3", true},
        {L"e.zip.bak", false},
        {L"zip", false},
        {L"f.qca", false},
        {L"g.zip/h", false},
        {L"data.bin", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loader.canLoadByExtension(c.first), c.second) << narrow(c.first);
}

TEST(ZipArchiveLoader, RecognisesAZipByItsFirstFourBytes) {
    ZipWriter zip;
    zip.add("a.txt", "content", Deflated);
    const CArchiveLoaderZip loader(nullptr);

    // The neutral name leaves the content as the only thing to recognise.
    const core::refptr<IReadFile> zipFile(memoryFile(zip.finish(), L"data.bin"));
    EXPECT_TRUE(loader.canLoadByContent(zipFile.get()));
    // The check may have moved the read position, so the file is rewound before it is used again.
    zipFile->seek(0);
    const core::refptr<IFileArchive> archive(loader.createArchive(zipFile.get(), "ignored password"));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileCount(), 1u);

    const Bytes qca = {'Q', 'C', 'A', 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const core::refptr<IReadFile> other(memoryFile(qca, L"a.qca"));
    EXPECT_FALSE(loader.canLoadByContent(other.get()));
    // Three bytes of a matching signature are too few; a file shorter than the signature must be
    // turned down.
    const core::refptr<IReadFile> tiny(memoryFile({0x50, 0x4b, 0x03}, L"tiny"));
    EXPECT_FALSE(loader.canLoadByContent(tiny.get()));
    EXPECT_FALSE(loader.canLoadByContent(nullptr));
}

TEST(ZipArchiveLoader, ForeignFileGivesAnArchiveWithoutEntries) {
    const CArchiveLoaderZip loader(nullptr);
    const core::refptr<IReadFile> text(memoryFile({'h', 'e', 'l', 'l', 'o'}, L"notes.zip"));
    // Starts the file away from its beginning. Content that is no zip still gives a valid archive
    // object, just with nothing in it, so callers cannot take a non-null result as proof of a zip.
    text->seek(3);
    const core::refptr<IFileArchive> archive(loader.createArchive(text.get(), nullptr));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->getFileCount(), 0u);
    EXPECT_EQ(archive->openFile(L"hello"), nullptr);
    // The cast picks the overload that takes a file; a bare nullptr would not say which one is
    // meant.
    EXPECT_EQ(loader.createArchive(static_cast<IReadFile*>(nullptr), nullptr), nullptr);
}

TEST(ZipArchiveLoader, NameBytesWidenAsTheEngineWidensText) {
    ZipWriter zip;
    // The escape ends at the dot, which is no hexadecimal digit, so the name holds the single byte
    // 0xE9.
    zip.add("caf\xE9.txt", "accent", Stored);
    const auto archive = openZip(zip.finish());
    // Widened by the engine's own string class, so the test demands agreement with that conversion
    // and not a particular character.
    const core::stringw expected("caf\xE9.txt");
    EXPECT_EQ(archive->getFileInfo(0)->Name, expected);
    EXPECT_GE(archive->findFile(expected), 0);
}

TEST(ZipArchiveLoader, OpensArchivesByPathThroughTheFileSystem) {
    ZipWriter zip;
    zip.add("inner/a.txt", "through the file system", Deflated, true);
    zip.add("b.txt", "stored", Stored);
    const Bytes bytes = zip.finish();
    test::ScratchFolder scratch;
    scratch.write("pack.zip", bytes);
    scratch.write("data.bin", bytes);

    const core::refptr<CFileSystem> fs(new CFileSystem());
    const core::refptr<CArchiveLoaderZip> loader(new CArchiveLoaderZip(fs.get()));
    // Opening by path goes through the file system given to the loader. A path that does not exist
    // gives null and no empty archive.
    const core::refptr<IFileArchive> byPath(loader->createArchive(scratch.wide("pack.zip"), nullptr));
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->getFileCount(), 2u);
    EXPECT_EQ(loader->createArchive(scratch.wide("missing.zip"), nullptr), nullptr);

    // The file system's own zip loader recognises it by its content alone;
    // its entries then open through openRead.
    ASSERT_NE(fs->addArchive(scratch.wide("data.bin"), nullptr), nullptr);
    const core::refptr<IReadFile> inner(fs->openRead(L"inner/a.txt"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(readAll(inner.get()), "through the file system");
}

// The classic end record counts entries in 16 bits. Writers then add a zip64
// end record, saturate the count or let it wrap; every entry must be listed
// whichever they chose.
TEST_F(ZipArchive, ListsEveryEntryOfAnArchiveOfMoreThan65535) {
    // Kept in 16 bits, 70000 wraps to 4464, so a reader that trusted a wrapped count would miss
    // 65536 entries.
    constexpr u32 Count = 70000;
    for (test::ZipEnd end : {test::ZipEnd::Zip64, test::ZipEnd::Saturated, test::ZipEnd::Classic}) {
        SCOPED_TRACE(static_cast<int>(end));
        ZipWriter zip;
        zip.setEnd(end);
        // Adding 100000 gives all names the same width, so name order equals the order of adding.
        // Each entry holds its own number, which exposes a lookup that lands on the wrong one.
        for (u32 i = 0; i < Count; ++i)
            zip.add("e" + std::to_string(100000 + i), std::to_string(i), Stored);
        const auto archive = openZip(zip.finish());
        ASSERT_EQ(archive->getFileCount(), Count);
        // Checks both ends and the numbers around the 16-bit limit, where a count or index cut to
        // 16 bits would first go wrong.
        for (u32 i : {0u, 65534u, 65535u, 65536u, Count - 1}) {
            const core::refptr<IReadFile> file(archive->openFile(("e" + std::to_string(100000 + i)).c_str()));
            ASSERT_TRUE(file) << i;
            EXPECT_EQ(readAll(file.get()), std::to_string(i));
        }
        EXPECT_TRUE(Log.Lines.empty());
    }
}

// An archive written with zip64 records throughout, as writers forced to
// zip64 make it: saturated sizes and offsets in the classic fields, the true
// values in zip64 extra fields and the directory in the zip64 end record.
TEST_F(ZipArchive, Zip64ArchiveListsAndOpensEveryEntry) {
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"stored.txt", "stored in zip64"},
        {"deflated.txt", sampleText(4000, 40)},
        {"descriptor.txt", sampleText(900, 41)},
        {"empty.txt", ""},
    };
    ZipWriter zip(true);
    zip.add(contents[0].first, contents[0].second, Stored);
    zip.add(contents[1].first, contents[1].second, Deflated);
    zip.add(contents[2].first, contents[2].second, Deflated, true);
    zip.add(contents[3].first, contents[3].second, Deflated);
    const Bytes bytes = zip.finish("zip64 comment");

    const auto archive = openZip(bytes);
    ASSERT_EQ(archive->getFileCount(), contents.size());
    for (const auto& known : contents) {
        SCOPED_TRACE(known.first);
        const core::refptr<IReadFile> file(archive->openFile(known.first.c_str()));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->getSize(), static_cast<s64>(known.second.size()));
        EXPECT_EQ(readAll(file.get()), known.second);
    }
    EXPECT_TRUE(Log.Lines.empty());

    // Cut before its directory, the local headers' zip64 fields still give
    // the entries before the descriptor entry.
    const auto cut = openZip(Bytes(bytes.begin(), bytes.begin() + zip.directoryOffset()));
    // Listed by name and not in the order written. The entry empty.txt comes after the descriptor
    // entry, so the walk never reaches it.
    EXPECT_EQ(names(cut.get()), (std::vector<std::string>{"deflated.txt", "stored.txt"}));
    const core::refptr<IReadFile> deflated(cut->openFile(L"deflated.txt"));
    ASSERT_TRUE(deflated);
    EXPECT_EQ(readAll(deflated.get()), contents[1].second);
}

TEST_F(ZipArchive, Zip64EntryBeyond4GiBIsListedAndRefusedAsSuch) {
    // In hexadecimal this is 0x140000000. Its low 32 bits alone read as 1 GiB, so a reader that
    // dropped the upper half would see a much smaller, ordinary value.
    constexpr u64 FiveGiB = 5ull << 30;
    // Offsets into the central zip64 extra field of the entry.
    const std::pair<const char*, size_t> cases[] = {{"size", 0}, {"packed size", 8}, {"local header offset", 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ZipWriter zip(true);
        zip.add("before.txt", "first", Stored);
        zip.add("huge.bin", sampleText(1000, 42), Deflated);
        zip.add("after.txt", "last", Deflated);
        Bytes bytes = zip.finish();
        // Each round changes one 64-bit value only, so each of the three has to be checked by
        // itself.
        test::patch64(bytes, zip.where(1).CentralZip64 + c.second, FiveGiB);
        Log.Lines.clear();

        const auto archive = openZip(bytes);
        ASSERT_EQ(archive->getFileCount(), 3u);
        EXPECT_EQ(archive->openFile(L"huge.bin"), nullptr);
        ASSERT_EQ(Log.Lines.size(), 1u);
        EXPECT_TRUE(Log.has("3:Cannot open zip entry huge.bin of test.zip: it is a zip64 entry beyond 4 GiB"))
            << Log.Lines[0];
        const core::refptr<IReadFile> before(archive->openFile(L"before.txt"));
        const core::refptr<IReadFile> after(archive->openFile(L"after.txt"));
        ASSERT_TRUE(before && after);
        EXPECT_EQ(readAll(before.get()), "first");
        EXPECT_EQ(readAll(after.get()), "last");
    }
}

// Deflate expands at most about 1,032 times, so an entry that claims more is
// refused while the archive is read, before any buffer of the claimed size
// exists; an entry close to that ratio still opens.
TEST_F(ZipArchive, RecordedSizeBeyondWhatTheCompressedBytesHoldIsRefusedUnopened) {
    const std::string zeros(1 << 20, '\0');
    // Confirms the premise of the test: the megabyte of zeros must pack to at most 1165 bytes, or
    // zeros.bin would not come close to the ratio limit.
    ASSERT_GT(zeros.size(), rawDeflate(zeros).size() * 900);
    ZipWriter zip;
    zip.add("claims.txt", "small", Deflated);
    zip.add("zeros.bin", zeros, Deflated);
    Bytes bytes = zip.finish();
    // 500 MiB stays under the 512 MiB limit on unpacked sizes, so the refusal can only come from
    // comparing the claim with the few compressed bytes.
    patch32(bytes, zip.where(0).Central + 24, 500u << 20);

    const auto archive = openZip(bytes);
    const auto* claims = static_cast<const SZipEntry*>(archive->getFileInfo(archive->findFile(L"claims.txt")));
    // Checked before the first open, which shows that the fault was set while the archive was
    // being read.
    EXPECT_NE(claims->Fault, nullptr);
    EXPECT_EQ(archive->openFile(L"claims.txt"), nullptr);
    EXPECT_TRUE(Log.has("claims.txt of test.zip: it records more unpacked bytes than its compressed data can hold"));

    const core::refptr<IReadFile> dense(archive->openFile(L"zeros.bin"));
    ASSERT_TRUE(dense);
    EXPECT_EQ(readAll(dense.get()), zeros);
}
