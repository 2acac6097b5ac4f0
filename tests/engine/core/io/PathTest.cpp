/*
 * Checks the path functions in two groups: those that work on the text alone, and those that ask
 * the operating system. The text cases are tables of literals, so a new rule is added as a row.
 * Resolving and making relative paths are first tested apart and then against each other, since
 * one must undo the other. The working directory belongs to the whole process, so the test that
 * changes it uses a fixture that puts it back.
 */
#include "core/io/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using qen::core::stringc;
using qen::core::stringw;
namespace core = qen::core;

namespace {

// The returned std::string copies the characters before the temporary stringc is destroyed.
std::string narrow(const stringw& text) { return stringc(text).c_str(); }

struct PathCase {
    const wchar_t* base;
    const wchar_t* path;
    const wchar_t* expected;
};

// GoogleTest finds this function through the namespace of PathCase, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) { *out << narrow(c.base) << " + " << narrow(c.path); }

// The extension is the text after the last dot, unless a separator of either kind follows that
// dot. In "dir.old/readme" the dot at 3 comes before the slash at 7, so the result is empty.
TEST(Path, FileExtension) {
    const struct {
        const wchar_t* path;
        const wchar_t* extension;
    } cases[] = {
        {L"image.PNG", L"PNG"},
        {L"a/b/scene.qscn", L"qscn"},
        {L"archive.tar.gz", L"gz"},
        {L".hidden", L"hidden"},
        {L"dir.old/readme", L""},
        {L"dir.old\\readme", L""},
        {L"name.", L""},
        {L"noextension", L""},
        {L"", L""},
        {L"folder/.", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::getFileExtension(c.path), stringw(c.extension)) << narrow(c.path);
}

TEST(Path, ExtensionsCompareIgnoringAsciiCase) {
    EXPECT_TRUE(core::getFileExtension(L"image.PNG").equalsIgnoreCase(L"png"));
    EXPECT_TRUE(core::getFileExtension(L"Sound.Ogg").equalsIgnoreCase(L"OGG"));
    EXPECT_FALSE(core::getFileExtension(L"image.png").equalsIgnoreCase(L"jpg"));
}

// The slash is at 1 and the backslash at 3. With both separators the later one wins; a count of 1
// limits the search to the first separator, the slash. A null set of characters gives -1 whatever
// the count.
TEST(Path, FindLastOf) {
    const stringw text(L"a/b\\c");
    EXPECT_EQ(core::findLastOf(text, core::pathSeparators, core::PathSeparatorCount), 3);
    EXPECT_EQ(core::findLastOf(text, core::pathSeparators, 1), 1);
    EXPECT_EQ(core::findLastOf(text, L"xyz", 3), -1);
    EXPECT_EQ(core::findLastOf(text, nullptr, 2), -1);
    EXPECT_EQ(core::findLastOf(L"", core::pathSeparators, 2), -1);
}

// The root covers server and share, keeps the separators it was written with and has none at its
// end. Two slashes alone still give a root but are not a network path, so an empty root and a
// false answer are not the same thing.
TEST(Path, NetworkRootsAndPaths) {
    const struct {
        const wchar_t* path;
        const wchar_t* root;
        bool network;
    } cases[] = {
        {L"//server/share/x", L"//server/share", true},
        {L"\\\\server\\share\\x\\y", L"\\\\server\\share", true},
        {L"//server/share", L"//server/share", true},
        {L"//server", L"//server", true},
        {L"//s", L"//s", true},
        {L"//", L"//", false},
        {L"/abs/x.png", L"", false},
        {L"a//b", L"", false},
        {L"/", L"", false},
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::getNetworkRoot(c.path), stringw(c.root)) << narrow(c.path);
        EXPECT_EQ(core::isNetworkPath(c.path), c.network) << narrow(c.path);
    }
}

class ResolveRelativePath : public testing::TestWithParam<PathCase> {};

// The last part of the base is a file name and is dropped first. Then each leading "./" is skipped
// and each leading "../" takes one folder off: from "a/b.qscn", "./.././x.png" starts at "a/",
// climbs to nothing and ends as "x.png".
TEST_P(ResolveRelativePath, FoldsLeadingDotsIntoTheBaseFolder) {
    const PathCase& c = GetParam();
    EXPECT_EQ(core::resolveRelativePath(c.base, c.path), stringw(c.expected));
}

// Climbing past the top of a base with folders drops the surplus "../", while a base without a
// folder keeps it. Dots after a real name stay as they are, and so does ".." with no separator
// behind it. A single leading slash does not make the path absolute here, but a network path
// replaces the base.
INSTANTIATE_TEST_SUITE_P(
    Path,
    ResolveRelativePath,
    testing::Values(PathCase{L"scenes/menu/Main.qscn", L"../images/bg.png", L"scenes/images/bg.png"},
                    PathCase{L"a/b/c.qscn", L"x.png", L"a/b/x.png"},
                    PathCase{L"a/b/c.qscn", L"../../x.png", L"x.png"},
                    PathCase{L"a/b/c.qscn", L"../../../x.png", L"x.png"},
                    PathCase{L"a\\b\\c.qscn", L"..\\x.png", L"a/x.png"},
                    PathCase{L"a/b.qscn", L"./x.png", L"a/x.png"},
                    PathCase{L"a/b.qscn", L"./.././x.png", L"x.png"},
                    PathCase{L"c.qscn", L"x.png", L"x.png"},
                    PathCase{L"c.qscn", L"../x.png", L"../x.png"},
                    PathCase{L"", L"../x.png", L"../x.png"},
                    PathCase{L"a/b.qscn", L"sub/../x.png", L"a/sub/../x.png"},
                    PathCase{L"a/b.qscn", L"/abs/x.png", L"a//abs/x.png"},
                    PathCase{L"a/b.qscn", L"//server/share/x", L"//server/share/x"},
                    PathCase{L"a/b.qscn", L"..x/y", L"a/..x/y"},
                    PathCase{L"a/b.qscn", L"..", L"a/.."}));

class MakeRelativePath : public testing::TestWithParam<PathCase> {};

// Folders shared with the base are left out, and each remaining base folder becomes one "../".
// From "a/b/c/d.qscn" to "a/x.png" the shared part is "a", leaving "b" and "c" to climb:
// "../../x.png".
TEST_P(MakeRelativePath, ClimbsFromTheBaseFolder) {
    const PathCase& c = GetParam();
    EXPECT_EQ(core::makeRelativePath(c.base, c.path), stringw(c.expected));
}

// Folder names compare by exact case, so "A" and "a" are different folders. An empty base returns
// the path untouched, backslashes included. Paths under another network root cannot be reached by
// climbing, so they also come back whole; "share" and "shark" must differ as full names, not by a
// common beginning.
INSTANTIATE_TEST_SUITE_P(
    Path,
    MakeRelativePath,
    testing::Values(PathCase{L"scenes/menu/Main.qscn", L"scenes/images/bg.png", L"../images/bg.png"},
                    PathCase{L"a/b/c.qscn", L"a/b/x.png", L"x.png"},
                    PathCase{L"x/y.qscn", L"z.png", L"../z.png"},
                    PathCase{L"a\\b\\c.qscn", L"a/b/x\\y.png", L"x/y.png"},
                    PathCase{L"", L"a\\b\\x.png", L"a\\b\\x.png"},
                    PathCase{L"A/c.qscn", L"a/x.png", L"../a/x.png"},
                    PathCase{L"c.qscn", L"x/y.png", L"x/y.png"},
                    PathCase{L"a/b/c/d.qscn", L"a/x.png", L"../../x.png"},
                    PathCase{L"//server/share/a.qscn", L"//server/share/b/x.png", L"b/x.png"},
                    PathCase{L"//server/share/a.qscn", L"//server/shark/x.png", L"//server/shark/x.png"},
                    PathCase{L"a/b.qscn", L"//server/share/x.png", L"//server/share/x.png"}));

// The pairs cover shared folders, no shared folder and a base at the top. For "a/b/c/d.qscn" and
// "z.png" the way there is "../../../z.png", which resolves back to "z.png".
TEST(Path, MakeAndResolveAreInverse) {
    const wchar_t* bases[] = {L"scenes/menu/Main.qscn", L"a/b/c/d.qscn", L"top.qscn"};
    const wchar_t* paths[] = {L"scenes/images/bg.png", L"a/b/x.png", L"other/z.png", L"z.png"};
    for (const wchar_t* base : bases) {
        for (const wchar_t* path : paths) {
            const stringw relative = core::makeRelativePath(base, path);
            EXPECT_EQ(core::resolveRelativePath(base, relative), stringw(path))
                << narrow(base) << " " << narrow(path) << " via " << narrow(relative);
        }
    }
}

// Each character keeps its low eight bits, so 0x0141 becomes 0x41 and the wide text cannot be
// recovered. Starting from bytes nothing is lost, which is why the round trip is checked in that
// direction.
TEST(Path, SystemPathsCutAndWidenEachCharacter) {
    const stringw wide(L"a\x00E9\x0141.png");
    const stringc bytes = core::toSystemPath(wide);
    ASSERT_EQ(bytes.size(), 7u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xE9);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0x41);
    EXPECT_EQ(core::toSystemPath(core::fromSystemPath(bytes.c_str())), bytes);
}

