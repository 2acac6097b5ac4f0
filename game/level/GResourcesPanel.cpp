/*
 * Shows a level's stock as a row of entries sized to their numbers. setup binds the nodes and
 * measures the minimum width, update writes the amounts and then layOut places the entries, so
 * setup has to come first. The entries hold plain pointers to nodes, so setup must run again when
 * the panel's children are rebuilt.
 */
#include "game/level/GResourcesPanel.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/TextNode.h"

#include <algorithm>
#include <cmath>

namespace qen {

namespace {

const SNameId kPanelName("ResourcesPanel");
const SNameId kBackgroundName("Bg");
const SNameId kHighlightBackgroundName("BgHighlight");
const SNameId kTextName("Text");
const SNameId kHighlightState("Highlight");
// The narrowest number an entry makes room for.
const wchar_t* const kMinimumText = L"000";
// The next entry starts inside the right margin of the one before.
constexpr f32 kRightMarginShare = 3.5f;

} // namespace

wchar_t gameThousandsDelimiter() {
    static const core::stringw key(L"%ThousandsDelimiter%");
    CDictionary* dictionary = getDictionary();
    const core::stringw text = dictionary ? dictionary->expand(key) : key;
    // Text that comes back as the key itself counts as no translation; of a longer text only the
    // first character is used.
    return text.empty() || text == key ? L',' : text[0];
}

void GResourcesPanel::setup(BaseNode* parent) {
    Panel = nullptr;
    Entries.clear();
    if (!parent)
        return;
    BaseNode* panel = parent->findChildByName(kPanelName, 1);
    if (!panel)
        return;
    panel->grab();
    Panel = panel;
    for (BaseNode* child : panel->getChildren()) {
        SEntry entry;
        entry.Resource = child->getName();
        entry.Background = nodeCast<NineGridSpriteNode>(child->findChildByName(kBackgroundName, 1));
        entry.HighlightBackground = nodeCast<NineGridSpriteNode>(child->findChildByName(kHighlightBackgroundName, 1));
        entry.Text = nodeCast<TextNode>(child->findChildByName(kTextName, 1));
        // The number and its background are both dereferenced later without a test, so a child
        // lacking either gets no entry.
        if (!entry.Background || !entry.Text)
            continue;
        entry.Text->setText(kMinimumText);
        // Rounded to the nearest whole unit: 41.6 becomes 42.
        entry.MinimumTextWidth = std::floor(entry.Text->getWidestLine() + 0.5f);
        Entries.push_back(entry);
    }
}

f32 GResourcesPanel::update() {
    const wchar_t delimiter = gameThousandsDelimiter();
    for (SEntry& entry : Entries) {
        const s32 amount = Level ? Level->getStockAmount(entry.Resource) : 0;
        entry.Text->setText(core::formatThousands(amount, delimiter));
        BaseNode* node = entry.Text->getParent();
        // ShownAmount starts at 0, so the first update highlights any positive stock. A fall is
        // recorded silently: after 50, 30, 40 the last step highlights again.
        if (amount > entry.ShownAmount && node)
            node->setState(kHighlightState, nullptr, 1);
        entry.ShownAmount = amount;
    }
    layOut();
    return TotalWidth;
}

void GResourcesPanel::layOut() {
    f32 x = 0.f;
    for (SEntry& entry : Entries) {
        TextNode* text = entry.Text;
        const f32 width = std::max(entry.MinimumTextWidth, text->getWidestLine());
        const core::vector3df& textBounds = text->getBounds();
        text->setBounds(core::vector3df(width, textBounds.y, textBounds.z));
        text->setWordWrap(text->getWordWrap());

        NineGridSpriteNode* background = entry.Background;
        const f32 left = background->getTopLeftDelta().x;
        const f32 right = background->getBottomRightDelta().x;
        const core::vector3df backgroundBounds = background->getBounds();
        const core::vector3df entryBounds(left + width + right, backgroundBounds.y, backgroundBounds.z);
        background->setBounds(entryBounds);
        if (entry.HighlightBackground)
            entry.HighlightBackground->setBounds(entryBounds);

        if (BaseNode* node = text->getParent()) {
            const core::vector3df& position = node->getPosition();
            node->setPosition(core::vector3df(x, position.y, position.z));
        }
        // With margins 10 and 7 and a number 60 wide, the background is 77 wide but x moves by 10
        // + 60 + 2 = 72, so the next entry overlaps it by 5.
        x += left + width + right / kRightMarginShare;
    }
    TotalWidth = x;
}

} // namespace qen
