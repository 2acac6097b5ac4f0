/*
 * Tests how generated files refer to one another and how macros in scene texts are expanded. A
 * table of paths goes through relativePath. The fixture writes two fragments to a scratch folder,
 * and its tests run expandMacros on texts that include them, checking either the expanded text or
 * that a refusal comes with an error message.
 */
#include "tools/assetgen/SceneMacros.h"
#include "tools/assetgen/AgCommon.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

TEST(AssetgenSceneMacros, PathsAreRelativeToTheOutputsFolder) {
    struct Case {
        const char* from;
        const char* target;
        const char* expected;
    };
    // The steps up match the depth of the source file: levels/level1/Level.qscn lies two folders
    // deep, hence ../../. A shared folder drops out, as scenes/ does for IntroScene.
    const Case cases[] = {
        {"scenes/MainMenuScene.qscn", "atlases/Common/btn.png", "../atlases/Common/btn.png"},
        {"levels/level1/Level.qscn", "atlases/Common/btn.png", "../../atlases/Common/btn.png"},
        {"scenes/IntroScene.qscn", "scenes/Loading/BarBg.png", "Loading/BarBg.png"},
        {"TopLevel.qscn", "fonts/Text.qfnt", "fonts/Text.qfnt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativePath(c.from, c.target), c.expected) << c.from << " -> " << c.target;
}

class AssetgenIncludes : public ::testing::Test {
protected:
    void SetUp() override {
        Folder =
            (std::filesystem::temp_directory_path() / ("qen-assetgen-macros-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(Folder);
        writeFile(Folder + "/label.xml", "<!-- doc -->\n<Label Font=\"@font(${font})\" Text=\"${text}\"/>");
        // Includes itself, so that the expander has to give up with an error instead of recursing
        // without end.
        writeFile(Folder + "/loop.xml", "@include(loop)");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    std::string Folder;
};

TEST_F(AssetgenIncludes, ExpandsFragmentsWithTheirVariables) {
    std::string out, error;
    ASSERT_TRUE(
        expandMacros("<A>@include(label, font=Button, text=%OkBtn%) a@b</A>", "scenes/X.qscn", Folder, out, error))
        << error;
    // The fragment's comment is gone, its font macro saw the variable already filled in, and the
    // lone @ in a@b stayed plain text.
    EXPECT_EQ(out, "<A><Label Font=\"../fonts/Button.qfnt\" Text=\"%OkBtn%\"/> a@b</A>");
}

TEST_F(AssetgenIncludes, ReportsWhatCannotBeExpanded) {
    const char* broken[] = {"@include(missing)",
                            "@include(label, font=Text)",
                            "@include(label, font)",
                            "@include(loop)",
                            "@frame()",
                            "@font(Text"};
    for (const char* text : broken) {
        std::string out, error;
        EXPECT_FALSE(expandMacros(text, "scenes/X.qscn", Folder, out, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
} // namespace assetgen
} // namespace qen
