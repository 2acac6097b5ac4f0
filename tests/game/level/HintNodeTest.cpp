/*
 * Checks the hint window's text, item rows, size, placement and colours against pixel values
 * worked out from a made-up look. The fixture builds that look as two templates, "HintItem" and
 * "Hint", puts one hint into an open scene and gives it a level with a stock and a main office.
 * Tests then call one of the show methods, which fills and measures the panels, and read back
 * positions, bounds and item states; placement is a separate call made after a show call. Glyphs,
 * insets and items have round sizes, so an expected number can be added up by hand. The level is
 * shared by reference only, and the last test takes it away while the hint lives on.
 */
#include "game/level/GHintNode.h"

#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/LevelNodeServices.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/CNodeFactory.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include "engine/nodes/ContentNodesTestSupport.h"
#include "engine/nodes/FontTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::addNamed;
using test::amounts;

// A main office with free workers by kind.
class CHintHome : public GObjectNode, public IWorkerSource {
public:
    // A kind without an entry counts as 0, so a test fills in just the workers it needs. The maps
    // are keyed by the numeric id of the name, which is why tests write through getId().
    s32 getFreeWorkerCount(SNameId kind) const override {
        const auto found = free.find(kind.getId());
        return found == free.end() ? 0 : found->second;
    }
    s32 getResidentCount(SNameId kind) const override {
        const auto found = residents.find(kind.getId());
        return found == residents.end() ? 0 : found->second;
    }

    std::map<u32, s32> free;
    std::map<u32, s32> residents;
};

// Notes every state it is asked to play, whether or not it has the state.
class CHintStateLog : public BaseNode {
    // The log sits inside the "Hint" template, so it has to be a cloneable node class of its own:
    // tests read it from the hint's template root, not from the template collection.
    QEN_REFLECTIVE_CLASS(CHintStateLog, BaseNode, 2918, L"CHintStateLog")
    QEN_NODE_CLONE(CHintStateLog)

public:
    using BaseNode::BaseNode;
    // The name is noted before the call goes on to the base class, so a state the node does not
    // have is still logged and the node otherwise behaves as a plain one.
    void setOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId) override {
        log.push_back(stateId.getName().c_str());
        BaseNode::setOwnState(stateId, fallback, reportedId);
    }
    std::vector<std::string> log;
};

// Glyphs 10 wide and 20 high for letters, digits and a few marks.
core::refptr<test::CTestFont> makeHintFont(AtlasTextureResource* page) {
    // Every glyph is 10 wide, so a line's width is ten times its length: "hello" measures 50.
    // Capitals are not in the row, so texts that get measured should keep to the listed
    // characters.
    core::refptr<test::CTestFont> font(new test::CTestFont());
    font->addPage(page);
    font->addRow(L"abcdefghijklmnopqrstuvwxyz0123456789 ,/-", 10.f, 20.f);
    font->finishGlyphs();
    return font;
}

