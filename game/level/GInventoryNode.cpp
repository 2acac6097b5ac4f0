/*
 * Shows the level's collected items in a strip of cloned slots, where Slots[k] draws
 * ShownItems[k]. A stock change leads to refresh, which compares the level's items with Snapshot,
 * queues departures, appends arrivals and updates the slots. A departed item keeps its place until
 * a RemoveDelay state ends; onChildStateFinished then drops it and refreshes again. Slots can be
 * cloned only once the scene manager and the template are there, so applyTemplate tries again when
 * their number is not the wanted one.
 */
#include "game/level/GInventoryNode.h"

#include "core/Log.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"

#include <cmath>

namespace qen {

namespace {

const SNameId kShow("Show");
const SNameId kHide("Hide");
const SNameId kAddItem("AddItem");
const SNameId kRemoveItem("RemoveItem");
const SNameId kAddAmount("AddAmount");
const SNameId kRemoveAmount("RemoveAmount");
const SNameId kAmountVisible("AmountVisible");
const SNameId kAmountNotVisible("AmountNotVisible");
// Both the name of a child node and the state whose end frees a slot.
const SNameId kRemoveDelay("RemoveDelay");
const SNameId kIcon("Icon");
const SNameId kBg("Bg");
const SNameId kTextCount("TextCount");

// Icons play the item's state on their own children too.
constexpr s32 kIconStateDepth = 2;
// "TextCount" lies at most this deep in a slot.
constexpr s32 kTextCountDepth = 2;

// The icon's image is centred in the icon's width.
void centreIcon(BaseNode* slot) {
    auto* icon = nodeCast<ControlNode>(slot->findChildByName(kIcon, 1));
    if (!icon)
        return;
    const ControlNode* look = icon->getTemplateRoot();
    const BaseNode* back = look ? look->findChildByName(kBg, 1) : nullptr;
    const f32 backWidth = back ? back->getBounds().x : 0.f;
    // Rounded to a whole pixel: an icon 64 wide with an image 41 wide gives 11.5, so 12 and a
    // pivot of -12. Without a "Bg" the image width counts as 0.
    const f32 offset = std::floor((icon->getBounds().x - backWidth) / 2.f + 0.5f);
    icon->setPivotPoint(core::vector2df(-offset, 0.f));
}

} // namespace

GInventoryNode::GInventoryNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {}

GInventoryNode::~GInventoryNode() {
    // Gives back the references taken with grab when the slots were cloned.
    for (BaseNode* slot : Slots)
        slot->releaseRef();
}

void GInventoryNode::setLevel(GGameLevelScene* level) { Level = level; }

GGameLevelScene* GInventoryNode::getLevel() const { return Level.get(); }

void GInventoryNode::setMaxItemCount(s32 count) {
    // Stored before the template is looked for, so that applyTemplate can still make the slots
    // later.
    MaxItemCount = count > 0 ? count : 0;
    SceneManager* manager = getSceneManager();
    TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    BaseNode* prototype = templates && !ItemTemplate.isEmpty() ? templates->findTemplate(ItemTemplate) : nullptr;
    if (!prototype)
        return;
    const u32 wanted = static_cast<u32>(MaxItemCount);
    while (Slots.size() > wanted) {
        BaseNode* slot = Slots.getLast();
        Slots.erase(Slots.size() - 1);
        // The strip's own reference keeps the slot alive through removeChild, so it is released
        // last.
        removeChild(slot);
        slot->releaseRef();
    }
    f32 y = 0.f;
    for (u32 k = 0; Slots.size() < wanted; ++k) {
        BaseNode* slot = prototype->cloneNode(this, manager);
        slot->grab();
        slot->setTransient(true);
        // Filling an empty strip with 3 slots of height 50 puts them at y 0, 50 and 100 with z 4,
        // 3 and 2.
        slot->setPosition(core::vector3df(0.f, y, static_cast<f32>(wanted + 1 - k)));
        slot->setVisible(false);
        y += slot->getBounds().y;
        Slots.push_back(slot);
    }
}

void GInventoryNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    const GInventoryNode* other = nodeCast<GInventoryNode>(source);
    if (!other || other == this)
        return;
    // Set before the count, because setMaxItemCount clones from this template at once.
    ItemTemplate = other->ItemTemplate;
    setMaxItemCount(other->MaxItemCount);
}

void GInventoryNode::applyTemplate() {
    ControlNode::applyTemplate();
    if (Slots.size() != static_cast<u32>(MaxItemCount))
        setMaxItemCount(MaxItemCount);
}

// --- Refresh -------------------------------------------------------------------------------

s32 GInventoryNode::findShown(SNameId item) const {
    for (u32 i = 0; i < ShownItems.size(); ++i)
        if (ShownItems[i].Item == item)
            return static_cast<s32>(i);
    return -1;
}

bool GInventoryNode::isPendingRemoval(SNameId item) const {
    for (const GItemAmount& pending : PendingRemovals)
        if (pending.Item == item)
            return true;
    return false;
}

