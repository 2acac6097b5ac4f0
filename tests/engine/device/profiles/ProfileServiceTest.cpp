/*
 * Saves, loads, damages and interrupts the players' profile file in a temporary home, and checks
 * what is left on disk and what a fresh service reads from it. With a key set, a service stores
 * its sets as scrambled UTF-32 XML with a checksum behind it; the helpers build the same bytes by
 * hand, so the format is checked from both sides. Later fixtures add a file size limit, a file
 * system that fails on request and a child process killed during a save. The order of load and
 * save matters: what the load learned about the file decides whether the next save must first keep
 * a copy.
 */
#include "engine/device/DeviceTestSupport.h"

#include "core/io/ByteOrder.h"
#include "core/io/FileReplace.h"
#include "core/io/Path.h"
#include "core/properties/IPropertyData.h"
#include "device/linux/CFileSystemLinux.h"
#include "device/linux/IPropertyTextSource.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace qen;
using qen::testing_support::STemporaryHome;
using Bytes = std::vector<u8>;

namespace {

// Sixteen characters, so the scrambling repeats every four UTF-32 units.
const char* const Key = "0123456789abcdef";

// The publisher and title the user folder is named after.
class CTitleNames : public IPropertyTextSource {
public:
    // Each name other than the publisher's is answered with the title.
    core::stringc getPropertyText(const c8* name) const override {
        return core::stringc(std::string(name) == "PublisherName" ? "Makers" : "Game");
    }
};

// A file that cannot be opened gives no bytes, so a comparison with real content fails instead of
// throwing.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the folder too, because some tests write the file before a service has saved anything.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the service stores for a plain text: each byte XORed with the key,
// then the little-endian CRC-32 of the plain text.
Bytes scramble(const Bytes& plain, const std::string& key) {
    // A copy is scrambled, since the checksum further down needs the plain bytes. The key must not
    // be empty: its length is the divisor of the index.
    Bytes stored(plain);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] ^= static_cast<u8>(key[i % key.size()]);
    const u32 crc = static_cast<u32>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    u8 checksum[4];
    core::writeLE32(checksum, crc);
    // The checksum is appended as it is, not XORed, so n bytes of text make a file of n + 4 bytes.
    stored.insert(stored.end(), checksum, checksum + 4);
    return stored;
}

// UTF-32 little-endian with a byte-order mark, as the engine writes XML.
Bytes utf32(const std::wstring& text) {
    Bytes bytes = {0xFF, 0xFE, 0x00, 0x00};
    // A wchar_t has 32 bits on Linux, so each character is one unit: L"A" becomes 41 00 00 00.
    for (wchar_t c : text) {
        u8 unit[4];
        core::writeLE32(unit, static_cast<u32>(c));
        bytes.insert(bytes.end(), unit, unit + 4);
    }
    return bytes;
}

// The setting's value, -1 when the set lacks it.
s32 intSetting(const CProfile* set, const char* name) {
    const core::refptr<IPropertyData> value = set ? set->get(name) : nullptr;
    // The value goes through its text form, so the helper needs no knowledge of the property's
    // type. The tests store no negative numbers, which keeps -1 free for a missing setting.
    return value ? std::atoi(propertyValueToString(value.get()).c_str()) : -1;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order; sorting lets the tests compare with a plain list.
    std::sort(names.begin(), names.end());
    return names;
}

// The file system gets a pointer to Names and is released in TearDown, before the members are
// destroyed. Services made by a test are locals and are gone by then as well.
class ProfileServiceTest : public testing::Test {
protected:
    void SetUp() override { FileSystem = new CFileSystemLinux(&Names); }
    void TearDown() override { FileSystem->releaseRef(); }

    // A service over the test's folders with that key, one reference.
    core::refptr<CProfileService> makeService(const std::string& key = Key) {
        core::refptr<CProfileService> service(new CProfileService(FileSystem, nullptr));
        // The key has to be set before the first load or save, because both depend on it.
        service->setKey(core::stringc(key.c_str()));
        return service;
    }

    // Two players, the second active, and a common setting.
    void fill(CProfileService& service) {
        service.CommonSet->setInt("Volume", 70);
        // A failed assertion leaves only this helper, not the test that called it; the test then
        // goes on with fewer players.
        ASSERT_TRUE(service.addProfile(L"Ann"));
        ASSERT_TRUE(service.addProfile(L"Bob"));
        service.getProfile(0)->setInt("Level", 3);
        service.getProfile(1)->setInt("Level", 9);
        service.setActiveProfile(1);
    }

