/*
 * Checks bitmap fonts from the font file to the measured text: loading pages, glyphs and kerning
 * pairs, looking them up, measuring lines, and holding a font as a property value. Most tests
 * write a small XML font file and load it through the content manager of a test world, which
 * caches fonts by name. A test that loads different contents under one name therefore clears the
 * cache first. Tests of measuring and of the font's own properties build a font in memory instead
 * and need no file.
 */
#include "core/CEngineServices.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataFactory.h"
#include "nodes/CPropertyDataFont.h"
#include "video/IVideoTexture.h"

#include "engine/core/properties/PropertyXmlHelpers.h"
#include "engine/nodes/FontTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;
using core::stringw;
using core::vector2df;

class BitmapFontTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so pages and files added to this world stay
    // out of the other tests.
    test::FontWorld world;
};

TEST_F(BitmapFontTest, AFontFileLoadsItsPagesGlyphsPairsAndAdjustments) {
    // The page has to exist before the font is loaded. The font file names it as Main_0.png alone,
    // which is looked up in the font's own folder.
    AtlasTextureResource* page = world.addPage(L"fonts/Main_0.png", 64, 64);
    // Shows that the pixels are there before loading; without this the later check that they were
    // dropped would prove nothing.
    ASSERT_NE(page->getImageTexture()->getTexture()->getImage(), nullptr);
    // Glyph A has offsets before and after it, the space is the second record, and B sits on page
    // 1, the page that cannot be loaded. The unknown element at the end must be skipped without
    // failing the load.
    const std::string body =
        "<Properties><vector2d Name=\"GlobalKerning\" Value=\"1;2\"/>"
        "<float Name=\"GlobalBaseline\" Value=\"-3\"/></Properties>"
        "<Texture Filename=\"Main_0.png\"/><Texture Filename=\"Missing_1.png\"/>" +
        test::glyphElement("A", "0,0,12,20", "1,2", "1,3") + test::glyphElement(" ", "12,0,16,4", "0,0", "2,0") +
        test::glyphElement("B", "16,0,26,18", "0,0", "0,0", 1) + "<k c=\"AB\" k=\"-2\"/><unknown c=\"Z\"/>";
    refptr<CBitmapFontBase> font = world.loadFont(L"fonts/Main.qfnt", test::fontFile(body));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getContentType(), u32(ECT_FONT));
    EXPECT_EQ(font->getContentKey().getName(), stringw(L"fonts/Main.qfnt"));

    // Glyphs refer to pages by index, so a failed page must keep its slot. Were it left out, the
    // pages after it would move down and glyphs would draw from the wrong texture.
    ASSERT_EQ(font->getPages().size(), 2u);
    EXPECT_EQ(font->getPages()[0], page);
    EXPECT_EQ(font->getPages()[1], nullptr) << "a page that failed stays as an empty entry";
    EXPECT_EQ(page->getImageTexture()->getTexture()->getImage(), nullptr) << "fonts drop the kept pixels";

    ASSERT_EQ(font->getGlyphs().size(), 3u);
    const SBitmapGlyph* a = font->getGlyph(L'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 12.f);
    EXPECT_EQ(a->height, 20.f);
    EXPECT_EQ(a->beforeY, 2.f);
    EXPECT_EQ(a->afterY, 3.f);
    EXPECT_EQ(font->getPage(*a), page);
    // A glyph on a failed page can still be found and measured; only its page is null, so code
    // that draws has to check for that.
    EXPECT_EQ(font->getPage(*font->getGlyph(L'B')), nullptr);
    EXPECT_EQ(font->getLineHeight(), 25.f) << "20 high, 2 above, 3 below";
    EXPECT_EQ(font->getDefaultGlyph(), 1) << "the space";
    // An unknown character gives the default glyph itself, the same pointer and not a copy.
    EXPECT_EQ(font->getGlyph(L'Z'), font->getGlyph(L' '));
    EXPECT_EQ(font->getGlobalKerning(), vector2df(1.f, 2.f));
    EXPECT_EQ(font->getGlobalBaseline(), -3.f);
    s32 amount = 0;
    EXPECT_TRUE(font->getKerning(L'A', L'B', amount));
    EXPECT_EQ(amount, -2);
    // Pairs are ordered: A before B has an amount, B before A has none.
    EXPECT_FALSE(font->getKerning(L'B', L'A', amount));

    // Advances: A 1 + 12 + 1, B 10, each with the global kerning of 1, the
    // pair A-B taking 2, the last glyph's spacing not counted.
    EXPECT_EQ(font->measureText(L"AB", vector2df()), vector2df(14.f + 1.f - 2.f + 10.f, 25.f));
    // With true the size is the bare glyph, 12 wide. With false the horizontal spacing is added:
    // 12 + 1 before + 1 after + 1 global kerning = 15. The height is 20 either way, without the 2
    // above and 3 below that count towards the line height.
    EXPECT_EQ(font->getCharSize(L'A', true), vector2df(12.f, 20.f));
    EXPECT_EQ(font->getCharSize(L'A', false), vector2df(15.f, 20.f));

    // The cache hands out the same font.
    refptr<CBitmapFontBase> again = world.loadFont(L"fonts/Main.qfnt", test::fontFile(body));
    EXPECT_EQ(again.get(), font.get());
}