void GInventoryNode::refresh() {
    if (!Level)
        return;
    const GResourceAmounts current = Level->getInventoryItems(false);
    GResourceAmounts added;
    for (auto it = Snapshot.getIterator(); !it.atEnd(); ++it) {
        if (current.find(it->getKey()))
            continue;
        const s32 index = findShown(it->getKey());
        if (index >= 0 && static_cast<u32>(index) < Slots.size()) {
            Slots[static_cast<u32>(index)]->setState(kRemoveItem);
            // The entry stays in ShownItems, so the items after it keep their slots while the
            // removal plays. New entries go in front, which leaves the oldest at the end.
            PendingRemovals.push_front(ShownItems[static_cast<u32>(index)]);
        }
    }
    for (auto it = current.getIterator(); !it.atEnd(); ++it) {
        if (!Snapshot.find(it->getKey())) {
            added[it->getKey()] = it->getValue();
            ShownItems.push_back({it->getKey(), it->getValue()});
        }
    }
    // Replaced only after both comparisons, which need the old contents.
    Snapshot = current;

    for (u32 k = 0; k < Slots.size(); ++k) {
        BaseNode* slot = Slots[k];
        if (k >= ShownItems.size()) {
            slot->setState(kHide);
            slot->setVisible(false);
        } else if (!isPendingRemoval(ShownItems[k].Item)) {
            // Slots with a pending item are passed over, as showing them would set other states
            // after RemoveItem.
            showSlot(k, current, added.find(ShownItems[k].Item) != nullptr);
        }
    }
}

void GInventoryNode::showSlot(u32 index, const GResourceAmounts& current, bool added) {
    BaseNode* slot = Slots[index];
    GItemAmount& shown = ShownItems[index];
    slot->setState(kShow);
    slot->setState(shown.Item, nullptr, kIconStateDepth);
    slot->setVisible(true);
    centreIcon(slot);
    const auto* now = current.find(shown.Item);
    // A stored 3 against a current 5 plays AddAmount and stores 5, so the next refresh does not
    // play it again. An arrival was stored with its current amount and plays neither change, only
    // AddItem at the end.
    if (now && now->getValue() != shown.Amount) {
        slot->setState(now->getValue() > shown.Amount ? kAddAmount : kRemoveAmount);
        shown.Amount = now->getValue();
    }
    const GObjectsConfiguration* objects = Level ? Level->getObjectsConfiguration() : nullptr;
    const GBuildingConfiguration* record = objects ? objects->findBuildingTemplate(shown.Item) : nullptr;
    if (record && record->AmountVisible) {
        if (auto* count = nodeCast<TextNode>(slot->findChildByName(kTextCount, kTextCountDepth)))
            count->setText(core::stringw(shown.Amount));
        slot->setState(kAmountVisible);
    } else {
        slot->setState(kAmountNotVisible);
    }
    if (added)
        slot->setState(kAddItem);
}

bool GInventoryNode::onChildStateFinished(CEventNodeChildStateFinished* event) {
    if (event && event->node && event->node->getName() == kRemoveDelay && event->stateId == kRemoveDelay.getId() &&
        !PendingRemovals.empty()) {
        // The item is not looked up from the event's node: the oldest pending one is taken, which
        // relies on delays ending in the order they began.
        const s32 index = findShown(PendingRemovals.getLast().Item);
        if (index >= 0) {
            // The last item fills the gap: removing B from A, B, C, D leaves A, D, C, so at most
            // one other item changes its slot.
            ShownItems[static_cast<u32>(index)] = ShownItems.getLast();
            ShownItems.erase(ShownItems.size() - 1);
            PendingRemovals.erase(PendingRemovals.size() - 1);
            // Both lists must be up to date first: this call shows the moved item in the freed
            // slot and hides the slot left over at the end.
            refresh();
        }
    }
    return ControlNode::onChildStateFinished(event);
}

// --- Events --------------------------------------------------------------------------------

const EventMap& GInventoryNode::getEventMap() {
    // Built once, on the first call, on top of ControlNode's map; a new handler needs its row
    // here.
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&GInventoryNode::onInventoryChanged>(),
                                  EventMap::row<&GInventoryNode::onItemHoverIn>(),
                                  EventMap::row<&GInventoryNode::onItemHoverOut>(),
                                  EventMap::row<&GInventoryNode::onItemClick>(),
                              });
    return map;
}

bool GInventoryNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GInventoryNode::onInventoryChanged(GEventInventoryChanged* event) {
    bool collected = false;
    // One collected item among the changed amounts is enough; changes to resources or worker kinds
    // alone leave the strip as it is.
    for (auto it = event->Amounts.getIterator(); !it.atEnd() && !collected; ++it)
        collected = !isResourceName(it->getKey()) && !(Level && Level->isWorkerKind(it->getKey()));
    if (collected)
        refresh();
    return true;
}

bool GInventoryNode::onItemHoverIn(CEventControlHoverIn* event) {
    // Slots and items can differ in number, so both bound the loop. An empty slot, or a control
    // that is no slot, sends nothing.
    for (u32 k = 0; k < Slots.size() && k < ShownItems.size(); ++k)
        if (Slots[k] == event->gained)
            deliverGameEvent(this, new GEventInventoryItemHover(Slots[k], ShownItems[k].Item));
    return true;
}

bool GInventoryNode::onItemHoverOut(CEventControlHoverOut*) {
    // Sent whichever control the pointer left, so an unhover may come without a hover before it.
    deliverGameEvent(this, new GEventInventoryItemUnhover());
    return true;
}

bool GInventoryNode::onItemClick(CEventControlClicked*) {
    deliverGameEvent(this, new GEventInventoryClick());
    return true;
}

} // namespace qen
