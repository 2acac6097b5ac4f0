/*
 * Tests the picture half of the asset generator: the arithmetic evaluator, the library that turns
 * XML text into rendered frames, and the packer that places images on atlas pages. The library
 * tests load a text, render everything, then read single pixels on either side of an expected
 * edge. The packer tests build their images directly and do not depend on the library.
 */
#include "tools/assetgen/ArtExpression.h"
#include "tools/assetgen/ArtLibrary.h"
#include "tools/assetgen/AtlasPacker.h"

#include <gtest/gtest.h>

namespace qen {
namespace assetgen {
namespace {

// Right and bottom are exclusive, so 5, 6, 35, 20 gives an opaque block of 30 x 14 pixels. Only
// the alpha byte is written.
SImage filledImage(int width, int height, int left, int top, int right, int bottom) {
    SImage image(width, height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            image.at(x, y)[3] = 255;
    return image;
}

TEST(AssetgenAtlasPacker, TrimsKeepsMarginsAndNeverOverlaps) {
    std::vector<SPackInput> inputs;
    // Frames a and b hold the same picture, with clear margins of 5 left and right, 6 above and 10
    // below; only the last field differs.
    inputs.push_back({"a", filledImage(40, 30, 5, 6, 35, 20), true});
    inputs.push_back({"b", filledImage(40, 30, 5, 6, 35, 20), false});
    // Two of these and the gap of 2 take 62 of 64 pixels, so a page holds at most four and the
    // twelve need at least three pages.
    for (int i = 0; i < 12; ++i)
        inputs.push_back({"c" + std::to_string(i), filledImage(30, 30, 0, 0, 30, 30), true});
    SPackResult result;
    std::string error;
    ASSERT_TRUE(packFrames(inputs, 64, 64, 2, result, error)) << error;
    EXPECT_GT(result.Pages.size(), 1u) << "fourteen frames cannot share one 64 x 64 page";
    for (const SPackedFrame& frame : result.Frames) {
        // The margins and the packed rectangle must add up to the source size, trimmed or not: for
        // a, 5 + 30 + 5 = 40 across and 6 + 14 + 10 = 30 down.
        const int width = frame.BeforeX + (frame.Right - frame.Left) + frame.AfterX;
        const int height = frame.BeforeY + (frame.Bottom - frame.Top) + frame.AfterY;
        EXPECT_EQ(width, frame.Name == "a" || frame.Name == "b" ? 40 : 30) << frame.Name;
        EXPECT_EQ(height, 30) << frame.Name;
        if (frame.Name == "a") {
            EXPECT_EQ(frame.Right - frame.Left, 30);
            EXPECT_EQ(frame.BeforeY, 6);
            EXPECT_EQ(frame.AfterY, 10);
        }
        for (const SPackedFrame& other : result.Frames) {
            if (&other == &frame || other.Page != frame.Page)
                continue;
            // A gap along one axis is enough. With exclusive right edges, a frame ending at 30
            // needs its neighbour to start at 32 or later.
            const bool apart = frame.Right + 2 <= other.Left || other.Right + 2 <= frame.Left ||
                               frame.Bottom + 2 <= other.Top || other.Bottom + 2 <= frame.Top;
            EXPECT_TRUE(apart) << frame.Name << " touches " << other.Name;
        }
    }
}

TEST(AssetgenAtlasPacker, RefusesAFrameLargerThanAPage) {
    // Only the width is too large, 80 against 64; the height of 10 would fit.
    std::vector<SPackInput> inputs{{"huge", filledImage(80, 10, 0, 0, 80, 10), true}};
    SPackResult result;
    std::string error;
    EXPECT_FALSE(packFrames(inputs, 64, 64, 2, result, error));
    EXPECT_NE(error.find("huge"), std::string::npos);
}

TEST(AssetgenArt, RendersShapesTemplatesAndUses) {
    CArtLibrary art;
    ASSERT_TRUE(art.loadText(R"(<Art>
  <Palette><Colour Name="ink" Value="2E2A33"/></Palette>
  <Template Name="box"><Rect X="0" Y="0" W="${w}" H="4" Fill="ink"/></Template>
  <Frame Name="half" Size="8x4" Template="box" w="4"/>
  <Frame Name="twice" Size="16x8"><Use Frame="half" Scale="2"/></Frame>
  <Frame Name="dot" Size="9x9"><Ellipse CX="4.5" CY="4.5" RX="3" RY="3" Fill="FF0000"/></Frame>
</Art>)",
                             "test"));
    ASSERT_TRUE(art.renderAll());
    // The template's ${w} takes the frame's own w of 4, so column 3 is the last inked one and
    // column 4 the first clear one.
    const SImage half = art.frame("half")->toImage();
    EXPECT_EQ(half.at(3, 2)[3], 255);
    EXPECT_EQ(half.at(3, 2)[0], 0x2E);
    EXPECT_EQ(half.at(4, 2)[3], 0);
    // Scale 2 makes the 4 x 4 box 8 x 8, so x = 6 is inside and x = 9 outside.
    const SImage twice = art.frame("twice")->toImage();
    EXPECT_EQ(twice.at(6, 6)[3], 255);
    EXPECT_EQ(twice.at(9, 6)[3], 0);
    const SImage dot = art.frame("dot")->toImage();
    EXPECT_EQ(dot.at(4, 4)[3], 255);
    EXPECT_EQ(dot.at(0, 0)[3], 0);
    // A pixel the edge crosses is partly covered, in the fill's own colour.
    const uint8_t* edge = dot.at(1, 4);
    // The ellipse begins at 4.5 - 3 = 1.5 and covers about half of this pixel, an alpha near 128.
    // The wide bounds allow for differences in how coverage is worked out.
    EXPECT_GT(edge[3], 40);
    EXPECT_LT(edge[3], 215);
    EXPECT_EQ(edge[0], 255);
}

TEST(AssetgenArtExpression, Evaluates) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Angles are in degrees: sin(90) is 1, which gives 32 + 6 = 38. The value of a refused case is
    // a filler and is not compared.
    const Case cases[] = {
        {"1 + 2 * 3", true, 7},
        {"(1 + 2) * 3", true, 9},
        {"-4 / 2", true, -2},
        {"32 + 6 * sin(90)", true, 38},
        {"max(2, min(5, 3))", true, 3},
        {"abs(-1.5)", true, 1.5},
        {"1 +", false, 0},
        {"2 / 0", false, 0},
        {"tan(45)", false, 0},
        {"(1", false, 0},
        {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(evaluateExpression(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(value, c.value, 1e-9) << c.text;
        }
    }
}

TEST(AssetgenArt, SequencesNumberTheirFramesAndStepThroughTheCycle) {
    CArtLibrary art;
    // A dot that moves right by 4 px a frame: x = 2 + 16 * t.
    ASSERT_TRUE(art.loadText(R"(<Art>
  <Sequence Name="walk_" Count="4" Size="24x4">
    <Rect X="=2 + 16 * ${t}" Y="0" W="4" H="4" Fill="FF0000"/>
  </Sequence>
</Art>)",
                             "test"));
    ASSERT_TRUE(art.renderAll());
    EXPECT_EQ(art.names(), (std::vector<std::string>{"walk_0001", "walk_0002", "walk_0003", "walk_0004"}));
    // Here t is the index divided by the count: 0, 0.25, 0.5, 0.75. It stops short of 1, while the
    // names count from 1.
    for (int i = 0; i < 4; ++i) {
        const SImage frame = art.frame("walk_000" + std::to_string(i + 1))->toImage();
        // The square covers 2 + 4i up to, but not including, 6 + 4i. For the last frame that is 14
        // to 17, probed at 15 and 19.
        EXPECT_EQ(frame.at(2 + 4 * i + 1, 1)[3], 255) << "frame " << i + 1;
        EXPECT_EQ(frame.at(2 + 4 * i + 5, 1)[3], 0) << "frame " << i + 1;
    }
}

TEST(AssetgenArt, ReportsBrokenFrames) {
    const char* broken[] = {
        "<Art><Frame Name=\"a\" Size=\"0x4\"/></Art>",
        "<Art><Frame Name=\"a\" Size=\"4x4\"><Blob/></Frame></Art>",
        "<Art><Frame Name=\"a\" Size=\"4x4\"><Rect W=\"2\" H=\"2\" Fill=\"nocolour\"/></Frame></Art>",
        "<Art><Frame Name=\"a\" Size=\"4x4\"><Use Frame=\"a\"/></Frame></Art>",
        "<Art><Frame Name=\"a\" Size=\"4x4\"><Rect W=\"=2 +\" H=\"2\" Fill=\"FF0000\"/></Frame></Art>",
        "<Art><Sequence Name=\"a\" Count=\"0\" Size=\"4x4\"/></Art>",
        "<Art><Frame Name=\"a\" Size=\"4x4\" Template=\"missing\"/></Art>",
    };
    for (const char* text : broken) {
        CArtLibrary art;
        // Either step may refuse the text, and rendering is tried only if loading succeeded. Each
        // text gets a new library, so no earlier failure carries over.
        EXPECT_FALSE(art.loadText(text, "test") && art.renderAll()) << text;
    }
}

} // namespace
} // namespace assetgen
} // namespace qen