class WorkingDirectory : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "qen_path_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        // With a null buffer and size 0, getcwd allocates the result itself, so it has to be freed
        // here.
        char* saved = getcwd(nullptr, 0);
        ASSERT_NE(saved, nullptr);
        Saved = saved;
        std::free(saved);
    }
    void TearDown() override {
        // Leaves the folder before removing it, and later tests start from the directory they
        // expect.
        ASSERT_EQ(chdir(Saved.c_str()), 0);
        rmdir(Folder.c_str());
    }
    std::string Folder;
    std::string Saved;
};

TEST_F(WorkingDirectory, ChangeReadBackAndResolve) {
    const stringw folder(Folder.c_str());
    // Taken before the change, and with links resolved, because the system reports the working
    // directory without links while the temporary folder's name may contain one.
    const stringw real = core::getRealPath(folder);
    ASSERT_TRUE(core::changeWorkingDirectory(folder));
    EXPECT_EQ(core::getWorkingDirectory(), real);
    EXPECT_EQ(core::getRealPath(L"."), real);
    // A failed change must leave the process where it was.
    EXPECT_FALSE(core::changeWorkingDirectory(L"no such folder/at all"));
    EXPECT_EQ(core::getWorkingDirectory(), real);
}

TEST(Path, RealPathOfMissingPathIsThePathUnchanged) {
    EXPECT_EQ(core::getRealPath(L"/no/such/qen/path"), stringw(L"/no/such/qen/path"));
}

} // namespace
