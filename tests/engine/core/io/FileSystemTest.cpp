/*
 * Exercises CFileSystem against a real scratch folder: opening, moving and removing disk files,
 * looking names up in archives, choosing archive loaders, and building memory files and XML
 * readers and writers. Each test gets a new file system and its own folder, so archives and
 * loaders added in one do not reach the next. Archives are mostly built in memory with QcaWriter,
 * written to the folder and then added. Lookups try the disk first and then the archives in the
 * order they were added.
 */
#include "core/CEngineServices.h"
#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/math/CRandomGenerator.h"
#include "core/refptr.h"

#include "engine/core/io/FileTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

using namespace qen;
using test::Bytes;
using test::QcaWriter;

namespace {

// Reads from the current position, so the file should still be at its start. The text is cut to
// the count actually read, which makes a short read show up as a difference in the comparison.
std::string readText(IReadFile* file) {
    std::string text(static_cast<size_t>(file->getSize()), '\0');
    if (!text.empty())
        text.resize(static_cast<size_t>(file->read(text.data(), static_cast<u32>(text.size()))));
    return text;
}

// Keeps the low byte of each character, which is enough for the plain ASCII names used here.
std::string narrow(const core::stringw& text) {
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// A ".qca" holding one entry.
Bytes qcaWith(const std::string& name, const std::string& data) {
    QcaWriter writer;
    writer.add(name, data);
    return writer.build();
}

class FileSystemTest : public testing::Test {
protected:
    core::refptr<CFileSystem> fs{new CFileSystem()};
    test::ScratchFolder scratch;
};

} // namespace

TEST_F(FileSystemTest, DiskFileShadowsTheArchiveEntryOfTheSameName) {
    // The archive entry is named by the full disk path, so one and the same name can be found in
    // both places.
    const std::string diskPath = scratch.file("a.txt");
    scratch.write("pack.qca", qcaWith(diskPath, "from archive"));
    scratch.write("a.txt", "from disk");
    ASSERT_NE(fs->addArchive(scratch.wide("pack.qca"), nullptr), nullptr);

    core::refptr<IReadFile> file(fs->openRead(diskPath.c_str()));
    ASSERT_TRUE(file);
    EXPECT_EQ(readText(file.get()), "from disk");
    file = nullptr;

    // With the disk copy gone, the very same lookup falls through to the archive.
    ASSERT_TRUE(fs->removeFile(diskPath.c_str()));
    file = fs->openRead(diskPath.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(readText(file.get()), "from archive");
    EXPECT_EQ(fs->openRead(scratch.wide("nowhere.txt")), nullptr);
}

TEST_F(FileSystemTest, FileExistsLooksIntoArchivesOnlyWhenAsked) {
    scratch.write("pack.qca", qcaWith("inside.txt", "x"));
    scratch.write("disk.txt", "x");
    fs->addArchive(scratch.wide("pack.qca"), nullptr);
    EXPECT_FALSE(fs->fileExists(L"inside.txt", false));
    EXPECT_TRUE(fs->fileExists(L"inside.txt", true));
    EXPECT_TRUE(fs->fileExists(scratch.wide("disk.txt"), false));
    EXPECT_FALSE(fs->fileExists(scratch.wide("none.txt"), true));
}

TEST_F(FileSystemTest, FileStateTellsAbsentFromUnknown) {
    scratch.write("here.txt", "x");
    // A link that points to itself cannot be resolved: the system reports a loop, which is a
    // different error from "no such file". The name of 300 characters in the table fails in a
    // similar way, as it exceeds the usual limit of 255 bytes for one name.
    ASSERT_EQ(symlink(scratch.file("loop").c_str(), scratch.file("loop").c_str()), 0);
    const struct {
        std::string path;
        EFILE_STATE state;
    } cases[] = {
        {scratch.file("here.txt"), EFS_PRESENT},
        {scratch.path(), EFS_PRESENT},
        {scratch.file("none.txt"), EFS_ABSENT},
        // A file where a folder should be: nothing can be under it.
        {scratch.file("here.txt") + "/inside", EFS_ABSENT},
        // The system cannot answer; that is not "absent".
        {scratch.file("loop"), EFS_UNKNOWN},
        {scratch.file(std::string(300, 'n')), EFS_UNKNOWN},
    };
    for (const auto& c : cases) {
        // The trace is cut to 80 characters because of the very long name among the cases.
        SCOPED_TRACE(c.path.substr(0, 80));
        EXPECT_EQ(fs->getFileState(c.path.c_str()), c.state);
        // fileExists has only two answers, so an unknown state counts as not existing.
        EXPECT_EQ(fs->fileExists(c.path.c_str(), false), c.state == EFS_PRESENT);
    }
}

TEST_F(FileSystemTest, ArchivesAreSearchedInTheOrderAdded) {
    scratch.write("first.qca", qcaWith("same.txt", "first"));
    scratch.write("second.qca", qcaWith("same.txt", "second"));
    IFileArchive* first = fs->addArchive(scratch.wide("first.qca"), nullptr);
    IFileArchive* second = fs->addArchive(scratch.wide("second.qca"), nullptr);
    ASSERT_EQ(fs->getArchiveCount(), 2u);
    EXPECT_EQ(fs->getArchive(0), first);
    EXPECT_EQ(fs->getArchive(1), second);
    // An index equal to the count gives null.
    EXPECT_EQ(fs->getArchive(2), nullptr);

    core::refptr<IReadFile> file(fs->openRead(L"same.txt"));
    EXPECT_EQ(readText(file.get()), "first");

    // Taken out of the list, but still alive for whoever holds it.
    first->grab();
    fs->removeArchive(first);
    EXPECT_EQ(fs->getArchiveCount(), 1u);
    EXPECT_EQ(fs->getArchive(0), second);
    file = fs->openRead(L"same.txt");
    EXPECT_EQ(readText(file.get()), "second");
    EXPECT_EQ(first->getFileCount(), 1u);
    // Gives back the reference grabbed above; the list's own one was dropped by removeArchive.
    first->releaseRef();
}

TEST_F(FileSystemTest, AddArchiveChoosesTheLoaderByExtensionThenByContent) {
    // The same bytes are stored under three names, so only the name can make a difference to how
    // the loader is found.
    const Bytes qca = qcaWith("x", "y");
    scratch.write("upper.QCA", qca);
    scratch.write("data.bin", qca);
    scratch.write("noextension", qca);
    std::filesystem::create_directories(scratch.file("folder"));
    const struct {
        const char* name;
        const wchar_t* type;
    } cases[] = {
        {"upper.QCA", L"qca"},   // by extension, in any case
        {"data.bin", L"qca"},    // no loader knows ".bin": the magic decides
        {"noextension", L"qca"}, // not a folder: the folder loader declines
        {"folder", L"mount"},
    };
    for (const auto& row : cases) {
        IFileArchive* archive = fs->addArchive(scratch.wide(row.name), nullptr);
        ASSERT_NE(archive, nullptr) << row.name;
        EXPECT_EQ(archive->getArchiveType(), core::stringw(row.type)) << row.name;
    }
    EXPECT_EQ(fs->getArchiveCount(), 4u);
}

TEST_F(FileSystemTest, UnreadableArchiveIsLoggedAndNotAdded) {
    scratch.write("notes.txt", "just text");
    // Three ways to fail: a file that exists but holds no known format, a missing file with a
    // known extension, and a missing file whose extension says nothing.
    const struct {
        std::string path;
    } cases[] = {{scratch.file("notes.txt")}, {scratch.file("missing.qca")}, {scratch.file("missing.dat")}};
    for (const auto& row : cases) {
        // A new recorder for each row keeps an earlier row's message from satisfying a later
        // check.
        test::LogRecorder log;
        EXPECT_EQ(fs->addArchive(core::stringw(row.path.c_str()), nullptr), nullptr);
        EXPECT_TRUE(log.contains(ELL_ERROR, "Could not create archive for: " + row.path)) << row.path;
    }
    EXPECT_EQ(fs->getArchiveCount(), 0u);
}

TEST_F(FileSystemTest, AddArchiveFromAnOpenFileRecognisesItsContent) {
    const Bytes qca = qcaWith("entry", "value");
    // The last argument of openMemoryRead hands the block over to be deleted by the file, so it
    // must come from new[]; the vector's own storage could not be given away.
    u8* copy = new u8[qca.size()];
    std::memcpy(copy, qca.data(), qca.size());
    core::refptr<IReadFile> file(fs->openMemoryRead(copy, static_cast<s64>(qca.size()), L"memory.pak", true));
    // Moves off the start on purpose: the archive is recognised only if the check goes back to the
    // beginning by itself.
    file->seek(7);
    IFileArchive* archive = fs->addArchive(file.get(), nullptr);
    ASSERT_NE(archive, nullptr);
    // The index of the first entry is 0, so 0 means found here.
    EXPECT_EQ(archive->findFile(L"entry"), 0);

    char text[] = "not an archive";
    // This block lives on the stack, so it is only lent. Its size of 15 includes the terminating
    // zero.
    core::refptr<IReadFile> other(fs->openMemoryRead(text, sizeof(text), L"plain.mem", false));
    test::LogRecorder log;
    EXPECT_EQ(fs->addArchive(other.get(), nullptr), nullptr);
    EXPECT_TRUE(log.contains(ELL_ERROR, "Could not create archive for: plain.mem"));
    EXPECT_EQ(fs->addArchive(static_cast<IReadFile*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(fs->getArchiveCount(), 1u);
}

namespace {

// Accepts every file by content and counts how often it was asked.
class CountingLoader : public IArchiveLoader {
public:
    explicit CountingLoader(IFileArchive* result) : Result(result) {}
    bool canLoadByExtension(const core::stringw&) const override { return false; }
    bool canLoadByContent(IReadFile* file) const override {
        ++Asked;
        // Records whether the file was at its start when this loader was asked, although other
        // loaders may have read from it before.
        SeenAtStart = file->getPos() == 0;
        return true;
    }
    IFileArchive* createArchive(const core::stringw&, const c8*) const override { return nullptr; }
    IFileArchive* createArchive(IReadFile*, const c8*) const override {
        // The caller receives a reference of its own with each result. Without the grab, the one
        // stub would be released more often than it was held.
        if (Result)
            Result->grab();
        return Result;
    }
    mutable int Asked = 0;
    mutable bool SeenAtStart = false;
    IFileArchive* Result;
};

} // namespace

TEST_F(FileSystemTest, AddedLoadersComeAfterTheBuiltInOnes) {
    scratch.write("custom.own", "own format");
    scratch.write("ours.own", qcaWith("a", "b"));
    // The file system's list holds this archive, but the refptr will also release it once when it
    // goes. The grab below supplies the reference for that.
    core::refptr<IFileArchive> stub(fs->addArchive(scratch.wide("ours.own"), nullptr));
    ASSERT_TRUE(stub);
    stub->grab(); // keep it beyond the file system's reference

    // The pointer can still be read further down because the file system holds the loader once it
    // is added.
    CountingLoader* loader = new CountingLoader(stub.get());
    fs->addArchiveLoader(loader);
    // A null loader is ignored; the searches that follow work as before.
    fs->addArchiveLoader(nullptr);
    // No loader knows ".own" and the content is no archive either, so the search gets as far as
    // the added loader and asks it once.
    EXPECT_EQ(fs->addArchive(scratch.wide("custom.own"), nullptr), stub.get());
    EXPECT_EQ(loader->Asked, 1);
    EXPECT_TRUE(loader->SeenAtStart);

    // A ".qca" never reaches the added loader.
    fs->addArchive(scratch.wide("ours.own"), nullptr);
    // Still 1, because a built-in loader recognises the content before the added one has its turn.
    EXPECT_EQ(loader->Asked, 1);
}

TEST_F(FileSystemTest, UniqueFileNamesArePrefixAndSixDigitsAndSkipExistingFiles) {
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    // The generator is shared by the whole engine, so seeding it makes the next draw known. The
    // first number for seed 77 is computed in advance, the seed is set again, and a file with that
    // number is created. makeUniqueFileName then meets the taken name first and has to draw
    // another.
    random->seed(77);
    char first[8];
    // The remainder is at most 999998, so six padded digits and the terminating zero fit into the
    // buffer.
    std::snprintf(first, sizeof(first), "%06u", random->nextUInt32() % 999999);
    random->seed(77);
    scratch.write(std::string("tmp_") + first, "taken");

    const core::stringw name = fs->makeUniqueFileName(scratch.wide(), L"tmp_");
    // Four characters of prefix and six digits; the folder is not part of the result.
    ASSERT_EQ(name.size(), 10u);
    EXPECT_EQ(narrow(name).substr(0, 4), "tmp_");
    for (u32 i = 4; i < 10; ++i)
        EXPECT_TRUE(std::iswdigit(name[i])) << narrow(name);
    EXPECT_NE(narrow(name), std::string("tmp_") + first);
    EXPECT_FALSE(fs->fileExists(scratch.wide() + L"/" + name, false));
}

TEST_F(FileSystemTest, MoveRemoveAndWriteWorkOnDiskFiles) {
    core::refptr<IWriteFile> out(fs->openWrite(scratch.wide("made.txt"), false));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->write("hello", 5), 5);
    // Dropping the last reference closes the file, so its bytes are on disk before the move.
    out = nullptr;
    // Missing folders are not created on the way.
    EXPECT_EQ(fs->openWrite(scratch.wide("no/such/folder.txt"), false), nullptr);

    EXPECT_TRUE(fs->moveFile(scratch.wide("made.txt"), scratch.wide("moved.txt")));
    EXPECT_FALSE(fs->fileExists(scratch.wide("made.txt"), false));
    core::refptr<IReadFile> in(fs->openRead(scratch.wide("moved.txt")));
    EXPECT_EQ(readText(in.get()), "hello");
    in = nullptr;
    // The first move left nothing under the old name, so a second one has no source.
    EXPECT_FALSE(fs->moveFile(scratch.wide("made.txt"), scratch.wide("again.txt")));

    EXPECT_TRUE(fs->removeFile(scratch.wide("moved.txt")));
    EXPECT_FALSE(fs->removeFile(scratch.wide("moved.txt")));
}

TEST_F(FileSystemTest, MemoryFilesAndTheirFactories) {
    EXPECT_EQ(fs->openMemoryRead(nullptr, 10, L"null", false), nullptr);
    EXPECT_EQ(fs->openMemoryWrite(nullptr, 10, L"null", false), nullptr);

    char block[4] = {};
    core::refptr<IWriteFile> view(fs->openMemoryWrite(block, sizeof(block), L"block", false));
    // A view over a fixed block cannot grow: of six bytes only four are taken, and the count
    // returned says so.
    EXPECT_EQ(view->write("abcdef", 6), 4);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);

    core::refptr<IWriteFile> grower(fs->createMemoryFile(L"grows", 4));
    // The block size is 4, yet all ten bytes are accepted, as this kind of file adds blocks when
    // needed.
    EXPECT_EQ(grower->write("0123456789", 10), 10);
    // Crosses from the write interface to the read interface of the same object. The pointer holds
    // no reference, so it is valid only as long as grower is.
    IReadFile* asRead = dynamic_cast<IReadFile*>(grower.get());
    ASSERT_NE(asRead, nullptr);
    EXPECT_EQ(asRead->getSize(), 10);
}

TEST_F(FileSystemTest, BaseFoldersAreTheirOverrides) {
    EXPECT_TRUE(fs->getUserFolder().empty());
    EXPECT_TRUE(fs->getCommonFolder().empty());
    EXPECT_TRUE(fs->getTempFolder().empty());
    fs->setUserFolder(L"u");
    fs->setCommonFolder(L"c");
    fs->setTempFolder(L"t");
    EXPECT_EQ(fs->getUserFolder(), core::stringw(L"u"));
    EXPECT_EQ(fs->getCommonFolder(), core::stringw(L"c"));
    EXPECT_EQ(fs->getTempFolder(), core::stringw(L"t"));
}

TEST_F(FileSystemTest, XMLWrittenToDiskReadsBackFromDiskAndFromAnArchive) {
    {
        core::refptr<IXMLWriter> writer(fs->createXMLWriter(scratch.wide("doc.xml")));
        ASSERT_TRUE(writer);
        writer->writeElement(L"Root", true);
    } // the writer holds the file until it goes
    // The bytes are fetched with plain C calls and not through the file system, so the archive
    // gets exactly what the writer left on disk.
    std::FILE* raw = std::fopen(scratch.file("doc.xml").c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    std::string bytes;
    // The character is kept in an int so that a byte 0xFF is not mistaken for EOF.
    for (int c; (c = std::fgetc(raw)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(raw);

    core::refptr<IXMLReader> fromDisk(fs->createXMLReader(scratch.wide("doc.xml")));
    ASSERT_TRUE(fromDisk);
    ASSERT_TRUE(fromDisk->read());
    EXPECT_EQ(fromDisk->getNodeName(), core::stringw(L"Root"));

    scratch.write("docs.qca", qcaWith("packed.xml", bytes));
    fs->addArchive(scratch.wide("docs.qca"), nullptr);
    // The scratch folder is not named here, so the reader has to find the entry in the archive.
    core::refptr<IXMLReader> fromArchive(fs->createXMLReader(L"packed.xml"));
    ASSERT_TRUE(fromArchive);
    ASSERT_TRUE(fromArchive->read());
    EXPECT_EQ(fromArchive->getNodeName(), core::stringw(L"Root"));
}

TEST_F(FileSystemTest, XMLReadersAndWritersNeedAFile) {
    EXPECT_EQ(fs->createXMLReader(scratch.wide("missing.xml")), nullptr);
    EXPECT_EQ(fs->createXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
    EXPECT_EQ(fs->createXMLWriter(scratch.wide("no/folder.xml")), nullptr);
}

TEST_F(FileSystemTest, MoveAcrossFileSystemsCopiesAndRemovesTheOriginal) {
    // Memory-backed /dev/shm usually lies on another file system than the
    // temporary folder, which makes rename() refuse the move.
    std::string pattern = "/dev/shm/qen-fs-XXXXXX";
    struct stat here;
    struct stat there;
    // mkdtemp replaces the six X in place, so afterwards the string holds the name of the folder
    // it created.
    if (!mkdtemp(pattern.data()))
        GTEST_SKIP() << "no /dev/shm";
    const std::string other = pattern;
    // With equal device numbers a plain rename would succeed, and the copying path would not be
    // tested.
    if (stat(scratch.path().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
        // The folder has to go before GTEST_SKIP, which returns from the test.
        std::filesystem::remove_all(other);
        GTEST_SKIP() << "no second file system";
    }
    const std::string big(200 * 1024, 'z'); // more than one copy chunk
    scratch.write("big.bin", big);
    const std::string target = other + "/big.bin";
    EXPECT_TRUE(fs->moveFile(scratch.wide("big.bin"), core::stringw(target.c_str())));
    EXPECT_FALSE(fs->fileExists(scratch.wide("big.bin"), false));
    core::refptr<IReadFile> moved(fs->openRead(core::stringw(target.c_str())));
    ASSERT_TRUE(moved);
    EXPECT_EQ(readText(moved.get()), big);
    moved = nullptr;
    EXPECT_FALSE(fs->moveFile(scratch.wide("big.bin"), core::stringw(target.c_str())));
    // This folder lies outside the scratch folder, so it is removed by hand.
    std::filesystem::remove_all(other);
}
