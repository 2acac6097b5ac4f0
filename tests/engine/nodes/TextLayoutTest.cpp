/*
 * Checks how a TextNode turns a string into lines, glyph quads, line widths and a draw list,
 * without a driver. The tests build nodes with textOf, read the results through the node's getters
 * and compare them with expected values, often from a table. Letters of the row font are 10 wide
 * and 20 high, so a width can be counted in characters and positions fall on multiples of 10 and
 * 20. The marks and the character wrap come from the dictionary, so nodes must be built after an
 * entry is set, and TearDown restores what a test changed.
 */
#include "content/CDictionary.h"
#include "device/DeviceServices.h"
#include "nodes/TextNode.h"

#include "engine/nodes/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

// Copies the lines into standard strings so that a whole vector can be compared at once; each line
// is read up to its first null character.
std::vector<std::wstring> linesOf(const TextNode& text) {
    std::vector<std::wstring> lines;
    for (const stringw& line : text.getLines())
        lines.emplace_back(line.c_str());
    return lines;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Text nodes in the row font, with the dictionary's line breaking entries
// put back after each test.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registerDeviceServices());
        dictionary = getDictionary();
        ASSERT_NE(dictionary, nullptr);
    }
    void TearDown() override {
        // Left in place, a mark list of "/" would keep "well-known" from breaking after its hyphen
        // in a later test.
        dictionary->set("PunctuationMarks", L"%PunctuationMarks%");
        dictionary->set("IsCharWrapOn", L"false");
    }

    // The bounds go in before the text, because setting them later does not break the lines again.
    refptr<TextNode> textOf(const wchar_t* text, f32 width, bool wrap = true, s32 align = TextNode::EHA_LEFT) {
        refptr<TextNode> node(new TextNode());
        node->setBounds(core::vector3df(width, 100.f, 0.f));
        node->setTextHAlign(align);
        node->setWordWrap(wrap);
        node->setFont(font.get());
        node->setText(text);
        return node;
    }

    // The left edge of each glyph quad, without the half texel it grows by.
    static std::vector<f32> glyphLefts(const TextNode& text) {
        std::vector<f32> lefts;
        for (const SQuadBatchEntry& quad : text.getGlyphQuads())
            lefts.push_back(quad.vertices[0].x + 0.5f);
        return lefts;
    }

    CDictionary* dictionary = nullptr;
    // Members are built in the order they are declared, and the page needs the image as the font
    // needs the page.
    refptr<ImageTextureResource> image = test::makeImageTexture(512, 32);
    refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"page.png", image.get());
    refptr<test::CTestFont> font = test::makeRowFont(page.get());
};

// At 10 per character "two words" needs 90, so a width of 50 breaks it. The space at a wrap
// disappears, while a mark stays on its line: "well-" takes 50 of the 60 and "known" follows.
TEST_F(TextLayoutTest, LinesBreakAtLineBreaksSpacesMarksAndEveryCharacterWhenAsked) {
    struct Case {
        const wchar_t* text;
        f32 width;
        bool wrap;
        // Handed on as a number: with 1 the spaces at a line's ends stay, with 2 and 4 they are
        // trimmed.
        s32 align;
        std::vector<std::wstring> lines;
        // One flag per line, 1 where a line break in the text ended it and 0 where it wrapped or
        // is the last. A carriage return with its line feed counts once, two carriage returns
        // count twice.
        std::vector<u8> explicitBreaks;
    };
    const Case cases[] = {
        {L"two words", 50, true, 1, {L"two", L"words"}, {0, 0}},
        {L"ab cd", 50, true, 1, {L"ab cd"}, {0}}, // exactly as wide as the bounds
        {L"well-known", 60, true, 1, {L"well-", L"known"}, {0, 0}},
        {L"one,two", 55, true, 1, {L"one,", L"two"}, {0, 0}},
        {L"ab/cd", 35, true, 1, {L"ab/cd"}, {0}},
        // A word without a break position runs past the bounds.
        {L"unbreakable", 30, true, 1, {L"unbreakable"}, {0}},
        {L"two words", 50, false, 1, {L"two words"}, {0}},
        {L"ab\r\ncd", 500, true, 1, {L"ab", L"cd"}, {1, 0}},
        {L"ab\rcd", 500, true, 1, {L"ab", L"cd"}, {1, 0}},
        {L"ab\ncd", 500, false, 1, {L"ab", L"cd"}, {1, 0}},
        {L"ab\r\rcd", 500, true, 1, {L"ab", L"", L"cd"}, {1, 1, 0}},
        {L"ab\n\ncd\n", 500, true, 1, {L"ab", L"", L"cd", L""}, {1, 1, 1, 0}},
        // One space after a break is dropped, a second one stays.
        {L"ab\n cd", 500, true, 1, {L"ab", L"cd"}, {1, 0}},
        {L"ab\n  cd", 500, true, 1, {L"ab", L" cd"}, {1, 0}},
        // A wrap after two spaces leaves the first at the end of the line,
        // unless centring or justifying trims it.
        {L"ab  cd", 45, true, 1, {L"ab ", L"cd"}, {0, 0}},
        {L"ab  cd", 45, true, 2, {L"ab", L"cd"}, {0, 0}},
        {L"ab  cd", 45, true, 4, {L"ab", L"cd"}, {0, 0}},
        {L"  ab  ", 500, true, 2, {L"ab"}, {0}},
        {L"", 500, true, 1, {L""}, {0}},
    };
    for (const Case& c : cases) {
        refptr<TextNode> text = textOf(c.text, c.width, c.wrap, c.align);
        EXPECT_EQ(linesOf(*text), c.lines) << narrow(c.text);
        std::vector<u8> breaks(text->getExplicitBreaks().begin(), text->getExplicitBreaks().end());
        EXPECT_EQ(breaks, c.explicitBreaks) << narrow(c.text);
    }
}

