/*
 * Runs the start-up decisions as plain functions against tables of inputs and expected results:
 * how the design fits a screen, which window size to open, and which language folder, data folder
 * and data path to use. Sizes and paths are passed in, and a lambda answers whether a folder has
 * assets, so these need neither a window nor a disk. The settings defaults go through a profile
 * service instead, which registerSettingsDefaults fills and the test then reads back. The tests
 * share no changing state, so they can run in any order.
 */
#include "game/app/GStartupChoices.h"

#include "core/properties/CPropertyData.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

// One row holds a window size and the whole result computeScreenFit must give for it. Bars are
// given by their corners, left, top, right, bottom, so {1823, 0, 1920, 1080} is a strip 97 pixels
// wide at the right edge.
struct SFitCase {
    s32 width, height;
    // True in the 4:3 and 5:4 rows, where the design fills the window and the two scales may
    // differ: 1280x1024 gives 1280 / 1024 = 1.25 across and 1024 / 768 = 1.3333334 down. The other
    // rows keep both scales equal.
    bool stretched;
    // In the wide rows a bar stops short of the design: at 1920x1080 it ends at 97, while the
    // design starts at 240. In the 1024x1024 row the bars lie above and below and touch the
    // design: 128 + 768 = 896.
    core::recti firstBar, secondBar;
    // The expected offsets come from a scaled width cut to whole pixels before halving. At
    // 1024x640 the scale is 640 / 768 = 0.8333333, the width 853.33 becomes 853, and (1024 - 853)
    // / 2 gives 85.5.
    f32 x, y, scaleX, scaleY;
};

// The worked screens, the usual shapes (4:3, 16:10, 3:2, 16:9) and one
// narrower than the design. Between ratios of about 1.47 and 1.6 the side
// bars come out with a negative width and are clamped to nothing.
const SFitCase FitCases[] = {
    {1024, 768, true, {0, 0, 0, 768}, {1024, 0, 1024, 768}, 0.f, 0.f, 1.f, 1.f},
    {800, 600, true, {0, 0, 0, 600}, {800, 0, 800, 600}, 0.f, 0.f, 0.78125f, 0.78125f},
    {1280, 1024, true, {0, 0, 0, 1024}, {1280, 0, 1280, 1024}, 0.f, 0.f, 1.25f, 1.3333334f},
    {1920, 1080, false, {0, 0, 97, 1080}, {1823, 0, 1920, 1080}, 240.f, 0.f, 1.40625f, 1.40625f},
    {1366, 768, false, {0, 0, 70, 768}, {1296, 0, 1366, 768}, 171.f, 0.f, 1.f, 1.f},
    {1440, 900, false, {0, 0, 1, 900}, {1439, 0, 1440, 900}, 120.f, 0.f, 1.171875f, 1.171875f},
    {1280, 800, false, {0, 0, 1, 800}, {1279, 0, 1280, 800}, 107.f, 0.f, 1.0416666f, 1.0416666f},
    {1024, 640, false, {0, 0, 1, 640}, {1023, 0, 1024, 640}, 85.5f, 0.f, 0.8333333f, 0.8333333f},
    {1152, 768, false, {0, 0, 0, 768}, {1152, 0, 1152, 768}, 64.f, 0.f, 1.f, 1.f},
    {1500, 1000, false, {0, 0, 0, 1000}, {1500, 0, 1500, 1000}, 83.5f, 0.f, 1.3020834f, 1.3020834f},
    {1024, 1024, false, {0, 0, 1024, 128}, {0, 896, 1024, 1024}, 0.f, 128.f, 1.f, 1.f},
};

class ScreenFitTest : public ::testing::TestWithParam<SFitCase> {};

// Bars are whole pixels and must match exactly. EXPECT_FLOAT_EQ allows a few units in the last
// place, so rounded literals such as 1.3333334f are enough.
TEST_P(ScreenFitTest, PlacesTheDesignAndTheBars) {
    const SFitCase& c = GetParam();
    const SScreenFit fit = computeScreenFit(c.width, c.height);
    EXPECT_EQ(fit.stretched, c.stretched);
    EXPECT_EQ(fit.firstBar, c.firstBar);
    EXPECT_EQ(fit.secondBar, c.secondBar);
    EXPECT_FLOAT_EQ(fit.position.x, c.x);
    EXPECT_FLOAT_EQ(fit.position.y, c.y);
    EXPECT_FLOAT_EQ(fit.scale.x, c.scaleX);
    EXPECT_FLOAT_EQ(fit.scale.y, c.scaleY);
    EXPECT_GE(fit.firstBar.getWidth(), 0);
    EXPECT_GE(fit.secondBar.getWidth(), 0);
}

