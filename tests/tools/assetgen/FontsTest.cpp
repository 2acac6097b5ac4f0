/*
 * A small fonts.xml goes through the fonts command, and the written files are read back with the
 * generator's own XML and PNG readers to check the glyph measures against the page image. A second
 * test gives the command one bad font at a time and expects it to fail. Each test works in its own
 * temporary folder, named with the process id, and removes it at the end.
 */
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/FontFaces.h"
#include "tools/assetgen/ImageFiles.h"
#include "tools/assetgen/XmlDom.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;

// The fonts written from a small fonts.xml: the reader takes the line height
// from the tallest glyph, so every glyph must span exactly one line, and each
// glyph's rectangle must lie on its page.
TEST(AssetgenFonts, EveryGlyphSpansOneLineAndLiesOnItsPage) {
    SGenContext context;
    const std::string root = (fs::temp_directory_path() / ("qen-assetgen-fonts-" + std::to_string(getpid()))).string();
    context.ContentDir = root + "/content";
    context.OutDir = root + "/out";
    // Neither Chars list contains a space, yet the space is looked for below: the command has to
    // add that glyph itself. The second font adds an outline, which must not upset the line
    // height.
    ASSERT_TRUE(
        writeFile(context.content("fonts.xml"),
                  "<Fonts><Font Name=\"Plain\" Face=\"Sans\" Size=\"18\" Page=\"256x256\" Chars=\"Ag\xC3\xA9\"/>"
                  "<Font Name=\"Outlined\" Face=\"SansBold\" Size=\"22\" Outline=\"2\" Page=\"256x256\" "
                  "Chars=\"0123456789\"/></Fonts>"));
    ASSERT_TRUE(runFonts(context));
    for (const char* name : {"Plain", "Outlined"}) {
        SCOPED_TRACE(name);
        std::string text, error, page;
        ASSERT_TRUE(readFile(context.assets(std::string("fonts/") + name + ".qfnt"), text));
        SXmlDocument document;
        ASSERT_TRUE(parseXml(text, document, error)) << error;
        EXPECT_TRUE(document.HadBom);
        ASSERT_TRUE(readFile(context.assets(std::string("fonts/") + name + "_0.png"), page));
        SImage image;
        ASSERT_TRUE(decodePng(page, image));
        int lineHeight = -1;
        bool space = false;
        for (const SXmlElement& glyph : document.Root.Children) {
            if (glyph.Name != "c")
                continue;
            std::vector<double> rect, before, after;
            ASSERT_TRUE(parseNumbers(glyph.attributeOr("r", ""), rect) && rect.size() == 4);
            ASSERT_TRUE(parseNumbers(glyph.attributeOr("b", ""), before) && before.size() == 2);
            ASSERT_TRUE(parseNumbers(glyph.attributeOr("a", ""), after) && after.size() == 2);
            // The height is the gap above, the rectangle from top to bottom, and the gap below. A
            // glyph with 4 above, a rectangle from 10 to 22 and 2 below gives 4 + 12 + 2 = 18.
            const int height = static_cast<int>(before[1] + (rect[3] - rect[1]) + after[1]);
            // The first glyph sets the height that the others must match. The value stays -1 if
            // the file has no glyph, and the check after the loop then fails.
            if (lineHeight < 0)
                lineHeight = height;
            EXPECT_EQ(height, lineHeight) << glyph.attributeOr("c", "");
            EXPECT_GE(before[1], 0) << glyph.attributeOr("c", "");
            EXPECT_LE(rect[2], image.Width);
            EXPECT_LE(rect[3], image.Height);
            space = space || glyph.attributeOr("c", "") == " ";
        }
        EXPECT_GT(lineHeight, 0);
        EXPECT_TRUE(space) << "the space is the default glyph";
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

TEST(AssetgenFonts, RefusesFontsItCannotMake) {
    SGenContext context;
    const std::string root = (fs::temp_directory_path() / ("qen-assetgen-fonts2-" + std::to_string(getpid()))).string();
    context.ContentDir = root;
    context.OutDir = root + "/out";
    // The first font lacks a Name. The others have one and fail on their numbers: a huge page, a
    // page width of 300, a size of 5000 on a 256 page, and a 16 pixel page for a size of 18.
    const char* broken[] = {
        "<Font Face=\"Sans\" Size=\"18\"/>",
        "<Font Name=\"A\" Size=\"18\" Page=\"100000x100000\"/>",
        "<Font Name=\"A\" Size=\"18\" Page=\"300x256\"/>",
        "<Font Name=\"A\" Size=\"5000\" Page=\"256x256\"/>",
        "<Font Name=\"A\" Size=\"18\" Page=\"16x16\"/>",
    };
    for (const char* font : broken) {
        ASSERT_TRUE(writeFile(context.content("fonts.xml"), std::string("<Fonts>") + font + "</Fonts>"));
        EXPECT_FALSE(runFonts(context)) << font;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
} // namespace assetgen
} // namespace qen
