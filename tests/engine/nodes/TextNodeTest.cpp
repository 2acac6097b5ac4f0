/*
 * Exercises a TextNode as part of a scene: expanding dictionary entries, being collected and
 * drawn, saving and cloning, finding the caret, editing, and reloading after a change of language.
 * Nodes come mainly from textOf in a row font with letters of 10 by 20; a test then changes
 * something and looks at the lines, the quads or the draws a memory driver recorded. Text and wrap
 * changes break the lines again but new bounds alone do not, so the order of the setters matters.
 * Caret and editing calls share one addressing by line and column, where column -1 lies before a
 * line's first character.
 */
#include "nodes/TextNode.h"
#include "content/CDictionary.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "device/DeviceServices.h"
#include "scene/events/CEventNode.h"

#include "engine/nodes/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using core::refptr;
using core::stringw;

// The memory driver, also noting every world transform it is given.
class CTransformRecordingDriver : public test::CMemoryVideoDriver {
public:
    void setTransform(TransformState state, const core::matrix4& matrix) override {
        if (state == TransformState::World)
            worlds.push_back(matrix);
        CMemoryVideoDriver::setTransform(state, matrix);
    }
    // The planes pile up over the whole run, while enabled keeps only the last state of each
    // index, so a test can see both what was set and whether it was switched off afterwards.
    bool setClipPlane(u32 index, const SClipPlane& plane, bool enable) override {
        planes.push_back(plane);
        enabled[index] = enable;
        return CMemoryVideoDriver::setClipPlane(index, plane, enable);
    }
    void enableClipPlane(u32 index, bool enable) override {
        enabled[index] = enable;
        CMemoryVideoDriver::enableClipPlane(index, enable);
    }

    std::vector<core::matrix4> worlds;
    std::vector<SClipPlane> planes;
    // Indexed by the plane number without a check, so only planes 0 to 3 may be used; a clip
    // rectangle needs exactly these four.
    bool enabled[4] = {false, false, false, false};
};

class TextNodeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registerDeviceServices()); }

    // The bounds are 100 high and are set before the text, so that its lines are broken for the
    // given width.
    refptr<TextNode> textOf(const wchar_t* text, f32 width = 200.f) {
        refptr<TextNode> node(new TextNode());
        node->setBounds(core::vector3df(width, 100.f, 0.f));
        node->setFont(font.get());
        node->setText(text);
        return node;
    }

    refptr<ImageTextureResource> image = test::makeImageTexture(512, 32);
    refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"page.png", image.get());
    refptr<test::CTestFont> font = test::makeRowFont(page.get());
};

TEST_F(TextNodeTest, TheRawTextIsExpandedAndTheSameTextDoesNotLayOutAgain) {
    getDictionary()->set("TEXT_TEST_GREETING", L"hello");
    // The second name has no entry, and the text keeps it with its percent signs.
    refptr<TextNode> text = textOf(L"%TEXT_TEST_GREETING% %TEXT_TEST_MISSING%");
    EXPECT_EQ(text->getDisplayedText(), stringw(L"hello %TEXT_TEST_MISSING%"));
    ASSERT_EQ(text->getLines().size(), 1u);

    // Narrower bounds alone do not break the lines; the same text again
    // neither; another text does.
    text->setWordWrap(false);
    // Switching the wrap on again is what breaks the lines at the new width of 30; "hello" alone
    // is already 50 wide.
    text->setBounds(core::vector3df(30.f, 100.f, 0.f));
    text->setWordWrap(true);
    const u32 wrapped = text->getLines().size();
    EXPECT_GT(wrapped, 1u);
    // Breaking again at 500 would put the text on a single line, so an unchanged count shows that
    // setting the same raw text did nothing.
    text->setBounds(core::vector3df(500.f, 100.f, 0.f));
    text->setText(L"%TEXT_TEST_GREETING% %TEXT_TEST_MISSING%");
    EXPECT_EQ(text->getLines().size(), wrapped);
    text->setText(L"hello");
    EXPECT_EQ(text->getLines().size(), 1u);
}