// Commas, semicolons and spaces separate numbers alike, also when mixed. Numbers that are missing,
// unreadable or too large for a float become 0 and keep their place, so "-,1e999,3,4" still has 3
// and 4 as right and bottom. Numbers after the fourth are ignored.
TEST_F(BitmapFontTest, GlyphNumbersReadTheSameInEveryAcceptedForm) {
    struct Case {
        const char* rect;
        f32 left, top, right, bottom;
    };
    const Case cases[] = {
        {"0,0,12,20", 0, 0, 12, 20},
        {"0 0 12 20", 0, 0, 12, 20},
        {"0;0;12;20", 0, 0, 12, 20},
        {" 0, 0 ,12 ;20 ", 0, 0, 12, 20},
        {"-2,0,10,20", -2, 0, 10, 20},
        {"5,6", 5, 6, 0, 0},
        {"x", 0, 0, 0, 0},
        {"1,2,3,4,5,6", 1, 2, 3, 4},
        {"-,1e999,3,4", 0, 0, 3, 4},
    };
    for (const Case& c : cases) {
        // Each case loads under the same name, so without this the cache would return the font of
        // the first case.
        world.Manager->clearCache();
        refptr<CBitmapFontBase> font =
            world.loadFont(L"fonts/Numbers.qfnt", test::fontFile(test::glyphElement("A", c.rect)));
        ASSERT_NE(font, nullptr) << c.rect;
        const SBitmapGlyph* glyph = font->getGlyph(L'A');
        ASSERT_NE(glyph, nullptr) << c.rect;
        EXPECT_EQ(glyph->left, c.left) << c.rect;
        EXPECT_EQ(glyph->top, c.top) << c.rect;
        EXPECT_EQ(glyph->right, c.right) << c.rect;
        EXPECT_EQ(glyph->bottom, c.bottom) << c.rect;
        // The width is right minus left and is not clamped: "-2,0,10,20" gives 12, and "5,6" gives
        // 0 - 5 = -5.
        EXPECT_EQ(glyph->width, c.right - c.left) << c.rect;
    }
}

// A repeated glyph still takes up an index, here 1, so B is at index 2, but looking up A keeps
// finding index 0. A repeated pair is dropped: AB stays 3 and not 9.
TEST_F(BitmapFontTest, TheFirstDefinitionOfACharacterOrPairStays) {
    const std::string body = test::glyphElement("A", "0,0,10,10") + test::glyphElement("A", "0,0,30,30") +
                             test::glyphElement("B", "0,0,5,5") + "<k c=\"AB\" k=\"3\"/><k c=\"AB\" k=\"9\"/>" +
                             "<k c=\"A\" k=\"7\"/><k c=\"ABC\" k=\"7\"/><k c=\"BA\"/>";
    refptr<CBitmapFontBase> font = world.loadFont(L"fonts/Twice.qfnt", test::fontFile(body));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getGlyphs().size(), 3u) << "the second record is still appended";
    EXPECT_EQ(font->getGlyph(L'A')->width, 10.f);
    EXPECT_EQ(font->getGlyphIndex(L'A'), 0);
    EXPECT_EQ(font->getKerningPairCount(), 2u) << "pairs of one or three characters are ignored";
    s32 amount = 0;
    EXPECT_TRUE(font->getKerning(L'A', L'B', amount));
    EXPECT_EQ(amount, 3);
    // The amount still holds 3 from the lookup above, so reading 0 shows that a pair without an
    // amount is stored and written out.
    EXPECT_TRUE(font->getKerning(L'B', L'A', amount));
    EXPECT_EQ(amount, 0) << "a missing amount is 0";
    // Without a space the first glyph stands in for unknown characters.
    EXPECT_EQ(font->getDefaultGlyph(), 0);
    EXPECT_EQ(font->getGlyph(L'?'), &font->getGlyphs()[0]);
}