// The hint's look, built in code: rows whose "ItemsBg" is 60 high with
// insets of 10, items of 20 x 20 with their amount text, text panels with
// insets of 10 and an arrow of 20 x 10.
class HintFixture : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the font made by its default
    // initialiser already exists when the constructor body calls textOf().
    HintFixture() : templates(new TemplateCollectionNode()), open(templates.get()), level(new GGameLevelScene()) {
        configuration = core::refptr<GLevelConfiguration>(new GLevelConfiguration());
        configuration->WorkersName = Worker1;
        level->setLevelConfiguration(configuration.get());
        home = core::refptr<CHintHome>(new CHintHome());
        level->setMainOffice(home.get());

        BaseNode* item = addNamed(templates.get(), "HintItem");
        // This sprite gives an item its 20 x 20 size, the base of the column widths and stack
        // heights expected below.
        addNamed<SpriteNode>(item, "Bg")->setBounds(core::vector3df(20.f, 20.f, 0.f));
        // The collection is told of "HintItem" before the rows below name it as their item
        // template. The second onLoaded() follows once the whole "Hint" subtree stands, and before
        // the hint asks for it.
        templates->onLoaded();

        BaseNode* look = addNamed(templates.get(), "Hint");
        for (const char* name : {"Build", "Produce"}) {
            BaseNode* row = addNamed(look, name);
            auto* back = addNamed<NineGridSpriteNode>(row, "ItemsBg");
            back->setBounds(core::vector3df(100.f, 60.f, 0.f));
            auto* itemTemplate = new ControlNode(SContentKey(), back, open.manager.get());
            // The parent passed to the constructor holds the node, so the creation reference is
            // given back at once and the plain pointer stays usable while the parent lives. The
            // hint itself is handled the same way further down.
            itemTemplate->releaseRef();
            itemTemplate->setName(SNameId("Item"));
            itemTemplate->setTemplateName(SNameId("HintItem"));
            textOf(addNamed<TextNode>(itemTemplate, "Text"));
            auto* replica = textOf(addNamed<TextNode>(row, "Replica"));
            // The x of 15 is the margin that returns on both sides of a replica text when the
            // row's width is worked out.
            replica->setPosition(core::vector3df(15.f, 20.f, 0.f));
        }
        // The sign is as high as the rows and 30 wide, which is the distance between the two rows
        // when both are shown.
        addNamed(look, "Equal")->setBounds(core::vector3df(30.f, 60.f, 0.f));
        for (const char* name : {"UpperText", "LowerText"}) {
            BaseNode* panel = addNamed(look, name);
            textOf(addNamed<TextNode>(panel, "Text"));
            addNamed<NineGridSpriteNode>(panel, "Bg");
        }
        addNamed(look, "Arrow")->setBounds(core::vector3df(20.f, 10.f, 0.f));
        addNamed<CHintStateLog>(look, "Log");
        templates->onLoaded();

        hint = new GHintNode(SContentKey(), open.scene.get(), open.manager.get());
        hint->releaseRef();
        hint->setTemplateName(SNameId("Hint"));
        hint->setLevel(level.get());
    }

    // The font is set here for each text of the look, since the expected widths rest on its
    // 10-wide glyphs. The 50 x 20 bounds are only a start; one line of text is 20 high.
    TextNode* textOf(TextNode* text) {
        text->setFont(font.get());
        text->setBounds(core::vector3df(50.f, 20.f, 0.f));
        return text;
    }

    // The states the hint's window was asked to play since the last call.
    std::vector<std::string> windowStates() {
        // A missing log gives "<no log>" instead of an empty list, so a broken look cannot pass
        // for a window that was asked to play nothing. Reading empties the log, which lets a test
        // throw away earlier states by calling this once beforehand.
        auto* log = nodeCast<CHintStateLog>(hint->getTemplateRoot()->findChildByName(SNameId("Log"), 1));
        std::vector<std::string> out = log ? log->log : std::vector<std::string>{"<no log>"};
        if (log)
            log->log.clear();
        return out;
    }

    // An item's place in its row's background.
    static core::vector2df placeOf(const BaseNode* node) {
        // A missing node gives (-1, -1), a place no test expects, so the comparison fails with a
        // readable value instead of following a null pointer.
        return node ? core::vector2df(node->getPosition().x, node->getPosition().y) : core::vector2df(-1.f, -1.f);
    }

    // The font's 40 glyphs take 400 x 20 together, which fits in this image. Image, page and font
    // come first among the members because each is built from the one before.
    core::refptr<ImageTextureResource> image = test::makeImageTexture(512, 32);
    core::refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"hintfont.png", image.get());
    core::refptr<test::CTestFont> font = makeHintFont(page.get());
    core::refptr<TemplateCollectionNode> templates;
    test::SOpenScene open;
    core::refptr<GGameLevelScene> level;
    core::refptr<GLevelConfiguration> configuration;
    core::refptr<CHintHome> home;
    // Not counted: the open scene owns the hint, so this pointer is good only as long as that
    // scene is. The fixture lets go of its level before the scene, since members are destroyed in
    // reverse order.
    GHintNode* hint = nullptr;
};

} // namespace

// The classes must be registered before the factory can make them by name. Each node has to answer
// to its own id and also to type 6, because isOfType() accepts base types.
TEST(HintNodeClass, TheFactoryMakesItAsAControl) {
    CNodeFactory factory;
    registerLevelNodeClasses(factory);
    core::refptr<BaseNode> node(factory.createNode(L"GHintNode", SContentKey()));
    ASSERT_NE(node.get(), nullptr);
    EXPECT_EQ(node->getTypeId(), 2030u);
    EXPECT_TRUE(node->isOfType(6));
    EXPECT_EQ(node->getClassName(), core::stringw(L"GHintNode"));
    core::refptr<BaseNode> strip(factory.createNode(L"GInventoryNode", SContentKey()));
    ASSERT_NE(strip.get(), nullptr);
    EXPECT_EQ(strip->getTypeId(), 2067u);
    EXPECT_TRUE(strip->isOfType(6));
}