TEST_F(TextNodeTest, OnlyATextWithAFontAndSomeAlphaIsCollected) {
    struct Case {
        const wchar_t* text;
        bool withFont;
        u32 tint;
        bool visible;
        bool collected;
    };
    // Each case after the first takes away one condition: the text, the font, the alpha in the top
    // byte of the tint, or the visibility.
    const Case cases[] = {
        {L"abc", true, 0xFFFFFFFF, true, true},
        {L"", true, 0xFFFFFFFF, true, false},
        {L"abc", false, 0xFFFFFFFF, true, false},
        {L"abc", true, 0x00FFFFFF, true, false},
        {L"abc", true, 0xFFFFFFFF, false, false},
    };
    for (const Case& c : cases) {
        refptr<TextNode> text = textOf(c.text);
        if (!c.withFont)
            text->setFont(nullptr);
        text->setTintColor(core::color(c.tint));
        text->setVisible(c.visible);
        text->setPosition(core::vector3df(0.f, 0.f, 3.f));
        RenderList list;
        text->collectRenderItems(list);
        EXPECT_EQ(list.size(), c.collected ? 1u : 0u) << c.tint;
        if (c.collected) {
            // A text may draw from several font pages, so its item names no single texture. The z
            // comes from the node's position.
            EXPECT_EQ(list[0].texture, nullptr);
            EXPECT_EQ(list[0].z, 3.f);
        }
    }
}

TEST_F(TextNodeTest, DrawingUsesTheSnappedNodeTransformAndOneDrawPerPage) {
    refptr<CTransformRecordingDriver> driver(new CTransformRecordingDriver());
    refptr<TextNode> text = textOf(L"ab");
    // Snapping rounds to the nearest pixel, 10.4 to 10 and 20.6 to 21. Elements 12 to 14 of the
    // matrix hold the translation.
    text->setPosition(core::vector3df(10.4f, 20.6f, 7.f));
    text->setTintColor(core::color(0x80FF0000u));
    text->updateDirty();
    driver->getQuadBatch()->begin();
    text->render(driver.get());
    ASSERT_EQ(driver->worlds.size(), 2u);
    EXPECT_EQ(driver->worlds[0][12], 10.f);
    EXPECT_EQ(driver->worlds[0][13], 21.f);
    EXPECT_EQ(driver->worlds[0][14], 0.f) << "depth is for sorting only";
    EXPECT_EQ(driver->worlds[1], core::matrix4()) << "identity again afterwards";
    const core::array<SRecordedDraw>& draws = driver->getRecordedDraws();
    // No flush is called here, so render must have sent its quads by the time it returns. Both
    // glyphs share a page and go out as one draw, two triangles each.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveCount, 4u);
    EXPECT_EQ(draws[0].vertices[0].color, core::color(0x80FF0000u));
    EXPECT_EQ(draws[0].material.textureLayers[0].texture, image->getTexture());
    EXPECT_TRUE(driver->planes.empty());

    // Without snapping the origin stays where it is.
    text->setPixelSnapping(false);
    driver->worlds.clear();
    text->render(driver.get());
    EXPECT_FLOAT_EQ(driver->worlds[0][12], 10.4f);

    // A clip rectangle becomes four planes in local space, each keeping the
    // inside, and they are switched off again.
    text->setPixelSnapping(true);
    // With the node's origin snapped to (10, 21), the rectangle runs from (10, 9) to (50, 29) in
    // local space. The point (15, 15) lies inside it and (-5, 15) lies to its left.
    const core::rectf clip(20.f, 30.f, 60.f, 50.f);
    text->renderClipped(driver.get(), &clip);
    ASSERT_EQ(driver->planes.size(), 4u);
    const core::vector2df inside(15.f, 15.f);
    const core::vector2df outside(-5.f, 15.f);
    // A plane keeps the points where the normal times the point plus the distance is not negative,
    // so a point inside has to pass all four.
    for (const SClipPlane& plane : driver->planes) {
        EXPECT_GE(plane.normal.x * inside.x + plane.normal.y * inside.y + plane.distance, 0.f);
    }
    EXPECT_LT(driver->planes[2].normal.x * outside.x + driver->planes[2].normal.y * outside.y +
                  driver->planes[2].distance,
              0.f)
        << "the left plane cuts what lies left of the rectangle";
    // A plane left on would go on cutting whatever is drawn after this node.
    for (bool on : driver->enabled)
        EXPECT_FALSE(on);
}

