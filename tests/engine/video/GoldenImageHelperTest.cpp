// The golden image comparison every image test uses: its tolerance, the
// missing file, and the images a mismatch leaves behind.

#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace qen {
namespace {

// The changed pixels fill the 10 by 10 image row by row from the top left, so changedPixels must
// not exceed 100. With 13, the whole first row and three pixels of the second get changedLevel.
// One pixel is a hundredth of the image, which makes the shares in the tests easy to read.
core::refptr<CSoftwareImage> grey(u32 level, u32 changedPixels = 0, u32 changedLevel = 0) {
    core::refptr<CSoftwareImage> image(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {10, 10}));
    image->fill(core::color(255, level, level, level));
    for (u32 i = 0; i < changedPixels; ++i)
        image->setPixel(i % 10, i / 10, core::color(255, changedLevel, changedLevel, changedLevel));
    return image;
}

class GoldenImageHelperTest : public ::testing::Test {
protected:
    // The variable may be set in the environment the tests start from, or be left set by an ASSERT
    // that returned early. Unless it is cleared here, a comparison could write the golden instead
    // of checking against it.
    void SetUp() override {
        unsetenv("QEN_UPDATE_GOLDEN");
        removeFiles();
    }
    void TearDown() override { removeFiles(); }

    void removeFiles() const {
        std::filesystem::remove(golden);
        std::filesystem::remove(test::goldenOutputPath(golden.c_str(), "actual"));
        std::filesystem::remove(test::goldenOutputPath(golden.c_str(), "diff"));
    }

    // A file of each test's own: CTest runs the tests of this fixture side by
    // side, each in a process of its own.
    const std::string golden =
        (std::filesystem::temp_directory_path() /
         ("qen-golden-helper-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
          std::to_string(getpid()) + ".png"))
            .string();
};

TEST_F(GoldenImageHelperTest, AMissingGoldenFailsAndIsWrittenOnlyOnRequest) {
    EXPECT_FALSE(test::matchesGoldenImage(*grey(100), golden.c_str()));
    EXPECT_FALSE(std::filesystem::exists(golden));
    setenv("QEN_UPDATE_GOLDEN", "1", 1);
    EXPECT_TRUE(test::matchesGoldenImage(*grey(100), golden.c_str()));
    // Cleared again so that the last call compares with the file just written.
    unsetenv("QEN_UPDATE_GOLDEN");
    EXPECT_TRUE(std::filesystem::exists(golden));
    EXPECT_TRUE(test::matchesGoldenImage(*grey(100), golden.c_str()));
}

TEST_F(GoldenImageHelperTest, ToleratesWhatTheTestAllows) {
    setenv("QEN_UPDATE_GOLDEN", "1", 1);
    ASSERT_TRUE(test::matchesGoldenImage(*grey(100), golden.c_str()));
    unsetenv("QEN_UPDATE_GOLDEN");
    const struct {
        u32 changed, level, channel;
        double share;
        bool matches;
    } cases[] = {
        {0, 0, 0, 0.0, true},
        {1, 101, 0, 0.0, false},
        {1, 101, 1, 0.0, true},
        {5, 160, 2, 0.05, true},
        {6, 160, 2, 0.05, false},
        {100, 98, 2, 0.0, true},
    };
    // The share is an inclusive limit: 5 of 100 pixels off by 60 pass at 0.05, and 6 do not.
    // Pixels within the channel tolerance don't count towards it, so all 100 may be off by 2 with
    // a share of 0.
    for (const auto& c : cases) {
        const bool matched = test::matchesGoldenImage(
            *grey(100, c.changed, c.level), golden.c_str(), test::SGoldenTolerance{c.channel, c.share});
        EXPECT_EQ(matched, c.matches) << c.changed << " " << c.level;
    }
}

TEST_F(GoldenImageHelperTest, AMismatchLeavesTheFrameAndTheDifferences) {
    setenv("QEN_UPDATE_GOLDEN", "1", 1);
    ASSERT_TRUE(test::matchesGoldenImage(*grey(100), golden.c_str()));
    unsetenv("QEN_UPDATE_GOLDEN");
    // Three pixels drop from 100 to 0, which the default tolerance rejects.
    EXPECT_FALSE(test::matchesGoldenImage(*grey(100, 3, 0), golden.c_str()));
    EXPECT_TRUE(std::filesystem::exists(test::goldenOutputPath(golden.c_str(), "actual")));
    EXPECT_TRUE(std::filesystem::exists(test::goldenOutputPath(golden.c_str(), "diff")));
}

} // namespace
} // namespace qen