    std::string folder() const { return std::string(core::toSystemPath(FileSystem->getUserFolder()).c_str()); }
    std::string userFile() const { return folder() + "/profile.dat"; }

    STemporaryHome Home;
    CTitleNames Names;
    CFileSystemLinux* FileSystem = nullptr;
};

// Covers no key, a key of one character that repeats on each byte, and one longer than a character
// unit.
TEST_F(ProfileServiceTest, SavedProfilesLoadBackWithAnyKey) {
    for (const std::string& key : {std::string(), std::string("k"), std::string(Key)}) {
        SCOPED_TRACE("key '" + key + "'");
        {
            // This service is gone before the next one loads, so the values compared below can
            // only have come from the file.
            auto service = makeService(key);
            fill(*service);
            ASSERT_TRUE(service->saveUserFile());
        }
        auto loaded = makeService(key);
        EXPECT_TRUE(loaded->loadProfiles());
        EXPECT_TRUE(loaded->isChecksumValid());
        ASSERT_EQ(loaded->getProfileCount(), 2u);
        EXPECT_EQ(loaded->getProfile(0)->getProfileName(), core::stringw(L"Ann"));
        EXPECT_EQ(intSetting(loaded->getProfile(0), "Level"), 3);
        EXPECT_EQ(intSetting(loaded->getProfile(1), "Level"), 9);
        EXPECT_EQ(loaded->getActiveProfile(), loaded->getProfile(1));
        EXPECT_EQ(intSetting(loaded->CommonSet, "Volume"), 70);
    }
}

// The unkeyed save supplies the plain text, and the keyed save of the same sets must equal that
// text scrambled by hand. This also fixes that the checksum covers the whole text, byte-order mark
// included, and that a file without a key carries none.
TEST_F(ProfileServiceTest, StoredFileIsTheScrambledTextAndItsChecksum) {
    auto plainService = makeService("");
    fill(*plainService);
    ASSERT_TRUE(plainService->saveUserFile());
    const Bytes plain = readBytes(userFile());
    ASSERT_GE(plain.size(), 4u);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 4), (Bytes{0xFF, 0xFE, 0x00, 0x00}));
    // The text before the checksum: every set's element closed, each line
    // ended.
    std::wstring text;
    // Starts behind the byte-order mark and leaves out the last four bytes of the file.
    for (size_t i = 4; i + 8 <= plain.size(); i += 4)
        text += static_cast<wchar_t>(core::readLE32(&plain[i]));
    EXPECT_EQ(text,
              L"<?xml version=\"1.0\"?>\r<Profiles>\r"
              L"\t<CommonProfile>\r\t\t<Parameters>\r\t\t\t<int Name=\"Volume\" Value=\"70\" />\r"
              L"\t\t</Parameters>\r\t</CommonProfile>\r"
              L"\t<Profile Name=\"Ann\">\r\t\t<Parameters>\r\t\t\t<int Name=\"Level\" Value=\"3\" />\r"
              L"\t\t</Parameters>\r\t</Profile>\r"
              L"\t<Profile Name=\"Bob\" Active=\"true\">\r\t\t<Parameters>\r"
              L"\t\t\t<int Name=\"Level\" Value=\"9\" />\r\t\t</Parameters>\r\t</Profile>\r"
              L"</Profiles>");

    auto service = makeService();
    fill(*service);
    ASSERT_TRUE(service->saveUserFile());
    EXPECT_EQ(readBytes(userFile()), scramble(plain, Key));
}

// The last chunk of a read stops short of the checksum; texts around the
// chunk size must read whole, with the checksum found.
TEST_F(ProfileServiceTest, TextsAroundTheChunkSizeReadWhole) {
    // The filler goes into an XML comment between head and tail, so the size can change without
    // changing the profile that is read.
    const std::wstring head = L"<?xml version=\"1.0\"?>\r<Profiles>\r<Profile Name=\"P\">\r<Parameters>\r"
                              L"<int Name=\"Level\" Value=\"7\" />\r</Parameters>\r</Profile>\r<!--";
    const std::wstring tail = L"-->\r</Profiles>\r";
    // One unit below, at and above 4096 and 8192 bytes of text. The checksum adds four bytes, so a
    // text of 4092 bytes makes a file of exactly 4096.
    for (const size_t size : {4092u, 4096u, 4100u, 8188u, 8192u, 8196u}) {
        SCOPED_TRACE(size);
        // The byte-order mark takes one unit: 4096 bytes are 1024 units, which leaves 1023
        // characters.
        const size_t characters = size / 4 - 1;
        // Head and tail together must stay shorter than the smallest text, 1022 characters, or
        // this unsigned subtraction wraps.
        const std::wstring text = head + std::wstring(characters - head.size() - tail.size(), L'x') + tail;
        const Bytes plain = utf32(text);
        ASSERT_EQ(plain.size(), size);
        writeBytes(userFile(), scramble(plain, Key));
        auto service = makeService();
        EXPECT_TRUE(service->loadUserFile());
        EXPECT_TRUE(service->isChecksumValid());
        ASSERT_EQ(service->getProfileCount(), 1u);
        EXPECT_EQ(intSetting(service->getProfile(0), "Level"), 7);
    }
}