// The break goes in before the chosen space, which stays at the start of the second line. In "ab
// cd ef" the middle is 4 and the spaces are at 2 and 5, so 5 wins by one; in "abc def gh" the
// middle is 5 and both 3 and 7 are two away, so 3 is taken.
TEST(HintNodeText, AReplicaBreaksAtTheSpaceNearestItsMiddle) {
    struct SCase {
        const wchar_t* text;
        const wchar_t* broken;
    };
    const SCase cases[] = {
        {L"aaaa bbbbbbbbb", L"aaaa\n bbbbbbbbb"}, // only one before the middle
        {L"aaaaaaaaa bbbb", L"aaaaaaaaa\n bbbb"}, // only one after it
        {L"aa bb cc dd", L"aa bb\n cc dd"},       // the one at the middle
        {L"ab cd ef", L"ab cd\n ef"},             // the nearer one wins
        {L"abc def gh", L"abc\n def gh"},         // a tie goes to the earlier
        {L"abcdefgh", L"abcd\nefgh"},             // none: at the middle
    };
    for (const SCase& row : cases)
        EXPECT_EQ(std::wstring(GHintNode::breakAtMiddle(row.text).c_str()), std::wstring(row.broken));
}

TEST_F(HintFixture, TheTextFormSizesItsPanelAroundTheText) {
    ASSERT_NE(hint->getUpperText(), nullptr);
    ASSERT_TRUE(hint->showTextHint(L"hello"));
    BaseNode* panel = hint->getUpperText();
    EXPECT_TRUE(panel->isVisible());
    // 10 + five glyphs of 10 + 10 wide, 10 + 10 + one line of 20 high.
    EXPECT_EQ(panel->getBounds(), core::vector3df(70.f, 40.f, 0.f));
    const BaseNode* text = panel->findChildByName(SNameId("Text"), 1);
    EXPECT_EQ(placeOf(text), core::vector2df(10.f, 10.f));
    for (BaseNode* other : {hint->getLowerText(), hint->getEqualSign(), hint->getBuildRow(), hint->getProduceRow()})
        EXPECT_FALSE(other->isVisible());

    // An empty text hides its panel; the hint then has no width to place.
    ASSERT_TRUE(hint->showTextHint(L""));
    EXPECT_FALSE(panel->isVisible());
    // Clears the 70 x 40 measured for "hello", so that placement meets a width of zero. The arrow
    // must then stay hidden even though the call below asks for it.
    panel->setBounds(core::vector3df(0.f, 0.f, 0.f));
    core::refptr<BaseNode> area(new BaseNode());
    area->setBounds(core::vector3df(800.f, 600.f, 0.f));
    core::refptr<BaseNode> target(new BaseNode());
    target->setPosition(core::vector3df(100.f, 300.f, 0.f));
    // The target belongs to no scene that would update it, so its absolute transform is refreshed
    // by hand after the move.
    target->updateAbsoluteTransform();
    hint->placeNearTarget(target.get(), core::vector3df(40.f, 40.f, 0.f), area.get(), nullptr, true);
    EXPECT_FALSE(hint->getArrow()->isVisible());
}