// The first file holds a well-formed glyph but declares another kind of font, and the second has a
// different root element. Both must give null rather than an empty font.
TEST_F(BitmapFontTest, FilesWithoutABitmapFontGiveNothing) {
    EXPECT_EQ(world.loadFont(L"fonts/Vector.qfnt", test::fontFile(test::glyphElement("A", "0,0,1,1"), "Vector")),
              nullptr);
    EXPECT_EQ(world.loadFont(L"fonts/Empty.qfnt", "<?xml version=\"1.0\"?><Other/>"), nullptr);
}

// Loads every prefix of a font file, from no bytes up to the whole file. Each must give either no
// font or one that works with the records read so far.
TEST_F(BitmapFontTest, CutFontFilesLoadWhatTheyHoldAndNeverMore) {
    // The page p.png is never added to the world and B names page 7 where at most one page is
    // listed, so neither glyph may ever resolve to a page.
    const std::string file =
        test::fontFile("<Texture Filename=\"p.png\"/>" + test::glyphElement("A", "0,0,12,20") +
                       test::glyphElement("B", "0,0,8,20", "1,1", "1,1", 7) + "<k c=\"AB\" k=\"-1\"/>");
    for (size_t length = 0; length <= file.size(); ++length) {
        world.Manager->clearCache();
        refptr<CBitmapFontBase> font = world.loadFont(L"fonts/Cut.qfnt", file.substr(0, length));
        // A prefix too short to yield a font is a valid outcome, not a failure.
        if (!font)
            continue;
        // Whatever was read, measuring and looking up stay within the records.
        const vector2df size = font->measureText(L"ABBA\r\nBAB", vector2df(1.f, 1.f));
        EXPECT_GE(size.x, 0.f) << length;
        for (const SBitmapGlyph& glyph : font->getGlyphs())
            EXPECT_EQ(font->getPage(glyph), nullptr) << "p.png is missing and page 7 does not exist";
    }
}