TEST_F(TextNodeTest, AfterADriverChangeThePagesDrawWithTheirNewTextures) {
    refptr<test::CMemoryVideoDriver> driver(new test::CMemoryVideoDriver());
    refptr<TextNode> text = textOf(L"ab");
    refptr<CSoftwareImage> pixels(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {512, 32}));
    refptr<test::CMemoryTexture> rebuilt(new test::CMemoryTexture(pixels.get(), false));
    // The glyphs were laid out while the image still had its earlier texture, and nothing lays
    // them out again here. The exchange has to show through the image resource at the next render.
    image->setTexture(rebuilt.get());
    text->render(driver.get());
    ASSERT_EQ(driver->getRecordedDraws().size(), 1u);
    EXPECT_EQ(driver->getRecordedDraws()[0].material.textureLayers[0].texture, rebuilt.get());
}

TEST_F(TextNodeTest, ColourChangesOnlyRewriteTheVertexColours) {
    refptr<TextNode> text = textOf(L"ab");
    text->updateDirty();
    const SQuadBatchEntry* before = &text->getGlyphQuads()[0];
    text->setTintColor(core::color(0x40112233u));
    text->updateDirty();
    // The same address means that the quads were recoloured in place; a new layout could have
    // moved them.
    EXPECT_EQ(&text->getGlyphQuads()[0], before);
    for (const SQuadBatchEntry& quad : text->getGlyphQuads())
        for (const SVertex2D& vertex : quad.vertices)
            EXPECT_EQ(vertex.color, core::color(0x40112233u));
    // Glyphs laid out afterwards carry the tint too.
    text->setText(L"abc");
    text->updateDirty();
    ASSERT_EQ(text->getGlyphQuads().size(), 3u);
    for (const SQuadBatchEntry& quad : text->getGlyphQuads())
        for (const SVertex2D& vertex : quad.vertices)
            EXPECT_EQ(vertex.color, core::color(0x40112233u));
}

TEST_F(TextNodeTest, PropertiesRoundTripAndDefaultsWriteNothing) {
    refptr<TextNode> plain(new TextNode());
    refptr<CProperties> none(new CProperties());
    plain->writeProperties(*none);
    // Only the names TextNode adds are looked up, since the base node may write properties of its
    // own. A negative index means the name is absent.
    for (const char* own : {"Kerning", "Baseline", "FontScale", "TextHAlign", "TextVAlign", "WordWrap", "Font", "Text"})
        EXPECT_LT(none->indexOf(own), 0) << own;

    refptr<TextNode> text = textOf(L"some words");
    text->setKerning(core::vector2df(1.f, 2.f));
    text->setBaseline(-1.f);
    text->setFontScale(1.5f);
    text->setTextHAlign(TextNode::EHA_RIGHT);
    text->setTextVAlign(TextNode::EVA_BOTTOM);
    text->setWordWrap(true);
    refptr<CProperties> saved(new CProperties());
    text->writeProperties(*saved);
    refptr<TextNode> loaded(new TextNode());
    // Gives the loaded node the same size as textOf did, so that both wrap and align within equal
    // bounds and their quads can be compared.
    loaded->setBounds(core::vector3df(200.f, 100.f, 0.f));
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getKerning(), core::vector2df(1.f, 2.f));
    EXPECT_EQ(loaded->getBaseline(), -1.f);
    EXPECT_EQ(loaded->getFontScale(), 1.5f);
    EXPECT_EQ(loaded->getTextHAlign(), TextNode::EHA_RIGHT);
    EXPECT_EQ(loaded->getTextVAlign(), TextNode::EVA_BOTTOM);
    EXPECT_TRUE(loaded->getWordWrap());
    EXPECT_EQ(loaded->getFont(), font.get());
    EXPECT_EQ(loaded->getText(), stringw(L"some words"));
    // Equal counts show that reading the properties also laid out the text and did not only store
    // the values.
    EXPECT_EQ(loaded->getGlyphQuads().size(), text->getGlyphQuads().size());

    refptr<BaseNode> copy(text->cloneNode());
    auto* clone = nodeCast<TextNode>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getFont(), font.get());
    EXPECT_EQ(clone->getDisplayedText(), text->getDisplayedText());
    ASSERT_EQ(clone->getGlyphQuads().size(), text->getGlyphQuads().size());
    EXPECT_EQ(clone->getGlyphQuads()[3].vertices[0].x, text->getGlyphQuads()[3].vertices[0].x);
    // Quads refer to their material by pointer. Copying the pointers would tie the clone's drawing
    // to materials that belong to the node it was made from, while the font itself is shared.
    EXPECT_NE(clone->getGlyphQuads()[0].material, text->getGlyphQuads()[0].material) << "materials of its own";
}