TEST_F(TextLayoutTest, TheDictionaryNamesThePunctuationMarksAndSwitchesCharacterWrap) {
    EXPECT_EQ(linesOf(*textOf(L"ab/cd", 35)), std::vector<std::wstring>({L"ab/cd"}));
    // The entry replaces the marks instead of adding to them: "ab/" now fits 30 into 35 and ends a
    // line, while the hyphen no longer breaks.
    dictionary->set("PunctuationMarks", L"/");
    EXPECT_EQ(linesOf(*textOf(L"ab/cd", 35)), std::vector<std::wstring>({L"ab/", L"cd"}));
    EXPECT_EQ(linesOf(*textOf(L"ab-cd", 35)), std::vector<std::wstring>({L"ab-cd"}));
    // Marks beyond ASCII break as well.
    dictionary->set("PunctuationMarks", L"/\u3001");
    EXPECT_EQ(linesOf(*textOf(L"ab\u3001cd", 35)), std::vector<std::wstring>({L"ab\u3001", L"cd"}));

    // Two characters take 20 of the 25 and a third would need 30, so six letters give three lines.
    dictionary->set("IsCharWrapOn", L"true");
    EXPECT_EQ(linesOf(*textOf(L"abcdef", 25)), std::vector<std::wstring>({L"ab", L"cd", L"ef"}));
    // Spaces still break as spaces.
    EXPECT_EQ(linesOf(*textOf(L"ab cd", 25)), std::vector<std::wstring>({L"ab", L"cd"}));
    // The value "yes" does not switch it on, so the six letters stay together although they are 60
    // wide.
    dictionary->set("IsCharWrapOn", L"yes");
    EXPECT_EQ(linesOf(*textOf(L"abcdef", 25)), std::vector<std::wstring>({L"abcdef"}));
}

TEST_F(TextLayoutTest, GlyphQuadsFollowTheAdvancesWithHalfATexelAround) {
    refptr<TextNode> text = textOf(L"ba", 500, false);
    ASSERT_EQ(text->getGlyphQuads().size(), 2u);
    const SQuadBatchEntry& b = text->getGlyphQuads()[0];
    // 'b' is the second glyph of the row: pixels 10 to 20 of the page.
    const f32 positions[4][4] = {
        {-0.5f, -0.5f, 9.5f / 512, -0.5f / 32},
        {10.5f, -0.5f, 20.5f / 512, -0.5f / 32},
        {10.5f, 20.5f, 20.5f / 512, 20.5f / 32},
        {-0.5f, 20.5f, 9.5f / 512, 20.5f / 32},
    };
    // Corners run clockwise from the top left. The half texel is added to position and texture
    // coordinate alike: the right edge lies at 10 + 0.5 on screen and at (20 + 0.5) / 512 in the
    // page, which keeps one texel to one pixel.
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(b.vertices[i].x, positions[i][0]) << i;
        EXPECT_FLOAT_EQ(b.vertices[i].y, positions[i][1]) << i;
        EXPECT_FLOAT_EQ(b.vertices[i].u, positions[i][2]) << i;
        EXPECT_FLOAT_EQ(b.vertices[i].v, positions[i][3]) << i;
        EXPECT_EQ(b.vertices[i].z, 1.f);
    }
    EXPECT_EQ(glyphLefts(*text), std::vector<f32>({0.f, 10.f}));
    // Widths count advances only, 2 x 10, without the half texel around the quads.
    EXPECT_EQ(text->getLineWidths()[0], 20.f);
    EXPECT_EQ(text->getWidestLine(), 20.f);
    EXPECT_EQ(b.material->textureLayers[0].texture, image->getTexture());
    // The coordinates reach half a texel beyond the page, to v = -0.5 / 32. Clamping to the border
    // keeps the opposite edge of the page from showing there, as repeating would.
    EXPECT_EQ(b.material->textureLayers[0].wrapMode, ETW_CLAMP_TO_BORDER);
    EXPECT_EQ(b.material->materialType, EMT_SPRITE_COLOR_MODULATE);

    // Kerning of the node and of the font, and a pair, move the pen.
    font->addKerning(L'b', L'a', -3);
    // The pen for 'a' comes to 10 + 2 - 3 = 9.
    text->setKerning(core::vector2df(2.f, 0.f));
    EXPECT_EQ(glyphLefts(*text), std::vector<f32>({0.f, 9.f}));
}