TEST_F(ProfileServiceTest, DamagedFileIsDetectedAndKeptAsideBeforeItIsOverwritten) {
    {
        auto service = makeService();
        fill(*service);
        ASSERT_TRUE(service->saveUserFile());
    }
    Bytes damaged = readBytes(userFile());
    // Byte 40 is the low byte of the tenth character, behind the four bytes of the mark: the s of
    // version. Flipping its lowest bit makes it an r, which is still a legal character, so it
    // takes the checksum to notice.
    damaged[40] ^= 0x01;
    writeBytes(userFile(), damaged);

    test::LogRecorder log;
    auto service = makeService();
    service->loadProfiles();
    EXPECT_FALSE(service->isChecksumValid());
    EXPECT_EQ(service->getProfileCount(), 0u);
    EXPECT_EQ(log.count(ELL_WARNING, "failed its checksum"), 1u);

    // The failed load left no players, so this one is alone in the new file and the reload below
    // must count exactly one.
    ASSERT_TRUE(service->addProfile(L"New"));
    ASSERT_TRUE(service->saveUserFile());
    // The copy must hold the damaged bytes unchanged, so that whatever can still be saved from
    // them is not lost.
    EXPECT_EQ(readBytes(userFile() + ".damaged"), damaged);
    EXPECT_TRUE(log.has("kept as"));

    // Saved again, the file is the service's own: nothing more is kept.
    ASSERT_TRUE(service->saveUserFile());
    EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"profile.dat", "profile.dat.damaged"}));
    auto reloaded = makeService();
    reloaded->loadProfiles();
    EXPECT_TRUE(reloaded->isChecksumValid());
    ASSERT_EQ(reloaded->getProfileCount(), 1u);

    // A second damaged file takes the next free name.
    Bytes again = readBytes(userFile());
    // Other damage in another place, so the two kept files differ and the test can tell which one
    // has which name.
    again[12] ^= 0x80;
    writeBytes(userFile(), again);
    auto third = makeService();
    third->loadProfiles();
    ASSERT_TRUE(third->saveUserFile());
    // The first copy must survive the second: a taken name is never reused, hence the -2.
    EXPECT_EQ(readBytes(userFile() + ".damaged"), damaged);
    EXPECT_EQ(readBytes(userFile() + ".damaged-2"), again);
}

