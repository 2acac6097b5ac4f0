#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "game/app/GResourceAmounts.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CEventControlClicked;
class CEventControlHoverIn;
class CEventControlHoverOut;
class GEventInventoryChanged;
class GGameLevelScene;

// The vertical strip of item slots that mirrors the level's collected items
// (stock items that are neither resources nor worker kinds). It clones
// "MaxItemCount" slots from the template "ItemTemplate", shows the items in
// the order they arrived, animates arrivals, departures and amount changes
// through the slot's states ("Show", "Hide", "AddItem", "RemoveItem",
// "AddAmount", "RemoveAmount", "AmountVisible", "AmountNotVisible" and the
// item's own name on its icon), frees a departed item's slot once its
// "RemoveDelay" state has ended, and turns hover and clicks on its controls
// into the inventory events for the scene. Slots are transient children:
// neither saved nor copied. The level is held by a watch pointer, so the
// level and the strip may go in either order.
class GInventoryNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(GInventoryNode,
                         ControlNode,
                         2067,
                         L"GInventoryNode",
                         QEN_PROPERTY("MaxItemCount", setMaxItemCount, getMaxItemCount),
                         QEN_PROPERTY("ItemTemplate", setItemTemplate, getItemTemplate))
    QEN_NODE_CLONE(GInventoryNode)
    QEN_NODE_SAVE_BY_TABLE()

public:
    explicit GInventoryNode(const SContentKey& key = SContentKey(),
                            BaseNode* parent = nullptr,
                            SceneManager* manager = nullptr);
    ~GInventoryNode() override;

    // The strip fills at the next stock change.
    void setLevel(GGameLevelScene* level);
    GGameLevelScene* getLevel() const;

    // Creates or removes slots at once (negative counts as 0); without the
    // template only the count is kept.
    void setMaxItemCount(s32 count);
    s32 getMaxItemCount() const { return MaxItemCount; }
    void setItemTemplate(SNameId name) { ItemTemplate = name; }
    SNameId getItemTemplate() const { return ItemTemplate; }

    void copyValuesFrom(const BaseNode* source) override;
    // The control's template, then the slots are made again when their
    // number differs from the count.
    void applyTemplate() override;
    bool onChildStateFinished(CEventNodeChildStateFinished* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    virtual bool onInventoryChanged(GEventInventoryChanged* event);
    virtual bool onItemHoverIn(CEventControlHoverIn* event);
    virtual bool onItemHoverOut(CEventControlHoverOut* event);
    virtual bool onItemClick(CEventControlClicked* event);

    // Compares the level's items with the last seen and plays the changes.
    void refresh();

    const core::array<BaseNode*>& getSlots() const { return Slots; }
    const core::array<GItemAmount>& getShownItems() const { return ShownItems; }
    const core::array<GItemAmount>& getPendingRemovals() const { return PendingRemovals; }

private:
    s32 findShown(SNameId item) const;
    bool isPendingRemoval(SNameId item) const;
    void showSlot(u32 index, const GResourceAmounts& current, bool added);

    NodeWatchPtr<GGameLevelScene> Level;
    SNameId ItemTemplate;
    s32 MaxItemCount = 0;
    GResourceAmounts Snapshot;
    core::array<GItemAmount> ShownItems;
    // Children of the strip, held through the tree.
    core::array<BaseNode*> Slots;
    // The newest first.
    core::array<GItemAmount> PendingRemovals;
};

} // namespace qen