// The two baselines add up to 3 + 2 = 5 and are not doubled, and neither is the half texel. The
// bottom edge is therefore 2 x 20 + 0.5 + 5, and the second glyph starts at 2 x 10 - 0.5.
TEST_F(TextLayoutTest, AFontScaleOfTwoScalesTheGlyphsButNotTheBaselines) {
    font->setGlobalBaseline(3.f);
    refptr<TextNode> text = textOf(L"ab", 500, false);
    text->setBaseline(2.f);
    text->setFontScale(2.f);
    const core::array<SQuadBatchEntry>& quads = text->getGlyphQuads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].vertices[0].y, -0.5f + 5.f);
    EXPECT_FLOAT_EQ(quads[0].vertices[2].y, 40.5f + 5.f);
    EXPECT_FLOAT_EQ(quads[0].vertices[2].x, 20.5f);
    EXPECT_FLOAT_EQ(quads[1].vertices[0].x, 19.5f);
    f32 step = 0.f;
    EXPECT_EQ(text->getTextHeight(&step), 40.f);
    EXPECT_EQ(step, 40.f);
}

// Centring halves the free width and rounds to a whole pixel: (101 - 20) / 2 = 40.5 becomes 41. An
// unknown alignment such as 9 behaves like left.
TEST_F(TextLayoutTest, LinesAlignInTheBoundsAndJustifyOnlyWhereTheyWrapped) {
    struct Case {
        const wchar_t* text;
        f32 width;
        s32 align;
        std::vector<f32> lefts;
    };
    // A space has a quad of its own and is listed too. In "aa bb" it keeps its left edge at 20,
    // and the free width goes in after it, moving the first 'b' from 30 to 50.
    const Case cases[] = {
        {L"ab", 100, TextNode::EHA_LEFT, {0, 10}},
        {L"ab", 100, TextNode::EHA_CENTER, {40, 50}},
        {L"ab", 101, TextNode::EHA_CENTER, {41, 51}},
        {L"ab", 100, TextNode::EHA_RIGHT, {80, 90}},
        {L"ab", 100, 9, {0, 10}},
        // The first line takes the 20 free pixels at its one space; the
        // last line stays as it is.
        {L"aa bb cc dd", 70, TextNode::EHA_JUSTIFY, {0, 10, 20, 50, 60, 0, 10, 20, 30, 40}},
        // Two spaces share 20 pixels.
        {L"a b c dd", 70, TextNode::EHA_JUSTIFY, {0, 10, 30, 40, 60, 0, 10}},
        // A line ending in a line break is not justified.
        {L"aa bb\ncc", 100, TextNode::EHA_JUSTIFY, {0, 10, 20, 30, 40, 0, 10}},
    };
    for (const Case& c : cases) {
        refptr<TextNode> text = textOf(c.text, c.width, true, c.align);
        EXPECT_EQ(glyphLefts(*text), c.lefts) << narrow(c.text) << " align " << c.align;
    }
}

// Three lines of 20 in a height of 100 leave 40 free, so the block starts at 0, 20 or 40. A
// vertical kerning of 5 counts between lines but not after the last: 3 x 20 + 2 x 5 = 70, which
// puts the bottom aligned block at 30.
TEST_F(TextLayoutTest, LinesStackByTheLineStepAndAlignVertically) {
    struct Case {
        s32 align;
        f32 kerningY;
        std::vector<f32> tops;
    };
    const Case cases[] = {
        {TextNode::EVA_TOP, 0, {0, 20, 40}},
        {TextNode::EVA_CENTER, 0, {20, 40, 60}},
        {TextNode::EVA_BOTTOM, 0, {40, 60, 80}},
        {TextNode::EVA_BOTTOM, 5, {30, 55, 80}},
        {7, 5, {0, 25, 50}},
    };
    for (const Case& c : cases) {
        refptr<TextNode> text = textOf(L"a\nb\nc", 100, false);
        text->setKerning(core::vector2df(0.f, c.kerningY));
        text->setTextVAlign(c.align);
        std::vector<f32> tops;
        for (u32 i = 0; i < 3; ++i)
            tops.push_back(text->getLineTop(i));
        EXPECT_EQ(tops, c.tops) << "align " << c.align;
        EXPECT_EQ(text->getLineTop(7), c.tops[0]) << "past the last line: the top of the block";
        ASSERT_EQ(text->getGlyphQuads().size(), 3u);
        EXPECT_FLOAT_EQ(text->getGlyphQuads()[2].vertices[0].y, c.tops[2] - 0.5f);
    }
}