TEST_F(ProfileServiceTest, BrokenFilesLoadNothingAndNeverCrash) {
    Bytes valid;
    {
        auto service = makeService();
        fill(*service);
        ASSERT_TRUE(service->saveUserFile());
        valid = readBytes(userFile());
    }
    // Computed rather than random, so each run reads the same noise.
    Bytes noise(300);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<u8>(i * 37 + 11);
    // The short rows test the length arithmetic: three bytes cannot hold a checksum, and four
    // bytes hold one with no text in front of it. The half file loses its real checksum, so its
    // last four bytes are scrambled text read as one.
    const struct {
        const char* what;
        Bytes stored;
    } cases[] = {
        {"empty", Bytes()},
        {"shorter than a checksum", Bytes{1, 2, 3}},
        {"a checksum alone", Bytes{1, 2, 3, 4}},
        {"cut in half", Bytes(valid.begin(), valid.begin() + valid.size() / 2)},
        {"noise", noise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(userFile(), c.stored);
        auto service = makeService();
        service->loadProfiles();
        EXPECT_FALSE(service->isChecksumValid());
        EXPECT_EQ(service->getProfileCount(), 0u);
        std::filesystem::remove(userFile() + ".damaged");
    }
}

TEST_F(ProfileServiceTest, ReadingFollowsNamesAndTheActiveMark) {
    // Written without a key, so the text is the file.
    const std::wstring text =
        L"<?xml version=\"1.0\"?>\r<Profiles>\r"
        L"<CommonProfile>\r<Parameters>\r<int Name=\"Volume\" Value=\"40\" />\r"
        L"</Parameters>\r</CommonProfile>\r"
        L"<Profile Name=\"A\" Active=\"True\">\r<Parameters>\r<int Name=\"Level\" Value=\"1\" />\r"
        L"</Parameters>\r</Profile>\r"
        L"<Profile Name=\"B\" Active=\"true\">\r<Parameters>\r<int Name=\"Level\" Value=\"2\" />\r"
        L"</Parameters>\r</Profile>\r"
        L"<Profile Name=\"A\">\r<Parameters>\r<int Name=\"Level\" Value=\"3\" />\r"
        L"</Parameters>\r</Profile>\r"
        L"<Profile Name=\"\">\r<Parameters>\r</Parameters>\r</Profile>\r"
        L"</Profiles>\r";
    // Four profiles are in the text, but two are expected. The second A is dropped and the first
    // keeps its Level of 1, and the profile with an empty name is skipped.
    writeBytes(userFile(), utf32(text));
    auto service = makeService("");
    // The defaults must be in place before the load, which fills in what a profile lacks: neither
    // A nor B has Stars in the file, yet both are to have it.
    service->ProfileDefaults->setInt("Stars", 5);
    EXPECT_TRUE(service->loadProfiles());
    ASSERT_EQ(service->getProfileCount(), 2u);
    EXPECT_EQ(intSetting(service->findProfile(L"A"), "Level"), 1);
    EXPECT_EQ(intSetting(service->findProfile(L"B"), "Level"), 2);
    // Only the exact lower-case true marks the active profile; the True on A does not count.
    EXPECT_EQ(service->getActiveProfile(), service->findProfile(L"B"));
    EXPECT_EQ(intSetting(service->getProfile(0), "Stars"), 5);
    EXPECT_EQ(intSetting(service->CommonSet, "Volume"), 40);
    // The common file is this file here, and it holds no global profile.
    EXPECT_EQ(service->GlobalSet->getCount(), 0u);
}

TEST_F(ProfileServiceTest, ProfilesAreAddedFoundAndDeleted) {
    auto service = makeService();
    service->ProfileDefaults->setInt("Stars", 5);
    ASSERT_TRUE(service->addProfile(L"A"));
    ASSERT_TRUE(service->addProfile(L"B"));
    ASSERT_TRUE(service->addProfile(L"C"));
    // A name that is taken is refused and adds nothing. Names are compared with their case, so the
    // b below is a fourth profile.
    EXPECT_FALSE(service->addProfile(L"B"));
    EXPECT_TRUE(service->addProfile(L"b"));
    EXPECT_EQ(service->getProfileCount(), 4u);
    EXPECT_EQ(intSetting(service->findProfile(L"C"), "Stars"), 5);
    EXPECT_EQ(service->findProfile(L"D"), nullptr);
    // With four profiles the last index is 3. An index one past the end gives null, and it cannot
    // be made active.
    EXPECT_EQ(service->getProfile(4), nullptr);
    EXPECT_FALSE(service->setActiveProfile(4));

    ASSERT_TRUE(service->setActiveProfile(2));
    // C is active at index 2, and removing A moves it to index 1. The service then has no active
    // profile at all, even though C still exists, so a caller has to choose again after a
    // deletion.
    service->deleteProfile(0);
    EXPECT_EQ(service->getActiveProfile(), nullptr);
    EXPECT_EQ(service->getProfile(0)->getProfileName(), core::stringw(L"B"));
    service->deleteProfile(9);
    // Three profiles are left, so this is index 3, just past the end. Like the 9 above, it must
    // delete nothing.
    service->deleteProfile(service->getProfileCount());
    ASSERT_EQ(service->getProfileCount(), 3u);
    EXPECT_EQ(service->getProfile(2)->getProfileName(), core::stringw(L"b"));
    // After the shifting, the service's list must still hold exactly one reference; one more would
    // leak, one fewer would free the profile too early.
    EXPECT_EQ(service->getProfile(2)->getReferenceCount(), 1);
}

TEST_F(ProfileServiceTest, MissingCommonSettingsShareTheDefaultsValue) {
    auto service = makeService();
    service->CommonDefaults->setInt("Music", 5);
    service->CommonSet->setInt("Music", 8);
    service->CommonDefaults->setInt("Sound", 6);
    // There is no file yet, and that counts as a successful load. The defaults are still applied,
    // but only where the common set has no value of its own, so Music stays 8.
    EXPECT_TRUE(service->loadProfiles());
    EXPECT_EQ(intSetting(service->CommonSet, "Music"), 8);
    // Compares the pointers: the set shares the very property object of the defaults and does not
    // get an equal copy.
    EXPECT_EQ(service->CommonSet->get("Sound").get(), service->CommonDefaults->get("Sound").get());
    EXPECT_EQ(service->GlobalSet->getCount(), 0u);
}

TEST_F(ProfileServiceTest, SavesGoToTheFileOfTheSet) {
    auto service = makeService();
    fill(*service);
    // Names the service as its owner but was never added to it, so the service has no file to put
    // it in.
    CProfile stranger(service.get(), L"Stranger");
    EXPECT_FALSE(service->saveSet(&stranger));
    EXPECT_FALSE(service->saveSet(nullptr));
    // Checked before the next save: a refused set must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    // A profile saves through its service, which writes the file with all the players and not just
    // this one.
    service->getProfile(0)->save();
    EXPECT_TRUE(std::filesystem::exists(userFile()));
}

// The user and the common folder are one here: saving the global set would
// replace the players' file with a file of the global set alone.
TEST_F(ProfileServiceTest, GlobalSetNeverReplacesThePlayersFile) {
    auto service = makeService();
    fill(*service);
    ASSERT_TRUE(service->saveUserFile());
    const Bytes players = readBytes(userFile());
    service->GlobalSet->setInt("Installs", 1);

    test::LogRecorder log;
    EXPECT_FALSE(service->saveCommonFile());
    EXPECT_FALSE(service->saveSet(service->GlobalSet));
    // One warning for each refused call, whichever way the global set was to be saved.
    EXPECT_EQ(log.count(ELL_WARNING, "global profile is not saved"), 2u);
    // Another name for the same folder changes nothing.
    const std::string link = Home.folder().file("linked");
    // The link leads to the user folder under another path, so comparing the two paths as text
    // would let the save through. The doubled slash further down does the same without a link.
    std::filesystem::create_directory_symlink(folder(), link);
    FileSystem->setCommonFolder(core::stringw(link.c_str()));
    EXPECT_FALSE(service->saveCommonFile());
    FileSystem->setCommonFolder(core::stringw((folder() + "//").c_str()));
    EXPECT_FALSE(service->saveCommonFile());
    EXPECT_EQ(readBytes(userFile()), players);

    // A common folder of its own takes the global set.
    const std::string common = Home.folder().file("common");
    std::filesystem::create_directories(common);
    FileSystem->setCommonFolder(core::stringw(common.c_str()));
    EXPECT_TRUE(service->saveCommonFile());
    EXPECT_EQ(readBytes(userFile()), players);
    // The common folder is still set on the shared file system, so this service reads two files:
    // the players from one and the global set from the other.
    auto loaded = makeService();
    loaded->loadProfiles();
    EXPECT_EQ(intSetting(loaded->GlobalSet, "Installs"), 1);
    EXPECT_EQ(loaded->getProfileCount(), 2u);
}

TEST_F(ProfileServiceTest, WithoutAUserFolderNothingIsWritten) {
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    // Stops the test if a folder is still found, since the saves below would then write into it.
    ASSERT_TRUE(FileSystem->getUserFolder().empty());
    auto service = makeService();
    fill(*service);
    test::LogRecorder log;
    EXPECT_FALSE(service->saveUserFile());
    EXPECT_FALSE(service->saveCommonFile());
    // An empty folder joined with the file name would give a path in the root directory.
    EXPECT_FALSE(std::filesystem::exists("/profile.dat"));
    EXPECT_TRUE(log.has("No user folder"));
}

TEST_F(ProfileServiceTest, ReplacedFileKeepsItsPermissions) {
    auto service = makeService();
    fill(*service);
    ASSERT_TRUE(service->saveUserFile());
    // The save puts a new file in place of the old one, so the mode is not kept by itself; it has
    // to be carried over.
    ASSERT_EQ(chmod(userFile().c_str(), 0640), 0);
    ASSERT_TRUE(service->saveUserFile());
    struct stat info;
    ASSERT_EQ(stat(userFile().c_str(), &info), 0);
    // The mask removes the file type bits and keeps the permission bits together with setuid,
    // setgid and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A save cut short by the file size limit: killed by the signal it raises,
// or failing with it ignored, as on a full disk.
class ProfileSaveInterruptedTest : public ProfileServiceTest {
protected:
    void SetUp() override {
        ProfileServiceTest::SetUp();
        // In this style the child starts the test program anew, so SetUp runs there too and gives
        // it a Saved of its own to take the limit from.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        auto service = makeService();
        fill(*service);
        ASSERT_TRUE(service->saveUserFile());
        Saved = readBytes(userFile());
    }

    // Every player's progress grows, so the new file passes the limit.
    void saveBiggerUnderLimit(CProfileService& service) {
        // The load has to come first: the settings below go to the first player, who exists only
        // once the file has been read.
        service.loadProfiles();
        for (int i = 0; i < 200; ++i)
            service.getProfile(0)->setInt(core::stringc("Extra") + core::stringc(i), i);
        // Half the old size, which the grown file is certain to pass. The hard limit is lowered as
        // well and an ordinary process cannot raise it again, so this must run only in a child
        // that is about to end.
        rlimit limit{static_cast<rlim_t>(Saved.size() / 2), static_cast<rlim_t>(Saved.size() / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        service.saveUserFile();
    }

    // Compares the bytes, then the folder for leftovers, and only then loads, because a load may
    // itself clear files away.
    void expectOldFileIntact() {
        EXPECT_EQ(readBytes(userFile()), Saved);
        EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"profile.dat"}));
        auto service = makeService();
        service->loadProfiles();
        EXPECT_TRUE(service->isChecksumValid());
        EXPECT_EQ(service->getProfileCount(), 2u);
    }

    Bytes Saved;
};

TEST_F(ProfileSaveInterruptedTest, KilledHalfWayLeavesTheOldFile) {
    // The exit is reached only if the limit did not kill the child, and the check for the signal
    // then fails the test.
    EXPECT_EXIT(
        {
            auto service = makeService();
            saveBiggerUnderLimit(*service);
            std::exit(0);
        },
        testing::KilledBySignal(SIGXFSZ),
        "");
    EXPECT_EQ(readBytes(userFile()), Saved);
    // The killed save leaves its unfinished file beside the old one; the
    // old one still loads, and the load clears the leftover away.
    auto service = makeService();
    service->loadProfiles();
    EXPECT_TRUE(service->isChecksumValid());
    EXPECT_EQ(service->getProfileCount(), 2u);
    EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"profile.dat"}));
}