// With no glyph to fall back on, even the default lookup gives null, so callers must allow for it.
// Characters without a glyph add neither width nor spacing. Two lines of height 0 with one gap of
// 5 between them measure 0 by 5.
TEST_F(BitmapFontTest, AFontWithoutGlyphsDrawsAndMeasuresNothing) {
    refptr<CBitmapFontBase> font = world.loadFont(L"fonts/None.qfnt", test::fontFile("<Texture Filename=\"x.png\"/>"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getDefaultGlyph(), CBitmapFontBase::kNoGlyph);
    EXPECT_EQ(font->getGlyph(L'A'), nullptr);
    EXPECT_EQ(font->getGlyph(L' '), nullptr);
    EXPECT_EQ(font->getCharSize(L'A', false), vector2df());
    EXPECT_EQ(font->measureText(L"ABC\nDEF", vector2df(5.f, 5.f)), vector2df(0.f, 5.f));
    EXPECT_EQ(font->getLineHeight(), 0.f);
}

TEST_F(BitmapFontTest, MeasuringCountsLineBreaksAndSpacing) {
    refptr<test::CTestFont> font(new test::CTestFont());
    // Each of the four characters is 10 wide and 20 high, which the sizes below build on.
    font->addRow(L"abcd", 10.f, 20.f);
    font->finishGlyphs();
    struct Case {
        const wchar_t* text;
        vector2df extra;
        vector2df expected;
    };
    // A carriage return followed by a line feed is one break; the other pairs are two, leaving an
    // empty line between: 3 * 20 = 60. Extra spacing counts only between characters and between
    // lines: "abc" with 1 is 30 + 2 = 32 wide, and two lines with 3 are 20 + 3 + 20 = 43 high.
    // Empty text still has the height of one line.
    const Case cases[] = {
        {L"ab\r\ncd", {}, {20.f, 40.f}},
        {L"ab\r\rcd", {}, {20.f, 60.f}},
        {L"ab\n\rcd", {}, {20.f, 60.f}},
        {L"abc\ncd", {}, {30.f, 40.f}},
        {L"", {}, {0.f, 20.f}},
        {L"\n", {}, {0.f, 40.f}},
        {L"abc", {1.f, 0.f}, {32.f, 20.f}},
        {L"ab\ncd", {0.f, 3.f}, {20.f, 43.f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->measureText(c.text, c.extra), c.expected) << std::string(c.text, c.text + wcslen(c.text));

    // The font's global kerning counts like extra spacing.
    font->setGlobalKerning(vector2df(1.f, 0.f));
    EXPECT_EQ(font->measureText(L"abc", vector2df()), vector2df(32.f, 20.f));
}

// Zero is the unset state and is left out when writing. One component other than 0 is enough to
// write the kerning, as (0, -1) shows.
TEST_F(BitmapFontTest, OnlyAdjustmentsThatAreSetAreWritten) {
    refptr<test::CTestFont> font(new test::CTestFont());
    refptr<CProperties> plain(new CProperties());
    font->writeProperties(*plain);
    EXPECT_EQ(plain->getCount(), 0u);
    font->setGlobalKerning(vector2df(0.f, -1.f));
    font->setGlobalBaseline(0.5f);
    refptr<CProperties> set(new CProperties());
    font->writeProperties(*set);
    EXPECT_GE(set->indexOf("GlobalKerning"), 0);
    EXPECT_GE(set->indexOf("GlobalBaseline"), 0);

    refptr<test::CTestFont> other(new test::CTestFont());
    other->readProperties(*set);
    EXPECT_EQ(other->getGlobalKerning(), vector2df(0.f, -1.f));
    EXPECT_EQ(other->getGlobalBaseline(), 0.5f);
    // A value of the wrong type is not merely skipped: reading it puts the baseline back to 0
    // instead of keeping the 0.5 read before.
    refptr<CProperties> wrong(new CProperties());
    wrong->setBool("GlobalBaseline", true);
    other->readProperties(*wrong);
    EXPECT_EQ(other->getGlobalBaseline(), 0.f);
}

TEST_F(BitmapFontTest, FontValuesLoadTheirFontAndRoundTripThroughXml) {
    world.addPage(L"fonts/Main_0.png", 32, 32);
    world.Files->files[L"fonts/Main.qfnt"] =
        test::fontFile("<Texture Filename=\"Main_0.png\"/>" + test::glyphElement("A", "0,0,8,8"));
    world.Files->files[L"fonts/Small.qfnt"] = test::fontFile(test::glyphElement("A", "0,0,4,4"));
    // Relative names are resolved against the folder of the file on top of this stack, so
    // ../fonts/Main.qfnt seen from scenes/ is fonts/Main.qfnt. The popFolder at the end takes the
    // entry off again.
    world.Manager->pushFolder(L"scenes/Menu.qscn");

    refptr<IPropertyData> made(CEngineServices::instance()->getPropertyDataFactory()->create(L"font", world.Manager));
    auto* value = propertyCast<CPropertyDataFont>(made.get());
    ASSERT_NE(value, nullptr);
    value->fromStringW(L"../fonts/Main.qfnt");
    ASSERT_NE(value->getFont(), nullptr);
    EXPECT_EQ(value->getFont()->getContentKey().getName(), stringw(L"fonts/Main.qfnt"));
    // The text form is relative to the current folder, while the content key holds the full name.
    EXPECT_EQ(value->toStringW(), stringw(L"../fonts/Main.qfnt"));

    // The properties are given the manager because a font value read from XML stores only a name
    // and has to load its font through it.
    refptr<CProperties> saved(new CProperties(world.Manager));
    saved->set("Font", made.get());
    proptest::XmlOutput output;
    ASSERT_TRUE(saved->writeXml(output.writer()));
    proptest::XmlInput input(output.bytes());
    ASSERT_TRUE(input.toElement());
    refptr<CProperties> loaded(new CProperties(world.Manager));
    ASSERT_TRUE(loaded->readXml(input.reader()));
    EXPECT_TRUE(loaded->get("Font")->equals(made.get())) << "the cache hands out the same font";

    // Fonts switch at the end of an animation.
    refptr<CPropertyDataFont> small(new CPropertyDataFont(world.Manager));
    small->fromStringW(L"../fonts/Small.qfnt");
    refptr<CPropertyDataFont> out(new CPropertyDataFont(world.Manager));
    // There is no blend between two fonts: at 0.5 the result is still the starting font, and at 1
    // it is the target. The call reports success in both cases.
    EXPECT_TRUE(value->interpolate(small.get(), out.get(), 0.5f));
    EXPECT_EQ(out->getFont(), value->getFont());
    EXPECT_TRUE(value->interpolate(small.get(), out.get(), 1.f));
    EXPECT_EQ(out->getFont(), small->getFont());

    // An empty value clears the font; its clone has no manager.
    value->fromStringW(L"");
    EXPECT_EQ(value->getFont(), nullptr);
    refptr<IPropertyData> emptyCopy(value->clone());
    EXPECT_EQ(propertyCast<CPropertyDataFont>(emptyCopy.get())->getContentManager(), nullptr);
    world.Manager->popFolder();
}

} // namespace
} // namespace qen