// The letters alternate between two pages, so the text order a, x, b, y differs from the draw
// order a, b, x, y. Each page has one material, which is why materials are compared by address.
TEST_F(TextLayoutTest, QuadsAreDrawnPageByPageInTextOrder) {
    refptr<ImageTextureResource> otherImage = test::makeImageTexture(64, 64);
    refptr<AtlasTextureResource> otherPage = test::makeFrame(nullptr, L"page1.png", otherImage.get());
    refptr<test::CTestFont> twoPages(new test::CTestFont());
    twoPages->addPage(page.get());
    twoPages->addPage(otherPage.get());
    // Index 2 is taken but holds no page, while the 9 given to 'z' below was never added; both
    // have to be skipped.
    twoPages->addPage(nullptr);
    twoPages->addRow(L"ab", 10.f, 20.f, 0.f, 0);
    twoPages->addRow(L"xy", 10.f, 20.f, 0.f, 1);
    twoPages->addRow(L"q", 10.f, 20.f, 0.f, 2);
    twoPages->addRow(L"z", 10.f, 20.f, 0.f, 9);
    twoPages->finishGlyphs();
    refptr<TextNode> text = textOf(L"axbyqz", 500, false);
    text->setFont(twoPages.get());
    // Glyphs on a missing page or on none are skipped, and the pen stays.
    ASSERT_EQ(text->getGlyphQuads().size(), 4u);
    EXPECT_EQ(glyphLefts(*text), std::vector<f32>({0, 10, 20, 30}));
    const core::array<const SQuadBatchEntry*>& drawn = text->getDrawList();
    ASSERT_EQ(drawn.size(), 4u);
    const SVideoMaterial* first = drawn[0]->material;
    EXPECT_EQ(drawn[1]->material, first);
    EXPECT_NE(drawn[2]->material, first);
    EXPECT_EQ(drawn[2]->material, drawn[3]->material);
    EXPECT_LT(drawn[0]->vertices[0].x, drawn[1]->vertices[0].x) << "each page's quads in text order";
    EXPECT_LT(drawn[2]->vertices[0].x, drawn[3]->vertices[0].x);
}

TEST_F(TextLayoutTest, WithoutAFontLinesBreakButNothingIsLaidOut) {
    refptr<TextNode> text = textOf(L"two words\nmore", 50);
    text->setFont(nullptr);
    // With the font, "two words" would wrap at 50. Without one there are no widths to measure, so
    // only the line break splits the text.
    EXPECT_EQ(linesOf(*text), std::vector<std::wstring>({L"two words", L"more"}));
    EXPECT_TRUE(text->getGlyphQuads().empty());
    EXPECT_TRUE(text->getLineWidths().empty());
    EXPECT_EQ(text->getTextHeight(), 0.f);
    // The starting value 7 shows that a hit test without a layout returns -1 and leaves the line
    // untouched.
    s32 line = 7, column = 7;
    EXPECT_EQ(text->hitTestCharacter(core::vector2df(5.f, 5.f), line, column), -1);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(text->getCharRect(0), core::rectf(0.f, 0.f, 0.f, 0.f));
}

TEST_F(TextLayoutTest, OverlongAndOddTextsStayWithinTheirLines) {
    // Characters beyond the font, control characters, a long unbroken run.
    std::wstring odd(5000, L'x');
    odd += L"\x7f\x1\xFFFF\x10FFFF \t\r\r\n\n";
    for (const std::wstring& body : {odd, std::wstring(3000, L' '), std::wstring(3000, L'\n')}) {
        refptr<TextNode> text = textOf(body.c_str(), 40, true, TextNode::EHA_JUSTIFY);
        // Breaking may drop spaces and line breaks but never adds characters, and a character
        // gives at most one quad, so both totals are bounded by the length of the text.
        u32 characters = 0;
        for (const stringw& line : text->getLines())
            characters += line.size();
        EXPECT_LE(characters, body.size());
        EXPECT_LE(text->getGlyphQuads().size(), characters);
        s32 line = 0, column = 0;
        // Divided by a line step of 20, 1e30 is still far outside the range of s32, so the row has
        // to be limited before it becomes an integer.
        text->hitTestCharacter(core::vector2df(20.f, 1e30f), line, column);
        EXPECT_LT(line, static_cast<s32>(text->getLines().size()));
        text->hitTestCharacter(core::vector2df(20.f, -1e30f), line, column);
    }
}

} // namespace
} // namespace qen