TEST_F(ProfileSaveInterruptedTest, FailedWriteLeavesTheOldFileAndNoLeftovers) {
    // With the signal ignored, the write past the limit returns an error and the process lives on
    // to handle it. Exit code 3 says that a profile file is still there, 4 that it is gone; the
    // text is looked for in the child's error output.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            auto service = makeService();
            saveBiggerUnderLimit(*service);
            std::exit(std::filesystem::exists(userFile()) ? 3 : 4);
        },
        testing::ExitedWithCode(3),
        "left as it was");
    expectOldFileIntact();
}

// A file whose reads fail with EIO past a number of bytes.
class CFailingReadFile : public IReadFile {
public:
    // Takes over the caller's reference to the file and releases it in the destructor.
    CFailingReadFile(IReadFile* file, s64 limit) : File(file), Limit(limit) {}
    ~CFailingReadFile() override { File->releaseRef(); }

    s32 read(void* buffer, u32 count) override {
        // A read that would end past the limit fails as a whole and is not shortened: with a limit
        // of 100, at position 64, asking for 64 bytes gives -1 and leaves the position where it
        // was.
        if (File->getPos() + count > Limit) {
            errno = EIO;
            return -1;
        }
        return File->read(buffer, count);
    }
    bool seek(s64 position, bool relative) override { return File->seek(position, relative); }
    // The full size is still reported, so the fault shows only when the bytes are read.
    s64 getSize() const override { return File->getSize(); }
    s64 getPos() const override { return File->getPos(); }
    const core::stringw& getFileName() const override { return File->getFileName(); }

private:
    IReadFile* File;
    s64 Limit;
};

