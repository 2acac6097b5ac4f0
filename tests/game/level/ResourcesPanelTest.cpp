/*
 * Checks how a resources panel turns the stock of a level into numbers, background widths and
 * entry positions. The fixture builds a node tree with two complete and two incomplete entries,
 * hands it to the panel with setup and then attaches the level. The tests change the stock or the
 * dictionary, call update, and read the result back from the panel's entries, the positions of the
 * entry nodes and the states those nodes logged. Widths can be predicted because the font gives
 * digits, delimiters and the minus sign the same width.
 */
#include "game/level/GResourcesPanel.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/TextNode.h"

#include "engine/nodes/FontTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The resources panel over a hand-built "ResourcesPanel" whose numbers are
// measured with digits 10 wide.

namespace qen {
namespace {

using core::refptr;

const SNameId Gold("Gold");
const SNameId Wood("Wood");

// An entry node that remembers the states it was asked to play.
class StateLogNode : public BaseNode {
public:
    using BaseNode::BaseNode;
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        // The state is logged before the base class handles it, so a request counts even if the
        // node has nothing to play for it.
        Played.push_back(stateId);
        BaseNode::setState(stateId, fallback, depth);
    }
    std::vector<SNameId> Played;
};

class ResourcesPanelTest : public ::testing::Test {
protected:
    ResourcesPanelTest() : upper(new BaseNode()), level(new GGameLevelScene()) {
        font->addPage(page.get());
        font->addRow(L"0123456789,.- ", 10.f, 20.f);
        font->finishGlyphs();
        BaseNode* panelNode = test::addNamed(upper.get(), "ResourcesPanel");
        gold = addEntry(panelNode, "Gold", true, true);
        // One child lacks a background, the next a text. They stand between Gold and Wood, so Wood
        // becomes entry 1 only if both are left out of the list.
        test::addNamed<TextNode>(test::addNamed(panelNode, "NoBg"), "Text");
        test::addNamed<NineGridSpriteNode>(test::addNamed(panelNode, "NoText"), "Bg");
        wood = addEntry(panelNode, "Wood", false, true);
        panel->setup(upper.get());
        panel->setLevel(level.get());
    }

    // An entry with a background of margins 7 and 14, a text and, on
    // request, a highlight background.
    StateLogNode* addEntry(BaseNode* parent, const char* name, bool highlight, bool withText) {
        auto* entry = test::addNamed<StateLogNode>(parent, name);
        auto* bg = test::addNamed<NineGridSpriteNode>(entry, "Bg");
        bg->setTopLeftDelta(core::vector2df(7.f, 3.f));
        bg->setBottomRightDelta(core::vector2df(14.f, 3.f));
        // The width of 50 is replaced by update; the height of 40 is what the highlight
        // background, created without bounds, is expected to take over.
        bg->setBounds(core::vector3df(50.f, 40.f, 2.f));
        if (highlight)
            test::addNamed<NineGridSpriteNode>(entry, "BgHighlight");
        if (withText)
            test::addNamed<TextNode>(entry, "Text")->setFont(font.get());
        return entry;
    }
    f32 bgWidth(u32 i) const { return panel->getEntries()[i].Background->getBounds().x; }
    std::wstring text(u32 i) const { return panel->getEntries()[i].Text->getText().c_str(); }
    s32 highlights(const StateLogNode* node) const {
        s32 count = 0;
        for (SNameId played : node->Played)
            count += played == SNameId("Highlight") ? 1 : 0;
        return count;
    }

    // Members are built in the order of their declaration, so image has to stand before page,
    // which is made from it.
    refptr<ImageTextureResource> image = test::makeImageTexture(512, 32);
    refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"page.png", image.get());
    refptr<test::CTestFont> font = refptr<test::CTestFont>(new test::CTestFont());
    refptr<BaseNode> upper;
    refptr<GGameLevelScene> level;
    refptr<GResourcesPanel> panel = refptr<GResourcesPanel>(new GResourcesPanel());
    StateLogNode* gold = nullptr;
    StateLogNode* wood = nullptr;
};

TEST_F(ResourcesPanelTest, EntriesNeedABackgroundAndAText) {
    ASSERT_EQ(panel->getEntries().size(), 2u);
    EXPECT_EQ(panel->getEntries()[0].Resource, Gold);
    EXPECT_NE(panel->getEntries()[0].HighlightBackground, nullptr);
    EXPECT_EQ(panel->getEntries()[1].Resource, Wood);
    EXPECT_EQ(panel->getEntries()[1].HighlightBackground, nullptr);
    // "000" in glyphs of 10.
    EXPECT_FLOAT_EQ(panel->getEntries()[0].MinimumTextWidth, 30.f);
}