TEST_F(TextNodeTest, CaretHelpersFindGlyphsLinesAndColumns) {
    refptr<TextNode> text = textOf(L"ab\ncde");
    text->setBounds(core::vector3df(200.f, 40.f, 0.f));
    // The new height alone changes nothing, so the steps are run by hand, and in this order,
    // because the layout works on the lines that breaking produced.
    text->breakLines();
    text->layoutGlyphs();
    // Line breaks have no quad, so index 3 is the 'd': second line, second column, with its cell
    // from (10, 20) to (20, 40) and the half texel around it.
    EXPECT_EQ(text->getCharRect(3), core::rectf(9.5f, 19.5f, 20.5f, 40.5f));
    EXPECT_EQ(text->getCaretPosition(1, 1), text->getCharRect(3));
    EXPECT_EQ(text->getCharRect(99), core::rectf(0.f, 0.f, 0.f, 0.f));

    // The two lines fill the 40 high node exactly: row 0 from 0, row 1 from 20.
    struct Case {
        f32 x, y;
        s32 index, line, column;
    };
    // The column names the glyph left of the caret, and the index is the glyphs in earlier lines
    // plus column plus 1: (25, 25) gives 2 + 1 + 1 = 4. At x = 6 the caret has passed the middle
    // of 'a'. To the right of a line it stops before the last glyph, below the text it goes behind
    // it, and above the text the index is -1.
    const Case cases[] = {
        {0, 5, 0, 0, -1},
        {6, 5, 1, 0, 0},
        {16, 5, 1, 0, 0},
        {25, 25, 4, 1, 1},
        {100, 25, 4, 1, 1},
        {5, 25, 2, 1, -1},
        {5, -25, -1, 0, -1},
        {5, 45, 5, 1, 2},
    };
    for (const Case& c : cases) {
        // Unlike a node without a font, a laid out one writes line and column even when the index
        // is -1; the 99 would show if it did not.
        s32 line = 99, column = 99;
        EXPECT_EQ(text->hitTestCharacter(core::vector2df(c.x, c.y), line, column), c.index) << c.x << "," << c.y;
        EXPECT_EQ(line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    }
}

TEST_F(TextNodeTest, InsertingAndDeletingEditTheRawText) {
    refptr<TextNode> text = textOf(L"ab\r\ncd");
    // Line and column are turned into a place in the raw text, where both characters of the break
    // count: the second line starts at 4, so column 1 is place 5, in front of the 'd'.
    text->insertCharacter(L'x', 1, 1);
    EXPECT_EQ(text->getText(), stringw(L"ab\r\ncxd"));
    text->insertCharacter(L'y', 1, 3);
    EXPECT_EQ(text->getText(), stringw(L"ab\r\ncxdy")) << "at the end it appends";
    text->insertCharacter(L'z', 1, 9);
    EXPECT_EQ(text->getText(), stringw(L"ab\r\ncxdy")) << "past the end nothing";
    text->insertCharacter(L'z', 0, -1);
    EXPECT_EQ(text->getText(), stringw(L"ab\r\ncxdy")) << "before the start nothing";
    // Column 2 is the end of "ab", so what gets deleted is the line break, and the two lines join.
    text->deleteCharacter(0, 2);
    EXPECT_EQ(text->getText(), stringw(L"abcxdy")) << "a carriage return and line feed go together";
    EXPECT_EQ(text->getLines().size(), 1u);
    text->deleteCharacter(0, 0);
    EXPECT_EQ(text->getText(), stringw(L"bcxdy"));
    // Column 5 is the end of the only line, with neither a character nor a break after it, so
    // nothing happens.
    text->deleteCharacter(0, 5);
    EXPECT_EQ(text->getText(), stringw(L"bcxdy"));
    EXPECT_EQ(text->getGlyphQuads().size(), 5u);

    // A pair at the very start goes as one as well.
    refptr<TextNode> leading = textOf(L"\r\nab");
    // The first line is empty, so its column 0 is already its end and the break there is removed.
    leading->deleteCharacter(0, 0);
    EXPECT_EQ(leading->getText(), stringw(L"ab"));
}

TEST_F(TextNodeTest, EditFieldsReachTheTextThroughItsEditingInterface) {
    refptr<TextNode> text = textOf(L"ab\r\ncd");
    BaseNode* part = text.get();
    IEditableText* editing = dynamic_cast<IEditableText*>(part);
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->getLineCount(), 2u);
    EXPECT_EQ(editing->getLineLength(1), 2u);
    EXPECT_EQ(editing->getLineLength(5), 0u);
    // Column -1 is before the line's first character: the caret rectangle of
    // the text's start, and for deleting, the line break before the line.
    EXPECT_EQ(editing->getCaretPosition(0, -1), text->getCharRect(text->getGlyphQuads().size()));
    // The first line has two glyphs and the break has none, so the second line begins with glyph
    // 2.
    EXPECT_EQ(editing->getCaretPosition(1, 0), text->getCharRect(2));
    editing->deleteCharacter(1, -1);
    EXPECT_EQ(text->getText(), stringw(L"abcd"));
    editing->deleteCharacter(0, -1);
    EXPECT_EQ(text->getText(), stringw(L"abcd"));
    // A negative line gives the top of the first one.
    EXPECT_EQ(editing->getLineTop(-3), text->getLineTop(0));
}