// The Linux file system, except that opening or reading a profile file or
// asking whether a file is there fails with the error the test chooses.
class CFailingFileSystem : public CFileSystemLinux {
public:
    using CFileSystemLinux::CFileSystemLinux;

    IReadFile* openRead(const core::stringw& path) override {
        const s32 slash = path.findLast(L'/');
        // Only the last part of the path is compared, and it must match exactly, so a kept copy
        // such as profile.dat.damaged opens normally.
        if (slash < 0 || path.subString(slash + 1, static_cast<s32>(path.size())) != L"profile.dat")
            return CFileSystemLinux::openRead(path);
        if (OpenError != 0) {
            errno = OpenError;
            return nullptr;
        }
        IReadFile* file = CFileSystemLinux::openRead(path);
        // A limit below zero switches the fault off; a limit of 0 would fail from the first byte.
        // A null from a failed open is passed on without a wrapper.
        return file && ReadLimit >= 0 ? new CFailingReadFile(file, ReadLimit) : file;
    }

    EFILE_STATE getFileState(const core::stringw& path) const override {
        // Applies to each path asked about, not just the profile file. The answer is unknown
        // rather than absent, so the caller may not conclude that there is nothing to lose.
        if (StateError != 0) {
            errno = StateError;
            return EFS_UNKNOWN;
        }
        return CFileSystemLinux::getFileState(path);
    }

