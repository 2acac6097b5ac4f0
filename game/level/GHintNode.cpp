/*
 * Builds a hint window beside a target object in one of three forms: a single text, a text over a
 * replica, or rows of cost and produced items. applyTemplate looks up the parts, a show method
 * fills and measures them, and placeNearTarget then uses those sizes to put the window above or
 * below the target. The items form remembers its costs, limits and item nodes, so updateItemStates
 * can later refresh the cost icons without rebuilding the rows. The show methods return false when
 * a part they need is absent.
 */
#include "game/level/GHintNode.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GResourcesPanel.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"

#include <algorithm>
#include <cmath>

namespace qen {

namespace {

const SNameId kBuild("Build");
const SNameId kProduce("Produce");
const SNameId kEqual("Equal");
const SNameId kUpperText("UpperText");
const SNameId kLowerText("LowerText");
const SNameId kArrow("Arrow");
const SNameId kText("Text");
const SNameId kBg("Bg");
const SNameId kItemsBg("ItemsBg");
const SNameId kReplica("Replica");
const SNameId kSingle("Single");
const SNameId kNoSingle("NoSingle");
const SNameId kSmall("Small");
const SNameId kBig("Big");
const SNameId kSingleline("Singleline");
const SNameId kMultiline("Multiline");
// Same text as kProduce, but used as the state of a produced item, while kProduce names the row.
const SNameId kProduceState("Produce");
const SNameId kHintUp("HintUp");
const SNameId kHintDown("HintDown");

// A replica wider than this breaks into two lines.
constexpr f32 kReplicaMaxWidth = 400.f;
// Items and their amount texts are this far apart.
constexpr f32 kItemSpacing = 10.f;
constexpr f32 kAmountTextGap = 5.f;
// A stacked pair of basic resources keeps this margin to the row's edges.
constexpr f32 kStackMargin = 10.f;
// Icons this high or higher need the big window.
constexpr f32 kSmallIconLimit = 40.f;
// Children closer than this in x belong to one column.
constexpr f32 kColumnTolerance = 7.f;
// Below this alpha the hint is taken as hidden.
constexpr u32 kVisibleAlpha = 10;

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2. Positions pass through here to land on whole
// units.
f32 rounded(f32 value) { return std::floor(value + 0.5f); }

// Accepts a null row, so itemTemplateOf and the layout code can pass on a part that was not found.
NineGridSpriteNode* itemsBgOf(const BaseNode* row) {
    return row ? nodeCast<NineGridSpriteNode>(row->findChildByName(kItemsBg, 1)) : nullptr;
}

// The item template: the first child of the row's "ItemsBg".
ControlNode* itemTemplateOf(const BaseNode* row) {
    const NineGridSpriteNode* back = itemsBgOf(row);
    return back && !back->getChildren().empty() ? nodeCast<ControlNode>(back->getChildren()[0]) : nullptr;
}

// The "Bg" sprite under an item's template root, which gives its size.
SpriteNode* itemBgOf(const BaseNode* item) {
    const ControlNode* control = nodeCast<ControlNode>(item);
    const ControlNode* look = control ? control->getTemplateRoot() : nullptr;
    return look ? nodeCast<SpriteNode>(look->findChildByName(kBg, 1)) : nullptr;
}

// An item's size is its icon's; other nodes have their bounds.
core::vector3df sizeOf(const BaseNode* node) {
    if (const SpriteNode* bg = itemBgOf(node))
        return bg->getBounds();
    return node->getBounds();
}

// A null node counts as hidden, which lets the width and height helpers below return 0 for an
// absent part.
bool isShown(const BaseNode* node) { return node && node->isVisible(); }

f32 widthIfShown(const BaseNode* node) { return isShown(node) ? node->getBounds().x : 0.f; }

f32 heightIfShown(const BaseNode* node) { return isShown(node) ? node->getBounds().y : 0.f; }

void setVisibleIf(BaseNode* node, bool visible) {
    if (node)
        node->setVisible(visible);
}

// Height and depth are kept. Unlike setVisibleIf, this needs a node that is not null.
void setWidth(BaseNode* node, f32 width) {
    const core::vector3df& bounds = node->getBounds();
    node->setBounds(core::vector3df(width, bounds.y, bounds.z));
}

void moveTo(BaseNode* node, f32 x, f32 y) { node->setPosition(core::vector3df(x, y, node->getPosition().z)); }

// Every child but the first goes.
void detachAllButFirst(BaseNode* parent) {
    // The first child is the item template that fillItemsRow clones, so removing it would leave
    // later hints without items.
    while (parent->getChildren().size() > 1)
        parent->removeChild(parent->getChildren().getLast());
}

} // namespace

GHintNode::GHintNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

GHintNode::~GHintNode() = default;

void GHintNode::setLevel(GGameLevelScene* level) { Level = level; }

GGameLevelScene* GHintNode::getLevel() const { return Level.get(); }

const IWorkerSource* GHintNode::workerSource() const { return Level ? Level->workerSource() : nullptr; }

// Without a scene manager the parts are not looked up. The base call comes first because
// findTemplateChild needs the template in place.
void GHintNode::applyTemplate() {
    if (!getSceneManager())
        return;
    ControlNode::applyTemplate();
    BuildRow = findTemplateChild(kBuild);
    ProduceRow = findTemplateChild(kProduce);
    EqualSign = findTemplateChild(kEqual);
    UpperText = findTemplateChild(kUpperText);
    LowerText = findTemplateChild(kLowerText);
    Arrow = findTemplateChild(kArrow);
}

BaseNode* GHintNode::getItemNode(SNameId item) const {
    const auto* row = ItemRows.find(item);
    return row ? row->getValue().Node.get() : nullptr;
}

SNameId GHintNode::getItemState(SNameId item) const {
    const auto* row = ItemRows.find(item);
    return row ? row->getValue().State : SNameId();
}

void GHintNode::clearItemRows() { ItemRows.clear(); }

// --- Text panels and the text forms ----------------------------------------------------

void GHintNode::layoutTextPanel(BaseNode* panel, const core::stringw& text, bool first, bool second) {
    if (!panel)
        return;
    // An empty text hides the panel, so upperHeight and getTotalHeight then leave no room for it.
    if (text.empty()) {
        panel->setVisible(false);
        return;
    }
    panel->setVisible(true);
    TextNode* label = nodeCast<TextNode>(panel->findChildByName(kText, 1));
    NineGridSpriteNode* back = nodeCast<NineGridSpriteNode>(panel->findChildByName(kBg, 1));
    if (!label || !back)
        return;
    // The text must be set before its widest line and height are read.
    label->setText(text);
    const core::vector2df& topLeft = back->getTopLeftDelta();
    const core::vector2df& bottomRight = back->getBottomRightDelta();
    const f32 textWidth = label->getWidestLine();
    const f32 width = rounded(topLeft.x + textWidth + bottomRight.x);
    // Panels of the two-text and items forms are a little tighter. With insets of 10 and 12 and a
    // text 20 high, an upper panel is 10 + 12 - 6 + 20 = 36 high, a lower one 34.
    const f32 extra = !second ? 0.f : (first ? -6.f : -8.f);
    back->setBounds(
        core::vector3df(width, topLeft.y + bottomRight.y + extra + label->getTextHeight(), back->getBounds().z));
    panel->setBounds(back->getBounds());
    // Centres the text: a width of 120 and a text of 100 with the back at 0 give x = 10.
    label->setPosition(core::vector3df(
        (width + back->getPosition().x - textWidth) * 0.5f, back->getPosition().y + topLeft.y, label->getPosition().z));
}

// Hides both rows and the equal sign, so getRowsWidth becomes 0 and placeNearTarget takes the
// window's width from UpperText.
bool GHintNode::showTextHint(const core::stringw& text) {
    if (!BuildRow || !EqualSign || !ProduceRow || !UpperText || !LowerText)
        return false;
    // CostItems may still hold the costs of an earlier hint. With no item rows left,
    // updateItemStates finds nothing to change for them.
    clearItemRows();
    UpperText->setState(kSingle);
    layoutTextPanel(UpperText, text, true, false);
    const BaseNode* back = UpperText->findChildByName(kBg, 1);
    if (!UpperText->findChildByName(kText, 1) || !back)
        return false;
    UpperText->setBounds(back->getBounds());
    LowerText->setVisible(false);
    EqualSign->setVisible(false);
    ProduceRow->setVisible(false);
    BuildRow->setVisible(false);
    return true;
}

f32 GHintNode::upperHeight() const { return heightIfShown(UpperText); }

// The upper text gets a panel, while the lower one goes into the build row as its replica. The
// rows then start at the height of the upper panel.
bool GHintNode::showTwoTextHint(const core::stringw& upper, const core::stringw& lower) {
    if (!Level || !BuildRow || !EqualSign || !ProduceRow)
        return false;
    clearItemRows();
    if (UpperText)
        UpperText->setState(kNoSingle);
    layoutTextPanel(UpperText, upper, true, true);
    setVisibleIf(LowerText, false);
    fillReplicaRow(BuildRow, lower);
    EqualSign->setVisible(false);
    ProduceRow->setVisible(false);
    equaliseRowWidths(true);
    stackRows(upperHeight());
    return true;
}

// Breaks at the space nearest the middle. "one two three" has 13 characters and its middle at 6;
// the spaces at 7 and 3 are 1 and 3 away, so the break goes in at 7. On a tie the earlier space
// wins, and a text without spaces is broken at the middle itself.
core::stringw GHintNode::breakAtMiddle(const core::stringw& text) {
    const s32 length = static_cast<s32>(text.size());
    const s32 middle = length / 2;
    s32 after = -1;
    for (s32 i = middle; i < length && after < 0; ++i)
        if (text[static_cast<u32>(i)] == L' ')
            after = i;
    s32 before = -1;
    // For an empty text length - 1 is -1, so the loop does not run and no character is read.
    for (s32 i = std::min(middle, length - 1); i >= 0 && before < 0; --i)
        if (text[static_cast<u32>(i)] == L' ')
            before = i;
    s32 at = middle;
    if (after >= 0 && before >= 0)
        at = (after - middle < middle - before) ? after : before;
    else if (after >= 0)
        at = after;
    else if (before >= 0)
        at = before;
    core::stringw broken = text;
    broken.insert(L'\n', static_cast<u32>(at));
    return broken;
}

// Reuses an item row for text: the template is hidden, old item clones are removed and the replica
// is shown. fillItemsRow undoes this by hiding the replica again.
bool GHintNode::fillReplicaRow(BaseNode* row, const core::stringw& text) {
    NineGridSpriteNode* back = itemsBgOf(row);
    TextNode* replica = row ? nodeCast<TextNode>(row->findChildByName(kReplica, 1)) : nullptr;
    ControlNode* itemTemplate = itemTemplateOf(row);
    if (!back || !replica || !itemTemplate)
        return false;
    if (ControlNode* look = getTemplateRoot())
        look->setState(kSmall);
    itemTemplate->setVisible(false);
    replica->setVisible(true);
    detachAllButFirst(back);

    replica->setText(text);
    if (replica->getWidestLine() > kReplicaMaxWidth) {
        CDictionary* dictionary = getDictionary();
        // The middle is sought in the dictionary's expansion when there is a dictionary, so the
        // break falls in the expanded words.
        replica->setText(breakAtMiddle(dictionary ? dictionary->expand(text) : text));
        replica->setState(kMultiline);
    } else {
        replica->setState(kSingleline);
    }
    // Measured again, because a broken text is narrower than the one tested above.
    const f32 textWidth = replica->getWidestLine();
    setWidth(replica, textWidth);
    replica->setWordWrap(replica->getWordWrap());
    const f32 inset = replica->getPosition().x - back->getPosition().x;
    // The replica's left inset is repeated on the right: an inset of 15 and a text of 200 make the
    // back 230 wide.
    setWidth(back, 2.f * inset + textWidth);
    row->setBounds(core::vector3df(back->getBounds().x, back->getBounds().y, 0.f));
    row->setVisible(true);
    return true;
}

// --- The items form ----------------------------------------------------------------------

GResourceAmounts GHintNode::getDeficits(const GResourceAmounts& items) const {
    GResourceAmounts deficits;
    const IWorkerSource* home = workerSource();
    for (auto it = items.getIterator(); !it.atEnd(); ++it) {
        const SNameId item = it->getKey();
        // Kinds with residents at home are counted by their free workers, everything else by the
        // stock.
        const s32 have =
            home && home->getResidentCount(item) > 0 ? home->getFreeWorkerCount(item) : Level->getStockAmount(item);
        // Deficits are negative: 3 at hand for a need of 5 gives -2. Covered items get no entry,
        // so an empty result means nothing is lacking.
        if (have < it->getValue())
            deficits[item] = have - it->getValue();
    }
    return deficits;
}

// Works on the costs of the last items hint and gives positive amounts, unlike getDeficits: 3 in
// stock for a cost of 5 gives 2. An item with even one free worker at home is not reported.
GResourceAmounts GHintNode::getMissingResources() const {
    GResourceAmounts missing;
    const IWorkerSource* home = workerSource();
    if (!home)
        return missing;
    for (auto it = CostItems.getIterator(); !it.atEnd(); ++it) {
        const SNameId item = it->getKey();
        const s32 have = Level->getStockAmount(item);
        if (home->getFreeWorkerCount(item) <= 0 && have < it->getValue())
            missing[item] = it->getValue() - have;
    }
    return missing;
}

// Basic resources come last, side by side, which is what lets fillItemsRow stack them in pairs.
// Within a group the order of the map is kept, and zero amounts are dropped.
core::array<GItemAmount> GHintNode::orderItems(const GResourceAmounts& items) const {
    const IWorkerSource* home = workerSource();
    // 0: items with free workers at home, 1: other items, 2: basic resources.
    auto groupOf = [&](SNameId item) {
        if (GGameLevelScene::isBasicResource(item))
            return 2;
        return home && home->getFreeWorkerCount(item) > 0 ? 0 : 1;
    };
    core::array<GItemAmount> ordered;
    for (int group = 0; group < 3; ++group)
        for (auto it = items.getIterator(); !it.atEnd(); ++it)
            if (it->getValue() != 0 && groupOf(it->getKey()) == group)
                ordered.push_back({it->getKey(), it->getValue()});
    return ordered;
}

// A worker kind may be covered by free workers or by stock; one of the two is enough.
SNameId GHintNode::itemRowState(SNameId item, s32 amount) const {
    const bool covered =
        (Level->isWorkerKind(item) && Level->hasFreeWorkers(item, amount)) || Level->hasStockAmount(item, amount);
    return covered ? GameNameConstants::Enabled : GameNameConstants::Disabled;
}

f32 GHintNode::formatAmountText(
    BaseNode* item, const core::vector3df& itemSize, SNameId id, s32 amount, bool costKind) {
    // The returned width includes the gap after the icon, and is 0 without a shown text, so the
    // caller can add it straight to the row.
    TextNode* label = nodeCast<TextNode>(item->findChildByName(kText, 1));
    if (!Level || !label)
        return 0.f;
    const GObjectsConfiguration* objects = Level->getObjectsConfiguration();
    const GBuildingConfiguration* record = objects ? objects->findBuildingTemplate(id) : nullptr;
    const bool amountAllowed = !record || record->AmountVisible;
    // A single piece goes without a number unless it is a basic resource. An item without a
    // building record counts as allowed.
    if (!amountAllowed || !(amount > 1 || GGameLevelScene::isBasicResource(id))) {
        label->setVisible(false);
        return 0.f;
    }
    const wchar_t delimiter = gameThousandsDelimiter();
    core::stringw text = core::formatThousands(amount, delimiter);
    const s32 limit = Limits.findOrEmpty(id);
    // Produced items show their limit while below it: 5 with a limit of 20 reads "5/20". At 20 or
    // above, or without a limit, the amount stands alone.
    if (!costKind && Limits.find(id) && amount < limit) {
        text += L"/";
        text += core::formatThousands(limit, delimiter);
    }
    label->setVisible(true);
    label->setText(text);
    moveTo(label, rounded(itemSize.x + kAmountTextGap), rounded((itemSize.y - label->getBounds().y) / 2.f));
    return kAmountTextGap + label->getWidestLine();
}

bool GHintNode::fillItemsRow(BaseNode* row, const GResourceAmounts& items, bool costKind, bool overlap) {
    if (!row)
        return false;
    // An empty row is hidden, which makes it count as zero width and height in the layout.
    if (items.empty()) {
        row->setVisible(false);
        return false;
    }
    setVisibleIf(row->findChildByName(kReplica, 1), false);
    NineGridSpriteNode* back = itemsBgOf(row);
    ControlNode* itemTemplate = itemTemplateOf(row);
    if (!back || !itemTemplate)
        return false;
    itemTemplate->setVisible(false);
    const f32 left = back->getTopLeftDelta().x;
    const f32 height = back->getBounds().y;
    f32 x = left;
    detachAllButFirst(back);

    BaseNode* previous = nullptr;
    bool stackNext = false;
    f32 columnTextWidth = 0.f;
    for (const GItemAmount& entry : orderItems(items)) {
        // Clones are made from the hidden template, hence the setVisible(true) below.
        BaseNode* item = itemTemplate->cloneNode(back, getSceneManager());
        item->setState(entry.Item);
        const SNameId state = costKind ? itemRowState(entry.Item, entry.Amount) : kProduceState;
        item->setState(state);
        // Remembers the node and its state for getItemNode, getItemState and updateItemStates.
        SItemRow& record = ItemRows[entry.Item];
        record.Node = item;
        record.State = state;
        item->setVisible(true);
        // Without a "Bg" sprite there is no icon size to lay out by, so the item takes no room in
        // the row.
        if (!itemBgOf(item))
            continue;
        const core::vector3df size = sizeOf(item);
        const f32 textWidth = formatAmountText(item, size, entry.Item, entry.Amount, costKind);
        // A second basic resource goes under the first instead of to its right. The flag is then
        // cleared, so a third starts a new column and four make two columns.
        if (stackNext && previous) {
            const core::vector3df previousSize = sizeOf(previous);
            // Both icons share the centre of the wider one. With the first at x = 10 and 30 wide
            // and the second 40 wide, the centre is 30, so they land at 15 and 10.
            const f32 centre = previous->getPosition().x + std::max(size.x, previousSize.x) / 2.f;
            previous->setPosition(core::vector3df(rounded(centre - previousSize.x / 2.f), kStackMargin, 1.f));
            item->setPosition(
                core::vector3df(rounded(centre - size.x / 2.f), rounded(height - previousSize.y - kStackMargin), 1.f));
            // The first icon has already advanced x, so just the extra width of the second, and
            // below that of its text, is added.
            if (size.x - previousSize.x > 0.f)
                x += size.x - previousSize.x;
            if (textWidth > columnTextWidth)
                x += textWidth - columnTextWidth;
            stackNext = false;
        } else {
            item->setPosition(core::vector3df(rounded(x), rounded(height / 2.f - size.y / 2.f), 1.f));
            // An icon 30 wide with a text width of 25, starting at 10, moves x to 10 + 30 + 10 +
            // 25 = 75.
            x += size.x + kItemSpacing + textWidth;
            stackNext = GGameLevelScene::isBasicResource(entry.Item);
            columnTextWidth = textWidth;
        }
        previous = item;
    }

    // Takes off the spacing added after the last item and adds the right inset.
    const f32 width = x - kItemSpacing + back->getBottomRightDelta().x;
    // When both rows are used, each row counts as narrower than its back by the left inset, and
    // the produce back also shifts left by it. A back 100 wide with an inset of 10 gives a row of
    // 90, and the produce back starts at -10.
    const f32 backX = costKind || !overlap ? 0.f : -left;
    back->setPosition(core::vector3df(backX, back->getPosition().y, back->getPosition().z));
    back->setBounds(core::vector3df(width, height, back->getBounds().z));
    row->setBounds(core::vector3df(overlap ? width - left : width, height, row->getBounds().z));
    row->setVisible(true);
    return true;
}

void GHintNode::chooseWindowSize(const GResourceAmounts& costs, const GResourceAmounts& produced) {
    ControlNode* look = getTemplateRoot();
    // The produce row's template icon serves as a gauge: measure switches it to an item's state
    // and reads the height.
    SpriteNode* icon = itemBgOf(itemTemplateOf(ProduceRow));
    bool small = true;
    u32 basicCosts = 0;
    auto measure = [&](SNameId item) {
        if (!icon)
            return;
        icon->setState(item);
        if (!(icon->getBounds().y < kSmallIconLimit))
            small = false;
    };
    for (auto it = costs.getIterator(); !it.atEnd(); ++it) {
        if (it->getValue() <= 0)
            continue;
        measure(it->getKey());
        basicCosts += GGameLevelScene::isBasicResource(it->getKey()) ? 1 : 0;
    }
    for (auto it = produced.getIterator(); !it.atEnd(); ++it)
        if (it->getValue() > 0)
            measure(it->getKey());
    // Two basic costs would be stacked, so they need the big window even if all icons are low.
    if (look)
        look->setState(small && basicCosts <= 1 ? kSmall : kBig);
}

bool GHintNode::showItemsHint(const GResourceAmounts& costs,
                              const GResourceAmounts& produced,
                              const GResourceAmounts& limits,
                              const core::stringw& upper,
                              const core::stringw& lower,
                              bool onlyMissing) {
    if (!Level || !workerSource() || !BuildRow || !EqualSign || !ProduceRow)
        return false;
    // With onlyMissing the build row shows the deficits, and the produced items and both texts are
    // left out.
    const GResourceAmounts costRow = onlyMissing ? getDeficits(costs) : costs;
    const GResourceAmounts producedRow = onlyMissing ? GResourceAmounts() : produced;
    // Leaves before anything is changed, so the hint's former content stays when nothing is
    // missing.
    if (onlyMissing && costRow.empty())
        return false;
    clearItemRows();
    if (UpperText)
        UpperText->setState(kNoSingle);
    if (onlyMissing) {
        setVisibleIf(UpperText, false);
        setVisibleIf(LowerText, false);
    } else {
        layoutTextPanel(UpperText, upper, true, true);
        layoutTextPanel(LowerText, lower, false, true);
    }
    // The full costs are kept even when just the deficits are shown, since updateItemStates and
    // getMissingResources compare whole costs with the stock.
    CostItems = costs;
    ProducedItems = produced;
    // Must be set before the rows are filled, because formatAmountText reads the limits.
    Limits = limits;
    OnlyMissing = onlyMissing;

    // The window's state is chosen before the rows are filled, as it may affect the sizes measured
    // from here on.
    chooseWindowSize(costRow, producedRow);
    const f32 top = upperHeight();
    fillItemsRow(BuildRow, costRow, true, !producedRow.empty());
    EqualSign->setVisible(!producedRow.empty());
    fillItemsRow(ProduceRow, producedRow, false, !costRow.empty());
    equaliseRowWidths(false);
    stackRows(top);
    return true;
}

// --- Layout --------------------------------------------------------------------------------

f32 GHintNode::getRowsWidth() const {
    return widthIfShown(BuildRow) + widthIfShown(EqualSign) + widthIfShown(ProduceRow);
}

// Widens the rows when a text panel is wider than they are, so that the panel does not stick out.
// Rows that are wide enough stay as they are.
void GHintNode::equaliseRowWidths(bool withInsets) {
    NineGridSpriteNode* buildBack = itemsBgOf(BuildRow);
    NineGridSpriteNode* produceBack = itemsBgOf(ProduceRow);
    const f32 buildLeft = buildBack ? buildBack->getTopLeftDelta().x : 0.f;
    const f32 produceLeft = produceBack ? produceBack->getTopLeftDelta().x : 0.f;
    const f32 produceRight = produceBack ? produceBack->getBottomRightDelta().x : 0.f;
    f32 rowsWidth = getRowsWidth();
    if (!withInsets)
        rowsWidth -= buildLeft + produceRight;
    const f32 textWidth = std::max(widthIfShown(UpperText), widthIfShown(LowerText));
    if (!(textWidth > rowsWidth))
        return;
    // The equal sign keeps its width, so the rows must fill the rest: a text of 240 over rows of
    // 200 with a sign of 20 gives 240 - 180 = 60, or 30 for each of two rows.
    const f32 extra = textWidth - (rowsWidth - widthIfShown(EqualSign));
    const bool buildShown = isShown(BuildRow);
    const bool produceShown = isShown(ProduceRow);
    if (buildShown && produceShown) {
        if (!buildBack || !produceBack)
            return;
        setWidth(buildBack, buildBack->getBounds().x + extra / 2.f);
        setWidth(produceBack, produceBack->getBounds().x + extra / 2.f);
        setWidth(BuildRow, buildBack->getBounds().x - produceRight);
        setWidth(ProduceRow, produceBack->getBounds().x - produceLeft);
        alignRowItems(BuildRow, buildLeft, produceRight);
        alignRowItems(ProduceRow, produceLeft, produceRight);
        return;
    }
    // A row shown alone takes the whole extra width.
    BaseNode* row = buildShown ? BuildRow.get() : (produceShown ? ProduceRow.get() : nullptr);
    NineGridSpriteNode* back = itemsBgOf(row);
    if (!back)
        return;
    setWidth(back, back->getBounds().x + extra);
    setWidth(row, back->getBounds().x);
    alignRowItems(row, back->getTopLeftDelta().x, back->getBottomRightDelta().x);
}

namespace {

// A column's width: the child's, plus its amount text when its first child
// is a shown text.
f32 columnWidthOf(const BaseNode* child) {
    f32 width = sizeOf(child).x;
    const TextNode* label = child->getChildren().empty() ? nullptr : nodeCast<TextNode>(child->getChildren()[0]);
    if (label && label->isVisible())
        width += label->getWidestLine();
    return width;
}

} // namespace

// Spreads the columns evenly, first counting and measuring them, then moving them. The hidden
// template is skipped, so a row that holds a replica has no columns and nothing moves.
void GHintNode::alignRowItems(BaseNode* row, f32 left, f32 right) {
    NineGridSpriteNode* back = itemsBgOf(row);
    if (!back)
        return;
    f32 lastX = -5.f;
    f32 sum = 0.f;
    u32 columns = 0;
    for (const BaseNode* child : back->getChildren()) {
        if (!child->isVisible())
            continue;
        const f32 x = child->getPosition().x;
        if (std::fabs(x - lastX) >= kColumnTolerance) {
            ++columns;
            // A column counts with the width of its first child; a stacked item below it adds
            // nothing.
            sum += columnWidthOf(child);
            lastX = x;
        }
    }
    // The free space is split before, between and after the columns: a row of 200 with insets of
    // 10 and two columns totalling 120 leaves 60 / 3 = 20. The added 1 also avoids a division by
    // zero without columns.
    const f32 gap = (row->getBounds().x - left - right - sum) / static_cast<f32>(columns + 1);
    f32 cursor = left + gap;
    f32 lastStart = 0.f;
    f32 placedX = 0.f;
    for (BaseNode* child : back->getChildren()) {
        if (!child->isVisible())
            continue;
        const f32 x = child->getPosition().x;
        if (std::fabs(x - lastStart) > kColumnTolerance) {
            placedX = rounded(cursor);
            // Keeps the old x, not the new one, because the next child has not been moved yet and
            // is compared by its old place.
            lastStart = x;
            cursor += columnWidthOf(child) + gap;
        }
        moveTo(child, placedX, rounded(child->getPosition().y));
    }
}

// Places the shown parts from left to right at one height. A hidden part takes no room, so the
// next one moves up to its place.
void GHintNode::stackRows(f32 top) {
    f32 x = 0.f;
    for (BaseNode* node : {BuildRow.get(), EqualSign.get(), ProduceRow.get()}) {
        if (!isShown(node))
            continue;
        moveTo(node, rounded(x), rounded(top));
        x += node->getBounds().x;
    }
}

f32 GHintNode::getTotalHeight() const {
    // The rows stand side by side, so the tallest one counts. The arrow's height is included even
    // when it is hidden.
    const f32 rows = std::max({heightIfShown(BuildRow), heightIfShown(EqualSign), heightIfShown(ProduceRow)});
    return rows + (Arrow ? Arrow->getBounds().y : 0.f) + heightIfShown(UpperText) + heightIfShown(LowerText);
}

// --- Placement -----------------------------------------------------------------------------

void GHintNode::placeNearTarget(
    BaseNode* target, const core::vector3df& targetSize, BaseNode* area, ControlNode* blocker, bool showArrow) {
    // Needs the sizes left by a show method, so it is called after one.
    if (!target || !area || !BuildRow || !ProduceRow || !EqualSign || !UpperText || !LowerText || !Arrow)
        return;
    Arrow->setVisible(showArrow);
    const f32 rowsWidth = getRowsWidth();
    const f32 width = rowsWidth > 0.f ? rowsWidth : UpperText->getBounds().x;
    const f32 height = getTotalHeight();
    setBounds(core::vector3df(width, height, getBounds().z));

    // Points in the space of the hint's parent.
    auto toParentSpace = [this](core::vector2df point) {
        core::vector2df local = point;
        if (getParent())
            getParent()->absoluteToLocal(point, local);
        return local;
    };
    const core::matrix4& targetWorld = target->getAbsoluteTransform();
    // Elements 12 and 13 of the matrix are its x and y translation.
    core::vector2df origin(targetWorld[12], targetWorld[13]);
    // A target mirrored in x extends to the left of its origin, so its width is taken off to get
    // the left edge.
    if (target->getScale().x == -1.f)
        origin.x -= targetSize.x;
    const core::vector2df at = toParentSpace(origin);
    const f32 tx = rounded(at.x);
    const f32 ty = rounded(at.y);

    // Above is the first choice and needs room: a target at y = 200 and a height of 150 leave 50.
    bool above = ty - height > 0.f;
    if (above && blocker && blocker->getTemplateRoot() && blocker->getParent()) {
        const core::matrix4& blockerWorld = blocker->getAbsoluteTransform();
        const core::vector2df corner = toParentSpace(core::vector2df(blockerWorld[12], blockerWorld[13]));
        const f32 blockerBottom = corner.y + blocker->getTemplateRoot()->getBounds().y;
        // The hint stays above if it ends left of the blocker or starts under it. With its top at
        // 120, a blocker ending at 100 is no obstacle, while one ending at 130 sends the hint
        // below unless it lies farther right.
        above = tx + width < corner.x || blockerBottom < ty - height;
    }
    const f32 arrowHeight = Arrow->getBounds().y;
    f32 y = 0.f;
    if (above) {
        y = ty - height;
    } else {
        // Leaves a strip for the arrow between target and hint, and so shows the arrow even if
        // showArrow is false. A target at 200 that is 50 high and an arrow of 20 give y = 270.
        y = ty + targetSize.y + arrowHeight;
        Arrow->setVisible(true);
    }
    setState(above ? kHintUp : kHintDown);
    // With no width there is nothing to point at, so the hint keeps its old position.
    if (width == 0.f) {
        Arrow->setVisible(false);
        return;
    }

    const bool buildShown = BuildRow->isVisible();
    const f32 buildX = buildShown ? BuildRow->getPosition().x : 0.f;
    const f32 buildY = buildShown ? BuildRow->getPosition().y : 0.f;
    const f32 buildHeight = buildShown ? BuildRow->getBounds().y : 0.f;
    // Over the build row, or at the top without one.
    if (UpperText->isVisible())
        moveTo(UpperText,
               (buildX + width - UpperText->getBounds().x) / 2.f,
               buildShown ? buildY - UpperText->getBounds().y : 0.f);
    if (LowerText->isVisible())
        moveTo(LowerText, (buildX + width - LowerText->getBounds().x) / 2.f, buildY + buildHeight);

    const f32 centre = tx + targetSize.x / 2.f;
    const f32 left = centre - width / 2.f;
    const f32 areaWidth = area->getBounds().x;
    f32 x = 0.f;
    // Keeps the hint inside the area. With an area of 800, a width of 300 and a target centre of
    // 700, left is 550 and the hint would end at 850, so x becomes 500. A left edge at or below 0
    // gives x = 0.
    if (left > 0.f && left + width >= areaWidth)
        x = areaWidth - width;
    else if (left > 0.f)
        x = left;
    // The arrow is placed from the final x, so it still points at the target's centre after the
    // hint was pushed sideways. Above the target it takes the bottom strip of the hint's height;
    // below, it sits just over the hint's top.
    moveTo(
        Arrow, rounded(centre - x - Arrow->getBounds().x / 2.f), rounded(above ? height - arrowHeight : -arrowHeight));
    moveTo(this, rounded(x), rounded(y));
}

// Refreshes the cost icons as stock and free workers change. Produced items are not in CostItems
// and keep their state unless the same item is also a cost.
void GHintNode::updateItemStates() {
    if (getTintColor().getAlpha() < kVisibleAlpha || !Level)
        return;
    for (auto it = CostItems.getIterator(); !it.atEnd(); ++it) {
        if (it->getValue() <= 0)
            continue;
        auto* row = ItemRows.find(it->getKey());
        if (!row || !row->getValue().Node)
            continue;
        const SNameId state = itemRowState(it->getKey(), it->getValue());
        // The state is set just when it differs, so repeated calls do not set the same state again
        // on the node.
        if (state != row->getValue().State) {
            row->getValue().Node->setState(state);
            row->getValue().State = state;
        }
    }
}

} // namespace qen