// The hint is centred on the target: 100 + 20 - 35 = 85, and its top is 300 - 50 = 250. Near the
// top, 30 - 50 would be negative, so it goes below at 30 + 40 + 10 = 80 with the arrow at -10,
// above its panel. At the right, 765 is pulled back to 800 - 70 = 730; at the left, -15 becomes 0.
// In both cases the arrow's middle stays on the target's centre.
TEST_F(HintFixture, PlacementAboveOrBelowTheTargetInsideTheArea) {
    struct SCase {
        const char* what;
        core::vector2df target;
        bool showArrow;
        core::vector2df hintAt;
        core::vector2df arrowAt;
        bool arrowShown;
    };
    // The hint is 70 wide and 50 high (40 of text, 10 of arrow); targets are
    // 40 x 40 in an area 800 wide.
    const SCase cases[] = {
        {"room above", {100.f, 300.f}, true, {85.f, 250.f}, {25.f, 40.f}, true},
        {"no arrow asked", {100.f, 300.f}, false, {85.f, 250.f}, {25.f, 40.f}, false},
        {"near the top", {100.f, 30.f}, false, {85.f, 80.f}, {25.f, -10.f}, true},
        {"past the right edge", {780.f, 300.f}, true, {730.f, 250.f}, {60.f, 40.f}, true},
        {"past the left edge", {0.f, 300.f}, true, {0.f, 250.f}, {10.f, 40.f}, true},
    };
    core::refptr<BaseNode> area(new BaseNode());
    area->setBounds(core::vector3df(800.f, 600.f, 0.f));
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        // The text is shown anew for each row, so the panel is measured afresh and nothing is
        // carried over from the placement before.
        ASSERT_TRUE(hint->showTextHint(L"hello"));
        core::refptr<BaseNode> target(new BaseNode());
        target->setPosition(core::vector3df(row.target.x, row.target.y, 0.f));
        target->updateAbsoluteTransform();
        hint->placeNearTarget(target.get(), core::vector3df(40.f, 40.f, 0.f), area.get(), nullptr, row.showArrow);
        EXPECT_EQ(hint->getBounds().x, 70.f);
        EXPECT_EQ(hint->getBounds().y, 50.f);
        EXPECT_EQ(placeOf(hint), row.hintAt);
        EXPECT_EQ(placeOf(hint->getArrow()), row.arrowAt);
        // Below the target the arrow is shown even when it was not asked for; above it, the
        // showArrow argument decides.
        EXPECT_EQ(hint->getArrow()->isVisible(), row.arrowShown);
        EXPECT_EQ(placeOf(hint->getUpperText()), core::vector2df(0.f, 0.f));
    }
}

TEST_F(HintFixture, ABlockingControlInTheWaySendsTheHintBelow) {
    core::refptr<BaseNode> area(new BaseNode());
    area->setBounds(core::vector3df(800.f, 600.f, 0.f));
    core::refptr<BaseNode> target(new BaseNode());
    target->setPosition(core::vector3df(100.f, 300.f, 0.f));
    target->updateAbsoluteTransform();
    // A panel 100 high at (50, 200) reaches down to y 300, past the top of
    // the hint above the target (250).
    auto* blocker = new ControlNode(SContentKey(), open.scene.get(), open.manager.get());
    blocker->releaseRef();
    blocker->setTemplateName(SNameId("HintItem"));
    ASSERT_NE(blocker->getTemplateRoot(), nullptr);
    // The blocker's extent is set on its template root, as the control takes its look from there.
    // It then covers x 50 to 150 and y 200 to 300, across the hint's place from (85, 250) to (155,
    // 300).
    blocker->getTemplateRoot()->setBounds(core::vector3df(100.f, 100.f, 0.f));
    blocker->setPosition(core::vector3df(50.f, 200.f, 0.f));
    blocker->updateAbsoluteTransform();
    ASSERT_TRUE(hint->showTextHint(L"hello"));
    // The hint moves to 300 + 40 + 10 = 350, leaving the arrow's height free under the target. The
    // area has plenty of room above, so the blocker alone causes the change.
    hint->placeNearTarget(target.get(), core::vector3df(40.f, 40.f, 0.f), area.get(), blocker, false);
    EXPECT_EQ(placeOf(hint), core::vector2df(85.f, 350.f));
    EXPECT_TRUE(hint->getArrow()->isVisible());

    // Higher up it is out of the way.
    blocker->setPosition(core::vector3df(50.f, 100.f, 0.f));
    blocker->updateAbsoluteTransform();
    hint->placeNearTarget(target.get(), core::vector3df(40.f, 40.f, 0.f), area.get(), blocker, false);
    EXPECT_EQ(placeOf(hint), core::vector2df(85.f, 250.f));
}