    // Zero switches an error off. The tests change these between load and save, so each step can
    // be made to fail separately.
    int OpenError = 0;
    int StateError = 0;
    s64 ReadLimit = -1;
};

// Has two file systems over the same folders: the sound one prepares the files and checks the
// outcome, and the failing one serves only the service under test.
class ProfileFileFaultTest : public ProfileServiceTest {
protected:
    void SetUp() override {
        ProfileServiceTest::SetUp();
        Failing = new CFailingFileSystem(&Names);
    }
    // The failing file system also points to Names, so it too must be released before the
    // fixture's members go.
    void TearDown() override {
        Failing->releaseRef();
        ProfileServiceTest::TearDown();
    }

    core::refptr<CProfileService> makeFailingService() {
        core::refptr<CProfileService> service(new CProfileService(Failing, nullptr));
        service->setKey(Key);
        return service;
    }

    CFailingFileSystem* Failing = nullptr;
};

// A players' file the service could not read at load, or read with a
// failed checksum, is never replaced without a copy: kept aside when the
// disk can say it is there, else left alone and the save refused.
TEST_F(ProfileFileFaultTest, UnreadableOrDamagedFileIsKeptAsideOrLeftAlone) {
    const struct {
        const char* what;
        int openError;
        bool damaged;
        int stateError;
    } cases[] = {
        {"too many open files", EMFILE, false, 0},
        {"too many open files in the system", ENFILE, false, 0},
        {"no permission", EACCES, false, 0},
        {"I/O error", EIO, false, 0},
        {"no memory", ENOMEM, false, 0},
        {"unreadable, existence unknown at save", EMFILE, false, EIO},
        {"unreadable, existence refused at save", EACCES, false, EACCES},
        {"damaged", 0, true, 0},
        {"damaged, existence unknown at save", 0, true, EIO},
        {"damaged, existence out of memory at save", 0, true, ENOMEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without a folder, so copies from the row before cannot be taken for its
        // own. The save below makes the folder again.
        std::filesystem::remove_all(folder());
        {
            auto service = makeService();
            fill(*service);
            ASSERT_TRUE(service->saveUserFile());
        }
        Bytes old = readBytes(userFile());
        if (c.damaged) {
            old[40] ^= 0x01;
            writeBytes(userFile(), old);
        }

        test::LogRecorder log;
        // The open error is in force only during the load, and the state error only during the
        // save. The save can therefore reach the disk and has to rely on what the load remembered.
        Failing->OpenError = c.openError;
        auto service = makeFailingService();
        service->loadProfiles();
        EXPECT_EQ(service->getProfileCount(), 0u);
        // A damaged file was read well enough, so only the rows with an open error expect this
        // message.
        if (!c.damaged) {
            EXPECT_EQ(log.count(ELL_ERROR, "could not be read"), 1u);
        }
        Failing->OpenError = 0;
        Failing->StateError = c.stateError;
        ASSERT_TRUE(service->addProfile(L"New"));
        const bool saved = service->saveUserFile();
        Failing->StateError = 0;

        // If the service cannot learn whether the file is there, it must refuse: the old bytes
        // stay, and neither a copy nor a temporary file appears.
        if (c.stateError != 0) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(log.has("not overwritten"));
            EXPECT_EQ(readBytes(userFile()), old);
            EXPECT_EQ(filesIn(folder()), (std::vector<std::string>{"profile.dat"}));
            continue;
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(readBytes(userFile() + ".damaged"), old);
        auto reloaded = makeService();
        reloaded->loadProfiles();
        EXPECT_TRUE(reloaded->isChecksumValid());
        // The old players were never loaded and live on only in the copy, so the new file holds
        // New alone.
        ASSERT_EQ(reloaded->getProfileCount(), 1u);
        EXPECT_EQ(reloaded->getProfile(0)->getProfileName(), core::stringw(L"New"));
    }
}

// A file that opens but fails part way (an I/O error) is kept aside too:
// its profiles came in part or not at all.
TEST_F(ProfileFileFaultTest, FileThatFailsPartWayIsKeptAside) {
    // Without a key the file has no checksum, so there the read error alone can tell that
    // something is missing.
    for (const std::string& key : {std::string(), std::string(Key)}) {
        SCOPED_TRACE("key '" + key + "'");
        std::filesystem::remove_all(folder());
        {
            auto service = makeService(key);
            fill(*service);
            ASSERT_TRUE(service->saveUserFile());
        }
        const Bytes old = readBytes(userFile());
        test::LogRecorder log;
        // Half the file, so reading starts well and fails later. The limit is lifted again before
        // the save.
        Failing->ReadLimit = static_cast<s64>(old.size() / 2);
        core::refptr<CProfileService> service(new CProfileService(Failing, nullptr));
        service->setKey(core::stringc(key.c_str()));
        service->loadProfiles();
        Failing->ReadLimit = -1;
        EXPECT_EQ(log.count(ELL_ERROR, "could not be read"), 1u);
        ASSERT_TRUE(service->saveUserFile());
        EXPECT_EQ(readBytes(userFile() + ".damaged"), old);
    }
}

} // namespace