// Names each case after its size, such as 1920x1080. Google Test needs unique names within a
// suite, so a size can have only one row.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest, ::testing::ValuesIn(FitCases), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

// The desktop must be more than 20 pixels wider than the wide window: 1228 + 20 = 1248 still gives
// the normal size, 1249 the wide one. With autoWide off even a desktop of 1920 gets the normal
// size.
TEST(WindowSizeTest, WideOnlyPastTheMargin) {
    const core::size2d<int> normal(1024, 768), wide(1228, 768);
    struct {
        bool autoWide;
        s32 desktopWidth;
        core::size2d<int> expected;
    } cases[] = {
        {true, 1248, normal}, {true, 1249, wide}, {false, 1920, normal}, {true, 1024, normal}, {true, 0, normal}};
    for (const auto& c : cases)
        EXPECT_EQ(chooseWindowSize(c.autoWide, c.desktopWidth, normal, wide), c.expected)
            << c.autoWide << " " << c.desktopWidth;
}

// Lists the names in index order, so comparing the result checks the order of registration as well
// as the names.
std::vector<std::string> namesOf(const CProfile& set) {
    std::vector<std::string> names;
    for (u32 i = 0; i < set.getCount(); ++i)
        names.push_back(set.getName(i).c_str());
    return names;
}

// Both lists are compared whole, so a setting added, dropped or moved in registerSettingsDefaults
// fails here until the list follows.
TEST(SettingsDefaultsTest, RegisteredInTheFilesOrderWithTheirValues) {
    core::refptr<CProfileService> profiles(new CProfileService(nullptr, nullptr));
    registerSettingsDefaults(*profiles);
    EXPECT_EQ(namesOf(*profiles->CommonDefaults),
              (std::vector<std::string>{"FullScreen",
                                        "WindowsCursor",
                                        "SoundOn",
                                        "MusicOn",
                                        "SoundVolume",
                                        "MusicVolume",
                                        "VSync",
                                        "AntiAlias",
                                        "VideoDriver"}));
    // The first six names stand in both sets in the same order; the two sets are still registered
    // and checked separately.
    EXPECT_EQ(namesOf(*profiles->ProfileDefaults),
              (std::vector<std::string>{"FullScreen",
                                        "WindowsCursor",
                                        "SoundOn",
                                        "MusicOn",
                                        "SoundVolume",
                                        "MusicVolume",
                                        "MaxUnlockedLevelIndex",
                                        "LevelIndex",
                                        "FirstPassedLevelNum",
                                        "IsLevelLastScene",
                                        "PlayFirstLevel",
                                        "ShowFinalCredits",
                                        "AutoWideMode",
                                        "HeroicMode"}));
    // Values are compared as text, so one table covers settings of different types.
    const struct {
        CProfile* set;
        const char* name;
        const char* text;
    } values[] = {
        {profiles->CommonDefaults, "FullScreen", "true"},
        {profiles->CommonDefaults, "SoundVolume", "40"},
        {profiles->CommonDefaults, "VideoDriver", "2"},
        {profiles->CommonDefaults, "VSync", "true"},
        {profiles->ProfileDefaults, "LevelIndex", "-1"},
        {profiles->ProfileDefaults, "PlayFirstLevel", "true"},
        {profiles->ProfileDefaults, "AutoWideMode", "true"},
        {profiles->ProfileDefaults, "HeroicMode", "false"},
    };
    for (const auto& v : values) {
        core::refptr<IPropertyData> value = v.set->get(v.name);
        // ASSERT rather than EXPECT, because a missing setting would otherwise be dereferenced on
        // the next line.
        ASSERT_TRUE(value) << v.name;
        EXPECT_STREQ(value->toString().c_str(), v.text) << v.name;
    }
    // Text alone does not reveal the stored type, so the casts check that one volume is held as a
    // float and AntiAlias as an integer.
    EXPECT_TRUE(core::reflectCast<CPropertyDataFloat>(profiles->ProfileDefaults->get("MusicVolume").get()));
    EXPECT_TRUE(core::reflectCast<CPropertyDataInt>(profiles->CommonDefaults->get("AntiAlias").get()));
}