TEST_F(HintFixture, BasicResourcesStackInPairsAndOtherItemsNever) {
    const SNameId berries("Berries");
    std::vector<SNameId> basics = {Food, Gold, Materials, Stone};
    // The amounts are laid out in the order of their names' keys, not in the order they were
    // added, so the expected list is sorted with the same comparison.
    std::sort(basics.begin(), basics.end());
    GResourceAmounts costs = amounts({{berries, 2}});
    for (SNameId basic : basics)
        costs[basic] = 5;
    ASSERT_TRUE(hint->showItemsHint(costs, GResourceAmounts(), GResourceAmounts(), L"", L"", false));
    EXPECT_EQ(hint->getItemCount(), 5u);
    // Each amount text is one glyph: 5 + 10 beside its item.
    EXPECT_EQ(placeOf(hint->getItemNode(berries)), core::vector2df(10.f, 20.f));
    EXPECT_EQ(placeOf(hint->getItemNode(basics[0])), core::vector2df(55.f, 10.f));
    EXPECT_EQ(placeOf(hint->getItemNode(basics[1])), core::vector2df(55.f, 30.f));
    EXPECT_EQ(placeOf(hint->getItemNode(basics[2])), core::vector2df(100.f, 10.f));
    EXPECT_EQ(placeOf(hint->getItemNode(basics[3])), core::vector2df(100.f, 30.f));
    const BaseNode* amount = hint->getItemNode(berries)->findChildByName(SNameId("Text"), 1);
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->isVisible());
    EXPECT_EQ(placeOf(amount), core::vector2df(25.f, 0.f));
    EXPECT_EQ(hint->getBuildRow()->getBounds().x, 145.f);
    EXPECT_FALSE(hint->getProduceRow()->isVisible());
    EXPECT_FALSE(hint->getEqualSign()->isVisible());
}

TEST_F(HintFixture, ARowNarrowerThanTheTextsWidensAndSpreadsItsColumns) {
    const SNameId berries("Berries");
    // The name is 200 wide, its panel 220; the row of one item 55.
    ASSERT_TRUE(hint->showItemsHint(
        amounts({{berries, 2}}), GResourceAmounts(), GResourceAmounts(), L"abcdefghijklmnopqrst", L"", false));
    BaseNode* row = hint->getBuildRow();
    EXPECT_EQ(hint->getUpperText()->getBounds().x, 220.f);
    // Without its insets the row is 35 wide: it grows by 220 - 35.
    EXPECT_EQ(row->getBounds().x, 240.f);
    EXPECT_EQ(row->findChildByName(SNameId("ItemsBg"), 1)->getBounds().x, 240.f);
    // One column of 20 + 10 (its amount text) between equal gaps of 95.
    EXPECT_EQ(placeOf(hint->getItemNode(berries)), core::vector2df(105.f, 20.f));
    // Under the upper panel of 10 + 10 - 6 + 20.
    EXPECT_EQ(placeOf(row), core::vector2df(0.f, 34.f));
}

TEST_F(HintFixture, BothRowsShareTheWideningAndStandSideBySide) {
    const SNameId berries("Berries");
    const SNameId pie("Pie");
    ASSERT_TRUE(hint->showItemsHint(
        amounts({{berries, 2}}), amounts({{pie, 2}}), GResourceAmounts(), L"abcdefghijklmnopqrst", L"", false));
    // Rows of 45 with the equal sign of 30 between: 100 without the outer
    // insets; each background grows by half of 220 - 70.
    EXPECT_EQ(hint->getBuildRow()->getBounds().x, 120.f);
    EXPECT_EQ(hint->getProduceRow()->getBounds().x, 120.f);
    EXPECT_EQ(hint->getProduceRow()->findChildByName(SNameId("ItemsBg"), 1)->getPosition().x, -10.f)
        << "the produced row's background slides under the equal sign";
    EXPECT_EQ(placeOf(hint->getItemNode(berries)), core::vector2df(45.f, 20.f));
    EXPECT_EQ(placeOf(hint->getItemNode(pie)), core::vector2df(45.f, 20.f));
    EXPECT_EQ(placeOf(hint->getBuildRow()), core::vector2df(0.f, 34.f));
    EXPECT_EQ(placeOf(hint->getEqualSign()), core::vector2df(120.f, 34.f));
    EXPECT_EQ(placeOf(hint->getProduceRow()), core::vector2df(150.f, 34.f));
}

// What counts is the number of basic kinds, not their amounts or the number of items: Gold with
// three Berries stays small, while one Gold with two Stone is big.
TEST_F(HintFixture, TheWindowIsBigForMoreThanOneBasicCost) {
    struct SCase {
        GResourceAmounts costs;
        const char* window;
    };
    const SCase cases[] = {
        {amounts({{Gold, 1}}), "Small"},
        {amounts({{Gold, 1}, {SNameId("Berries"), 3}}), "Small"},
        {amounts({{Gold, 1}, {Stone, 2}}), "Big"},
    };
    for (const SCase& row : cases) {
        // Drops the states logged while the hint was made or by the row before, so the comparison
        // sees just this call. It also demands that the window plays exactly one state.
        windowStates();
        ASSERT_TRUE(hint->showItemsHint(row.costs, GResourceAmounts(), GResourceAmounts(), L"", L"", false));
        EXPECT_EQ(windowStates(), (std::vector<std::string>{row.window}));
    }
}

