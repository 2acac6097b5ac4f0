/*
 * Mounts a real folder as an archive and checks that it behaves as a live view of the disk. Each
 * test gets its own file system and a scratch folder holding assets/levels/a.xml. Most checks go
 * through the file system or the archive it returns; the last test calls the loader directly to
 * see which paths it turns down. Expected mount paths are compared in resolved form, because the
 * temporary folder may itself lie behind a link.
 */
#include "core/io/CFileSystem.h"
#include "core/io/Path.h"
#include "core/io/archives/CArchiveLoaderMount.h"
#include "core/refptr.h"

#include "engine/core/io/FileTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qen;

namespace {

std::string narrow(const core::stringw& text) {
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

std::string workingDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

std::string realPath(const std::string& path) { return std::filesystem::canonical(path).string(); }

class FolderArchiveTest : public testing::Test {
protected:
    void SetUp() override { scratch.write("assets/levels/a.xml", "<level/>"); }

    core::refptr<CFileSystem> fs{new CFileSystem()};
    test::ScratchFolder scratch;
};

} // namespace

// The name handed to openRead is kept as the file's name; the folder's place on disk does not show
// in it.
TEST_F(FolderArchiveTest, MountedFolderOpensNamesRelativeToItself) {
    IFileArchive* archive = fs->addArchive(scratch.wide("assets"), nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->getArchiveType(), core::stringw(L"mount"));
    EXPECT_EQ(narrow(archive->getArchivePath()), realPath(scratch.file("assets")) + "/");

    core::refptr<IReadFile> file(fs->openRead(L"levels/a.xml"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getFileName(), core::stringw(L"levels/a.xml"));
    EXPECT_EQ(file->getSize(), 8);

    // The file lies below the mount and not below the working directory, so the flag decides
    // whether it is found.
    EXPECT_TRUE(fs->fileExists(L"levels/a.xml", true));
    EXPECT_FALSE(fs->fileExists(L"levels/a.xml", false));
    // The 1 means found and is no index, as a mounted folder reports no entries at all.
    EXPECT_EQ(archive->findFile(L"levels/a.xml"), 1);
    EXPECT_EQ(archive->findFile(L"levels/none.xml"), -1);
    EXPECT_EQ(archive->openFile(L"levels"), nullptr); // a folder is no file
}

TEST_F(FolderArchiveTest, ListsNothingAndSeesFilesAddedLater) {
    IFileArchive* archive = fs->addArchive(scratch.wide("assets"), nullptr);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->getFileCount(), 0u);
    EXPECT_EQ(archive->openFileByIndex(0), nullptr);
    EXPECT_EQ(archive->getFileInfo(0), nullptr);

    EXPECT_EQ(archive->findFile(L"late.txt"), -1);
    scratch.write("assets/late.txt", "late");
    EXPECT_EQ(archive->findFile(L"late.txt"), 1);

    // The base path is kept but names stay relative to the folder.
    archive->setBasePath(L"levels/");
    // late.txt lies directly in assets, so this would fail if "levels/" were put in front of the
    // name.
    core::refptr<IReadFile> file(archive->openFile(L"late.txt"));
    EXPECT_TRUE(file);
}

TEST_F(FolderArchiveTest, MountPathIsTheRealPathOfALinkOrADottedPath) {
    std::filesystem::create_symlink(scratch.file("assets"), scratch.file("link"));
    IFileArchive* linked = fs->addArchive(scratch.wide("link"), nullptr);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(narrow(linked->getArchivePath()), realPath(scratch.file("assets")) + "/");

    // Folding the dots leads back to assets, so both mounts report the same path, with a slash at
    // the end.
    IFileArchive* dotted = fs->addArchive(scratch.wide("assets/levels/.."), nullptr);
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(narrow(dotted->getArchivePath()), realPath(scratch.file("assets")) + "/");
}

TEST_F(FolderArchiveTest, LoaderAcceptsOnlyEnterableFoldersWithoutTouchingTheWorkingDirectory) {
    CArchiveLoaderMount loader(fs.get());
    const struct {
        const wchar_t* path;
        bool accepted;
    } extensions[] = {{L"assets", true}, {L"data.d/assets", true}, {L"pack.qca", false}, {L"x.", true}};
    // The name alone decides: no extension means a possible folder. A dot in a parent folder does
    // not count, and "x." has an empty extension.
    for (const auto& row : extensions)
        EXPECT_EQ(loader.canLoadByExtension(row.path), row.accepted) << narrow(row.path);
    EXPECT_FALSE(loader.canLoadByContent(nullptr));

    scratch.write("plainfile", "not a folder");
    std::filesystem::create_directories(scratch.file("locked"));
    // Without the execute bit a folder can be listed but not entered, except by root, so the
    // expected result is asked from the system.
    chmod(scratch.file("locked").c_str(), 0600);
    const bool lockedIsEnterable = access(scratch.file("locked").c_str(), X_OK) == 0; // true for root

    const std::string before = workingDirectory();
    core::refptr<IFileArchive> good(loader.createArchive(scratch.wide("assets"), nullptr));
    EXPECT_TRUE(good);
    core::refptr<IFileArchive> file(loader.createArchive(scratch.wide("plainfile"), nullptr));
    EXPECT_FALSE(file);
    core::refptr<IFileArchive> missing(loader.createArchive(scratch.wide("missing"), nullptr));
    EXPECT_FALSE(missing);
    core::refptr<IFileArchive> locked(loader.createArchive(scratch.wide("locked"), nullptr));
    EXPECT_EQ(static_cast<bool>(locked), lockedIsEnterable);
    // Covers the accepted folder and the rejected paths alike.
    EXPECT_EQ(workingDirectory(), before);
    // Restores the owner's access before the scratch folder is removed.
    chmod(scratch.file("locked").c_str(), 0700);
}