// The match is exact and case-sensitive: "EN" and "en-US" are treated like the unlisted "fr" and
// fall back to assets_en. Only the "de" and "ru" rows get something else.
TEST(LanguageFolderTest, OnlyTheExactLanguagesTakeTheirOwnFolder) {
    const struct {
        const char* language;
        const wchar_t* folder;
    } cases[] = {
        {"en", L"assets_en"},
        {"en-US", L"assets_en"},
        {"fr", L"assets_en"},
        {"", L"assets_en"},
        {"de", L""},
        {"ru", L""},
        {"EN", L"assets_en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseLanguageFolder(core::stringc(c.language)), core::stringw(c.folder)) << c.language;
}

TEST(DataFolderTest, TheBuildTreeFirstThenTheInstalledShareFolder) {
    const struct {
        const wchar_t* executableFolder;
        // These must be spelled as chooseDataFolder asks for them: without a trailing slash and
        // with the ".." still in place. The returned folder has it resolved, so
        // /opt/k/bin/../share/kettlemere comes back as /opt/k/share/kettlemere.
        std::vector<std::wstring> foldersWithAssets;
        const wchar_t* expected;
    } cases[] = {
        // The build tree: the data lies beside the executable.
        {L"/home/p/game/build/bin/", {L"/home/p/game/build/bin"}, L"/home/p/game/build/bin"},
        // Installed: bin/kettlemere with share/kettlemere/assets.
        {L"/usr/local/bin/", {L"/usr/local/bin/../share/kettlemere"}, L"/usr/local/share/kettlemere"},
        {L"/opt/k/bin", {L"/opt/k/bin/../share/kettlemere"}, L"/opt/k/share/kettlemere"},
        // Both: the folder beside the executable wins.
        {L"/opt/k/bin", {L"/opt/k/bin", L"/opt/k/bin/../share/kettlemere"}, L"/opt/k/bin"},
        // Neither: the executable's folder, where the start-up reports the missing data.
        {L"/opt/k/bin/", {}, L"/opt/k/bin"},
    };
    for (const auto& c : cases) {
        // Takes the place of a look at the disk and compares plain text, so two spellings of the
        // same folder do not match.
        const auto hasAssets = [&](const core::stringw& folder) {
            for (const std::wstring& withAssets : c.foldersWithAssets) {
                if (folder == core::stringw(withAssets.c_str()))
                    return true;
            }
            return false;
        };
        EXPECT_EQ(chooseDataFolder(core::stringw(c.executableFolder), hasAssets), core::stringw(c.expected))
            << core::stringc(c.executableFolder).c_str();
    }
}

// Paths start from the assets folder and may climb out of it, but must end below the root.
// "../../etc/passwd" would end at /opt/game/etc/passwd and is refused with an empty result. So are
// an absolute path, an empty one, and "..", which names the root itself.
TEST(DataPathTest, ResolvesAgainstTheDataFolderAndRefusesToLeaveIt) {
    const core::stringw root(L"/opt/game/bin"), assets(L"/opt/game/bin/assets");
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"../assets_en/strings/Dictionary.xml", L"/opt/game/bin/assets_en/strings/Dictionary.xml"},
        {L"../assets_ru/strings/Dictionary.xml", L"/opt/game/bin/assets_ru/strings/Dictionary.xml"},
        {L"strings/Dictionary.xml", L"/opt/game/bin/assets/strings/Dictionary.xml"},
        {L"../../etc/passwd", L""},
        {L"../assets/../../secret.xml", L""},
        {L"/etc/passwd", L""},
        {L"..", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveDataPath(root, assets, core::stringw(c.path)), core::stringw(c.expected))
            << core::stringc(c.path).c_str();
}

} // namespace
} // namespace qen