// The third argument holds the limits by item. Pie has 2 of 5 and so reads "2/5"; cake is below
// its limit too, but its amount of 1 keeps the text hidden.
TEST_F(HintFixture, ProducedAmountsBelowTheirLimitShowTheLimit) {
    const SNameId pie("Pie");
    const SNameId cake("Cake");
    ASSERT_TRUE(hint->showItemsHint(
        GResourceAmounts(), amounts({{pie, 2}, {cake, 1}}), amounts({{pie, 5}, {cake, 5}}), L"", L"", false));
    const auto* pieText = nodeCast<TextNode>(hint->getItemNode(pie)->findChildByName(SNameId("Text"), 1));
    ASSERT_NE(pieText, nullptr);
    EXPECT_EQ(std::wstring(pieText->getText().c_str()), std::wstring(L"2/5"));
    // A single item that is no basic resource shows no amount.
    EXPECT_FALSE(hint->getItemNode(cake)->findChildByName(SNameId("Text"), 1)->isVisible());
    EXPECT_FALSE(hint->getBuildRow()->isVisible());
}

// 41 letters are 410 wide and break at 41 / 2 = 20, leaving 21 on the second line. 40 letters are
// exactly 400 and stay whole, so the limit itself still fits.
TEST_F(HintFixture, AReplicaWiderThan400BreaksInTwoLines) {
    const std::wstring longWord(41, L'a');
    ASSERT_TRUE(hint->showTwoTextHint(L"name", longWord.c_str()));
    const auto* replica = nodeCast<TextNode>(hint->getBuildRow()->findChildByName(SNameId("Replica"), 1));
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(std::wstring(replica->getText().c_str()), std::wstring(20, L'a') + L"\n" + std::wstring(21, L'a'));
    // Its widest line gives the width: 15 + 210 + 15.
    EXPECT_EQ(hint->getBuildRow()->getBounds().x, 240.f);

    const std::wstring fits(40, L'a');
    ASSERT_TRUE(hint->showTwoTextHint(L"name", fits.c_str()));
    EXPECT_EQ(std::wstring(replica->getText().c_str()), fits);
}

TEST_F(HintFixture, CostItemsAreColouredByWhatTheLevelCanPay) {
    const SNameId berries("Berries");
    const SNameId pie("Pie");
    // The level can pay for 1 of 2 Berries and for all 3 Gold, and one of the two workers is free.
    // Pie is not in stock and stands in both the costs and the products, so four items are counted
    // for five entries.
    level->addStock(amounts({{berries, 1}, {Gold, 10}}));
    home->free[Worker1.getId()] = 1;
    const GResourceAmounts costs = amounts({{berries, 2}, {Gold, 3}, {Worker1, 2}, {pie, 1}});
    ASSERT_TRUE(hint->showItemsHint(costs, amounts({{pie, 1}}), GResourceAmounts(), L"pie", L"tasty", false));
    EXPECT_EQ(hint->getItemState(berries), Disabled);
    EXPECT_EQ(hint->getItemState(Gold), Enabled);
    EXPECT_EQ(hint->getItemState(Worker1), Disabled);
    // The item in both rows keeps the produced row's record.
    EXPECT_EQ(hint->getItemState(pie), SNameId("Produce"));
    EXPECT_EQ(hint->getItemCount(), 4u);
    EXPECT_TRUE(hint->getEqualSign()->isVisible());
    EXPECT_TRUE(hint->getProduceRow()->isVisible());

    // The deficits are worked out from the costs against the stock: 2 - 1 Berries and 1 - 0 pie. A
    // kind that is covered has no entry at all, hence the null from find().
    const GResourceAmounts missing = hint->getMissingResources();
    EXPECT_EQ(missing.findOrEmpty(berries), 1);
    EXPECT_EQ(missing.findOrEmpty(pie), 1);
    EXPECT_EQ(missing.find(Gold), nullptr);
    EXPECT_EQ(missing.find(Worker1), nullptr) << "a kind with a free worker is not missing";

    level->addStockAmount(berries, 1);
    // The tint's alpha of 5 makes the hint count as hidden. The stock now covers the Berries, so
    // the unchanged state proves the update was skipped, and at full alpha the same call turns it
    // to Enabled.
    hint->setTintColor(core::color(0x05FFFFFFu));
    hint->updateItemStates();
    EXPECT_EQ(hint->getItemState(berries), Disabled) << "a hidden hint is not re-coloured";
    hint->setTintColor(core::color(0xFFFFFFFFu));
    hint->updateItemStates();
    EXPECT_EQ(hint->getItemState(berries), Enabled);
}

