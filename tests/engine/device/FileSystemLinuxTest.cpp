/*
 * Checks where the Linux file system places the user, common and temporary folders. Each test
 * changes the environment variables, the property texts or the explicit overrides, asks for a
 * folder again, and compares the path with one built by hand. The environment and properties are
 * looked up on each request, so a single file system object can be steered through several
 * situations within one test. The user folder is also created on disk, while the temporary folder
 * is only named.
 */
#include "core/refptr.h"
#include "device/linux/CFileSystemLinux.h"
#include "device/linux/IPropertyTextSource.h"

#include "engine/core/io/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace qen;

namespace {

class FakeProperties : public IPropertyTextSource {
public:
    // An unknown name gives empty text, which shows up in the folder path as an empty segment.
    core::stringc getPropertyText(const c8* name) const override {
        const auto found = Values.find(name);
        return found == Values.end() ? core::stringc() : core::stringc(found->second.c_str());
    }
    std::map<std::string, std::string> Values;
};

// Keeps the low byte of each character, which is enough for the plain ASCII paths used here.
std::string narrow(const core::stringw& text) {
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

bool isFolder(const std::string& path) { return std::filesystem::is_directory(path); }

// Points HOME at a scratch folder and clears the XDG folders; each test
// process runs one test, so the environment is its own.
class FileSystemLinuxTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CACHE_HOME");
        properties.Values["PublisherName"] = "A";
        properties.Values["TitleName"] = "B";
    }

    test::ScratchFolder home;
    FakeProperties properties;
    // The file system receives the address of properties, so properties must be declared above it.
    // The texts SetUp fills in later still count, because they are read at each call.
    core::refptr<CFileSystemLinux> fs{new CFileSystemLinux(&properties)};
};

} // namespace

TEST_F(FileSystemLinuxTest, UserFolderIsTheDataHomeWithPublisherAndTitleAndIsCreated) {
    const std::string expected = home.path() + "/.local/share/A/B";
    EXPECT_FALSE(isFolder(expected));
    EXPECT_EQ(narrow(fs->getUserFolder()), expected);
    EXPECT_TRUE(isFolder(expected));

    const std::string xdg = home.file("xdg data");
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(narrow(fs->getUserFolder()), xdg + "/A/B");
    EXPECT_TRUE(isFolder(xdg + "/A/B"));

    // An empty or relative value counts as unset.
    for (const char* ignored : {"", "relative/data"}) {
        setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(narrow(fs->getUserFolder()), expected) << ignored;
    }
}

TEST_F(FileSystemLinuxTest, CommonFolderIsTheSameFolderWithItsOwnOverride) {
    EXPECT_EQ(fs->getCommonFolder(), fs->getUserFolder());
    // An override is returned exactly as given, without publisher or title, and leaves the other
    // folder alone.
    fs->setUserFolder(L"X");
    EXPECT_EQ(fs->getUserFolder(), core::stringw(L"X"));
    EXPECT_EQ(narrow(fs->getCommonFolder()), home.path() + "/.local/share/A/B");
    fs->setCommonFolder(L"Y");
    EXPECT_EQ(fs->getCommonFolder(), core::stringw(L"Y"));
    EXPECT_EQ(fs->getUserFolder(), core::stringw(L"X"));
}

TEST_F(FileSystemLinuxTest, PropertiesAreReadAtEveryCall) {
    EXPECT_EQ(narrow(fs->getUserFolder()), home.path() + "/.local/share/A/B");
    properties.Values["TitleName"] = "Sequel";
    EXPECT_EQ(narrow(fs->getUserFolder()), home.path() + "/.local/share/A/Sequel");
    properties.Values.clear();
    // Both names are now empty but their separators stay, hence the two slashes at the end. A null
    // property source gives the same path.
    EXPECT_EQ(narrow(fs->getUserFolder()), home.path() + "/.local/share//");

    core::refptr<CFileSystemLinux> without(new CFileSystemLinux(nullptr));
    EXPECT_EQ(narrow(without->getUserFolder()), home.path() + "/.local/share//");
}

TEST_F(FileSystemLinuxTest, WithoutAnyHomeThereIsNoUserFolder) {
    unsetenv("HOME");
    EXPECT_TRUE(fs->getUserFolder().empty());
    EXPECT_TRUE(fs->getCommonFolder().empty());
    // Unlike the other two, the temporary folder has a last resort, the relative path tmp.
    EXPECT_EQ(fs->getTempFolder(), core::stringw(L"tmp"));
}

TEST_F(FileSystemLinuxTest, UserFolderThatCannotBeMadeIsStillNamed) {
    // A regular file stands where the data home should be, so A/B cannot be created below it; the
    // path is returned all the same.
    home.write("blocker", "a file where a folder should be");
    setenv("XDG_DATA_HOME", home.file("blocker").c_str(), 1);
    EXPECT_EQ(narrow(fs->getUserFolder()), home.file("blocker") + "/A/B");
}

TEST_F(FileSystemLinuxTest, TempFolderIsTheCacheHomeAsItStands) {
    EXPECT_EQ(narrow(fs->getTempFolder()), home.path() + "/.cache");
    EXPECT_FALSE(isFolder(home.path() + "/.cache"));

    setenv("XDG_CACHE_HOME", "/elsewhere/cache", 1);
    const std::string temp = narrow(fs->getTempFolder());
    EXPECT_EQ(temp, "/elsewhere/cache");
    // The path does not end in the title B, so no publisher or title folder was appended as it is
    // for the user folder.
    EXPECT_NE(temp.substr(temp.size() - 1), "B");

    // A relative value is ignored here too, and the path falls back to .cache below HOME.
    setenv("XDG_CACHE_HOME", "cache", 1);
    EXPECT_EQ(narrow(fs->getTempFolder()), home.path() + "/.cache");

    fs->setTempFolder(L"T");
    EXPECT_EQ(fs->getTempFolder(), core::stringw(L"T"));
}