namespace {

// The step of the save at which the forked child is killed.
core::EREPLACE_STEP KillAt = core::ERS_TEMPORARY_MADE;

void killAtChosenStep(core::EREPLACE_STEP step) {
    // SIGKILL cannot be caught, so no destructor or cleanup runs and the disk stays as it was at
    // this step.
    if (step == KillAt)
        std::raise(SIGKILL);
}

// The trailing dot in the prefix keeps profile.dat itself out, and copies of damaged files are
// kept deliberately, so neither counts as a leftover.
bool isLeftover(const std::string& name) {
    return name.rfind("profile.dat.", 0) == 0 && name.find("damaged") == std::string::npos;
}

// A save killed at every step of the replacement, over a sound file and
// over a damaged one: afterwards the file is the old one or the new one,
// whole; a damaged file that is gone has its copy; the next load loads it
// and leaves no unfinished file behind.
TEST_F(ProfileServiceTest, SaveKilledAtAnyStepLeavesAWholeFile) {
    // In the order the save passes them. Only at the last one has the new file taken the name, so
    // it is the one step where the outcome differs.
    const core::EREPLACE_STEP steps[] = {
        core::ERS_TEMPORARY_MADE, core::ERS_HALF_WRITTEN, core::ERS_WRITTEN, core::ERS_RENAMED};
    for (const bool damaged : {false, true}) {
        for (const core::EREPLACE_STEP step : steps) {
            SCOPED_TRACE(std::string(damaged ? "damaged, " : "sound, ") + "killed at step " + std::to_string(step));
            std::filesystem::remove_all(folder());
            {
                auto service = makeService();
                fill(*service);
                ASSERT_TRUE(service->saveUserFile());
            }
            Bytes old = readBytes(userFile());
            if (damaged) {
                old[40] ^= 0x01;
                writeBytes(userFile(), old);
            }

            // Set before the fork, so that the child inherits it.
            KillAt = step;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Installed only in the child; the parent's saves in the next rounds must run
                // through.
                core::setReplaceStepObserver(killAtChosenStep);
                auto service = makeService();
                service->loadProfiles();
                service->addProfile(L"Cid");
                service->saveUserFile();
                // Reached only if the step never came. It leaves without running the parent's
                // copied destructors, and the status check below then fails.
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            const Bytes now = readBytes(userFile());
            const bool replaced = step == core::ERS_RENAMED;
            if (replaced) {
                EXPECT_NE(now, old);
            } else {
                EXPECT_EQ(now, old);
            }
            // A copy is demanded only once the damaged file has been replaced; before that, the
            // original still stands in its own place.
            if (damaged && replaced) {
                EXPECT_EQ(readBytes(userFile() + ".damaged"), old);
            }

            auto service = makeService();
            service->loadProfiles();
            // Only a damaged file that was not replaced still fails: a sound old file and each new
            // one carry a matching checksum.
            EXPECT_EQ(service->isChecksumValid(), replaced || !damaged);
            // A replaced sound file has Ann, Bob and Cid, 3 in all. A replaced damaged one has Cid
            // alone, because the child could load nobody else. Without the replacement, the sound
            // file keeps its 2 and the damaged one gives 0.
            EXPECT_EQ(service->getProfileCount(), replaced ? (damaged ? 1u : 3u) : (damaged ? 0u : 2u));
            const std::vector<std::string> names = filesIn(folder());
            // Counted after the load, since it is the load that removes what the killed save left
            // behind.
            EXPECT_EQ(std::count_if(names.begin(), names.end(), isLeftover), 0);
        }
    }
}

} // namespace