TEST_F(HintFixture, OnlyMissingShowsTheDeficitsOrNothing) {
    const SNameId berries("Berries");
    level->addStock(amounts({{berries, 1}, {Gold, 10}}));
    // With nothing missing the call refuses and leaves no items behind, so a caller can use the
    // result to decide whether to show the hint.
    EXPECT_FALSE(hint->showItemsHint(amounts({{Gold, 3}}), GResourceAmounts(), GResourceAmounts(), L"", L"", true));
    EXPECT_EQ(hint->getItemCount(), 0u);

    // Only basic resources show an amount below 2: the deficit.
    ASSERT_TRUE(hint->showItemsHint(
        amounts({{Gold, 13}, {berries, 4}}), amounts({{SNameId("Pie"), 1}}), GResourceAmounts(), L"a", L"b", true));
    EXPECT_EQ(hint->getItemCount(), 2u);
    ASSERT_NE(hint->getItemNode(berries), nullptr);
    ASSERT_NE(hint->getItemNode(Gold), nullptr);
    const auto* amount = nodeCast<TextNode>(hint->getItemNode(Gold)->findChildByName(SNameId("Text"), 1));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->isVisible());
    EXPECT_EQ(std::wstring(amount->getText().c_str()), std::wstring(L"-3"));
    EXPECT_FALSE(hint->getItemNode(berries)->findChildByName(SNameId("Text"), 1)->isVisible());
    EXPECT_FALSE(hint->getProduceRow()->isVisible());
    EXPECT_FALSE(hint->getUpperText()->isVisible());
    EXPECT_FALSE(hint->getLowerText()->isVisible());
}

// The name's panel is 40 + 20 = 60 wide, less than the row's 110, so the row is not widened and
// its width comes from the replica alone.
TEST_F(HintFixture, TheTwoTextFormPutsTheSecondTextInTheReplica) {
    ASSERT_TRUE(hint->showTwoTextHint(L"name", L"about it"));
    EXPECT_TRUE(hint->getUpperText()->isVisible());
    EXPECT_FALSE(hint->getLowerText()->isVisible());
    BaseNode* row = hint->getBuildRow();
    EXPECT_TRUE(row->isVisible());
    const auto* replica = nodeCast<TextNode>(row->findChildByName(SNameId("Replica"), 1));
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(replica->getText(), core::stringw(L"about it"));
    // The background reaches 15 beyond the text on either side: 15 + 80 + 15.
    EXPECT_EQ(row->getBounds().x, 110.f);
    // Below the upper panel: 10 + 10 - 6 + 20 high.
    EXPECT_EQ(placeOf(row), core::vector2df(0.f, 34.f));
}

TEST_F(HintFixture, TheLevelMayGoBeforeOrAfterTheHint) {
    // The hint does not keep its level alive: once the fixture's reference is gone, getLevel()
    // gives null. The show calls then return false and the other two do nothing or return an empty
    // result.
    level = nullptr;
    EXPECT_EQ(hint->getLevel(), nullptr);
    EXPECT_FALSE(hint->showTwoTextHint(L"a", L"b"));
    EXPECT_FALSE(hint->showItemsHint(amounts({{Gold, 1}}), {}, {}, L"a", L"b", false));
    hint->updateItemStates();
    EXPECT_TRUE(hint->getMissingResources().empty());

    core::refptr<GGameLevelScene> second(new GGameLevelScene());
    {
        // The other order: this hint is destroyed at the end of the block while its level still
        // lives, and destroying the level afterwards must not reach for it.
        core::refptr<GHintNode> own(new GHintNode());
        own->setLevel(second.get());
        EXPECT_EQ(own->getLevel(), second.get());
    }
    second = nullptr;
}

} // namespace qen