TEST_F(ResourcesPanelTest, NumbersAreGroupedAndKeepTheWidthOfThreeDigits) {
    struct Case {
        s32 gold;
        s32 wood;
        const wchar_t* goldText;
        f32 goldTextWidth;
        f32 woodX;
    };
    // The next entry starts at 7 + w + 14 / 3.5 of the one before.
    const Case cases[] = {
        {0, 0, L"0", 30.f, 41.f},
        {5, 999, L"5", 30.f, 41.f},
        {1200, 1, L"1,200", 50.f, 61.f},
        {-1200, 1, L"-1,200", 60.f, 71.f},
    };
    // For 1,200 the five glyphs take 50, so Wood starts at 7 + 50 + 4 = 61. Wood has at most three
    // digits in these cases and keeps its minimum of 30, which makes the total 61 + 7 + 30 + 4 =
    // 102.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        // The cases share one level and addStockAmount adds to what is there, so the difference to
        // the present stock is what brings it to the case's amount.
        level->addStockAmount(Gold, c.gold - level->getStockAmount(Gold));
        level->addStockAmount(Wood, c.wood - level->getStockAmount(Wood));
        const f32 total = panel->update();
        EXPECT_EQ(text(0), std::wstring(c.goldText));
        EXPECT_FLOAT_EQ(panel->getEntries()[0].Text->getBounds().x, c.goldTextWidth);
        EXPECT_FLOAT_EQ(bgWidth(0), 7.f + c.goldTextWidth + 14.f);
        EXPECT_FLOAT_EQ(panel->getEntries()[0].HighlightBackground->getBounds().x, bgWidth(0));
        EXPECT_FLOAT_EQ(panel->getEntries()[0].HighlightBackground->getBounds().y, 40.f);
        EXPECT_FLOAT_EQ(gold->getPosition().x, 0.f);
        EXPECT_FLOAT_EQ(wood->getPosition().x, c.woodX);
        EXPECT_FLOAT_EQ(total, c.woodX + 7.f + 30.f + 4.f);
    }
}

TEST_F(ResourcesPanelTest, TheDictionaryChoosesTheDelimiter) {
    // Either the services are registered now or a dictionary exists already; one of the two is
    // enough.
    ASSERT_TRUE(registerContentServices() || getDictionary());
    CDictionary* dictionary = getDictionary();
    ASSERT_NE(dictionary, nullptr);
    dictionary->set("ThousandsDelimiter", L".");
    level->addStockAmount(Gold, 1234567);
    panel->update();
    // Puts the comma back for other users of this dictionary. The text was built during update, so
    // it still shows the dots.
    dictionary->set("ThousandsDelimiter", L",");
    EXPECT_EQ(text(0), std::wstring(L"1.234.567"));
}

// A highlight is judged against the amount of the last update, not the highest one seen: 0 to 1200
// plays, 1200 again and the drop to 1000 do not, and 1001 plays once more although it is below
// 1200.
TEST_F(ResourcesPanelTest, OnlyAGrowingNumberPlaysHighlight) {
    level->addStockAmount(Gold, 1200);
    panel->update();
    EXPECT_EQ(highlights(gold), 1);
    EXPECT_EQ(highlights(wood), 0);
    panel->update();
    EXPECT_EQ(highlights(gold), 1);
    level->addStockAmount(Gold, -200);
    panel->update();
    EXPECT_EQ(highlights(gold), 1);
    EXPECT_EQ(text(0), std::wstring(L"1,000"));
    level->addStockAmount(Gold, 1);
    panel->update();
    EXPECT_EQ(highlights(gold), 2);
}

TEST_F(ResourcesPanelTest, WithoutALevelOrAPanelNothingBreaks) {
    panel->setLevel(nullptr);
    // Without a level both amounts count as 0, and each entry still takes 7 + 30 + 4 = 41.
    EXPECT_FLOAT_EQ(panel->update(), 41.f + 41.f);
    EXPECT_EQ(text(0), std::wstring(L"0"));
    refptr<GResourcesPanel> empty(new GResourcesPanel());
    empty->setup(nullptr);
    EXPECT_FLOAT_EQ(empty->update(), 0.f);
    refptr<BaseNode> bare(new BaseNode());
    empty->setup(bare.get());
    EXPECT_TRUE(empty->getEntries().empty());
}

} // namespace
} // namespace qen
