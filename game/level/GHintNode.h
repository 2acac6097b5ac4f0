#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "game/app/GResourceAmounts.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class GGameLevelScene;
class IWorkerSource;
class NineGridSpriteNode;
class TextNode;

// The pop-up window next to a building or an on-road object under the
// pointer, in one of three forms: a single text; an upper text over a
// second one; or an upper text (the object's name), a row of cost items, an
// equal sign, a row of produced items and a lower text (a description).
// Items show their icon and amount, cost items coloured by whether the
// level can pay them. The hint lays its parts out in whole pixels, picks a
// small or big window and places itself above or below the target within
// an area's width, its arrow pointing at the target. It reads the level and
// changes nothing there.
//
// Its parts are the template root's children "Build", "Produce" (item rows
// with an "ItemsBg" nine-grid whose first child is the item template, and a
// "Replica" text), "Equal", "UpperText", "LowerText" (panels with a "Text"
// and a "Bg" nine-grid) and "Arrow". The level and the parts are held by
// watch pointers: the level scene and the hint may go in either order.
class GHintNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(GHintNode, ControlNode, 2030, L"GHintNode")
    QEN_NODE_CLONE(GHintNode)

public:
    explicit GHintNode(const SContentKey& key = SContentKey(),
                       BaseNode* parent = nullptr,
                       SceneManager* manager = nullptr);
    ~GHintNode() override;

    void setLevel(GGameLevelScene* level);
    GGameLevelScene* getLevel() const;

    // The control's template, then the six parts are bound from the new
    // template root. Nothing without a scene manager.
    void applyTemplate() override;

    // Each show operation returns false, changing nothing, when a part it
    // needs is missing.
    bool showTextHint(const core::stringw& text);
    // False without a level.
    bool showTwoTextHint(const core::stringw& upper, const core::stringw& lower);
    // False without a level or main office, or when only what is missing is
    // asked for and nothing is.
    bool showItemsHint(const GResourceAmounts& costs,
                       const GResourceAmounts& produced,
                       const GResourceAmounts& limits,
                       const core::stringw& upper,
                       const core::stringw& lower,
                       bool onlyMissing);
    // Sizes the hint and places it above the target (below when there is
    // no room above, or the blocking control is in the way) inside the
    // area's width. `targetSize` is the target's width and height.
    void placeNearTarget(
        BaseNode* target, const core::vector3df& targetSize, BaseNode* area, ControlNode* blocker, bool showArrow);
    // Re-colours the cost items after a change in the level; nothing while
    // the hint is (nearly) transparent.
    void updateItemStates();
    // Item to missing amount over the shown costs, for items without a free
    // worker; empty without a level or main office.
    GResourceAmounts getMissingResources() const;

    // The item nodes of the last fill by item, and the row state each got.
    BaseNode* getItemNode(SNameId item) const;
    SNameId getItemState(SNameId item) const;
    u32 getItemCount() const { return ItemRows.size(); }

    BaseNode* getBuildRow() const { return BuildRow.get(); }
    BaseNode* getProduceRow() const { return ProduceRow.get(); }
    BaseNode* getEqualSign() const { return EqualSign.get(); }
    BaseNode* getUpperText() const { return UpperText.get(); }
    BaseNode* getLowerText() const { return LowerText.get(); }
    BaseNode* getArrow() const { return Arrow.get(); }

    // Where the text breaks to fit a replica: before the space nearest to
    // the middle (the earlier on a tie), at the middle without one.
    static core::stringw breakAtMiddle(const core::stringw& text);

private:
    struct SItemRow {
        NodeWatchPtr<BaseNode> Node;
        SNameId State;
    };

    const IWorkerSource* workerSource() const;
    void clearItemRows();
    // An empty text hides the panel; otherwise sets it and sizes the panel
    // around it.
    void layoutTextPanel(BaseNode* panel, const core::stringw& text, bool first, bool second);
    bool fillReplicaRow(BaseNode* row, const core::stringw& text);
    bool fillItemsRow(BaseNode* row, const GResourceAmounts& items, bool costKind, bool overlap);
    // The width the amount text takes beside the item (0 when hidden).
    f32 formatAmountText(BaseNode* item, const core::vector3df& itemSize, SNameId id, s32 amount, bool costKind);
    void chooseWindowSize(const GResourceAmounts& costs, const GResourceAmounts& produced);
    void equaliseRowWidths(bool withInsets);
    void alignRowItems(BaseNode* row, f32 left, f32 right);
    void stackRows(f32 top);
    f32 getRowsWidth() const;
    f32 getTotalHeight() const;
    GResourceAmounts getDeficits(const GResourceAmounts& items) const;
    core::array<GItemAmount> orderItems(const GResourceAmounts& items) const;
    SNameId itemRowState(SNameId item, s32 amount) const;
    f32 upperHeight() const;

    NodeWatchPtr<GGameLevelScene> Level;
    GResourceAmounts CostItems;
    GResourceAmounts ProducedItems;
    GResourceAmounts Limits;
    bool OnlyMissing = false;
    NodeWatchPtr<BaseNode> BuildRow;
    NodeWatchPtr<BaseNode> ProduceRow;
    NodeWatchPtr<BaseNode> EqualSign;
    NodeWatchPtr<BaseNode> UpperText;
    NodeWatchPtr<BaseNode> LowerText;
    NodeWatchPtr<BaseNode> Arrow;
    core::map<SNameId, SItemRow> ItemRows;
};

} // namespace qen