TEST_F(TextNodeTest, ALocaleChangeReloadsTheFontAndTheTexts) {
    test::FontWorld world;
    world.addPage(L"fonts/Main_0.png", 64, 64);
    const std::string narrowFont =
        test::fontFile("<Texture Filename=\"Main_0.png\"/>" + test::glyphElement("a", "0,0,10,20"));
    const std::string wideFont =
        test::fontFile("<Texture Filename=\"Main_0.png\"/>" + test::glyphElement("a", "0,0,30,20"));
    refptr<CBitmapFontBase> first = world.loadFont(L"fonts/Main.qfnt", narrowFont);
    ASSERT_NE(first, nullptr);
    getDictionary()->set("TEXT_TEST_WORD", L"a");

    // The key carries the content manager, through which the nodes can load their font again when
    // the locale changes.
    const SContentKey key(world.Manager, L"scenes/Menu.qscn");
    refptr<BaseNode> root(new BaseNode(key));
    auto* one = new TextNode(key, root.get());
    auto* two = new TextNode(key, root.get());
    for (TextNode* text : {one, two}) {
        text->setFont(first.get());
        text->setText(L"%TEXT_TEST_WORD%");
        // The parent holds the nodes from here on, so one and two are plain pointers that are
        // valid only as long as root lives.
        text->releaseRef();
    }
    EXPECT_EQ(one->getLineWidths()[0], 10.f);

    // The new language brings its own font file under the same name.
    world.Files->files[L"fonts/Main.qfnt"] = wideFont;
    getDictionary()->set("TEXT_TEST_WORD", L"aa");
    refptr<CEventNodeLocaleChanged> changed(new CEventNodeLocaleChanged());
    // Tunnelling carries the event from the root down to both texts. Had each loaded a font for
    // itself, their pointers would differ.
    RouteEvent(root.get(), ERM_TUNNEL, changed.get());
    EXPECT_NE(one->getFont(), first.get());
    EXPECT_EQ(one->getFont(), two->getFont()) << "the second node takes the font the first reloaded";
    EXPECT_EQ(one->getDisplayedText(), stringw(L"aa"));
    // Two letters of 30 make 60, which needs both the new text and the new font; either one alone
    // would give 20 or 30.
    EXPECT_EQ(one->getLineWidths()[0], 60.f);

    // A font that cannot be loaded any more is kept.
    CBitmapFontBase* kept = one->getFont();
    world.Files->files.erase(L"fonts/Main.qfnt");
    RouteEvent(root.get(), ERM_TUNNEL, changed.get());
    EXPECT_EQ(one->getFont(), kept);

    // A node that no content manager loaded leaves everything as it is.
    refptr<TextNode> loose = textOf(L"%TEXT_TEST_WORD%");
    getDictionary()->set("TEXT_TEST_WORD", L"b");
    // Called directly, since this node is in no tree that could route the event. It was built
    // while the entry read "aa" and keeps that, although the entry is now "b".
    loose->onLocaleChanged(changed.get());
    EXPECT_EQ(loose->getDisplayedText(), stringw(L"aa"));
    EXPECT_EQ(loose->getFont(), font.get());
}

} // namespace
} // namespace qen
