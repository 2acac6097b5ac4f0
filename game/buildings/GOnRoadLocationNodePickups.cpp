// What an on-road location gives: its resources dropped on the road as
// pickups (at once, per step or progressively during a work), pickups taken
// by a hover, a click or on their own, the craft gnome's crafting and the
// quest items handed over from the stock.

#include "game/buildings/GOnRoadLocationNode.h"

#include "audio/CSoundManager.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GProgressBarWithSignNode.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventNode.h"

namespace qen {

namespace {

const SNameId kCraft("Craft");
const SNameId kIdle("Idle");
const SNameId kDwarf("Dwarf");
const SNameId kRemoveDelay("RemoveDelay");

// Falls back to a default-constructed configuration when there is no level or the level has none,
// so callers can read times without a null check. The defaults are static because a reference to
// them is returned.
const GGlobalConfig& globalOf(const GGameLevelScene* level) {
    static const GGlobalConfig defaults;
    return level && level->getGlobalConfig() ? *level->getGlobalConfig() : defaults;
}

// Turns the cue's name into the id the sound manager plays by. Without a sound manager the call
// does nothing.
void playCue(const char* cue) {
    if (CSoundManager* sounds = GBuildingNode::soundManager())
        sounds->playCue(SNameId(cue).getId());
}

// One step's share of an amount: the amount over the steps when there are
// fewer steps than units, else a single unit.
s32 stepShare(s32 amount, s32 steps) {
    // An amount of zero or less has no share, so the single-unit case below can't drop what isn't
    // there.
    if (amount <= 0)
        return 0;
    // 10 units over 4 steps give 2, and 3 units over 5 steps give 1. With 0 steps the divisor
    // becomes 1, so the whole amount goes at once.
    return steps < amount ? amount / (steps > 0 ? steps : 1) : 1;
}

} // namespace

// --- Drops -------------------------------------------------------------------------------

void GOnRoadLocationNode::createDrops(SNameId kind, s32 containers, s32 amount, s32 dropIndex) {
    // Spreads the amount over the containers as evenly as whole units allow, making one drop per
    // container from dropIndex upwards. Nothing is dropped for an empty kind or a count or amount
    // of zero or less.
    if (containers <= 0 || amount <= 0 || kind.isEmpty())
        return;
    for (s32 handled = 0; handled < containers && amount > 0; ++handled) {
        // The share is worked out anew from what is left, so no remainder is lost: 10 units in 3
        // containers go as 10/3 = 3, 7/2 = 3 and 4/1 = 4. With 2 units in 3 containers the first
        // share is 0 and is skipped, then two drops of 1 follow.
        const s32 share = amount / (containers - handled);
        if (share <= 0)
            continue;
        // The index moves on only when a drop is made, so skipped containers leave no gap in the
        // positions.
        createDrop(kind, share, dropIndex++);
        amount -= share;
    }
}

// Moves resources from the store to the road: everything at once, or with perStep one step's
// share, which leaves the rest in the store for the steps to come.
void GOnRoadLocationNode::dropResources(bool perStep) {
    GGameLevelScene* level = getLevel();
    if (!level || !level->getOnRoadNode() || !getObjectsConfiguration())
        return;
    prepareDropPositions();
    GResourceAmounts& store = getResourceAmounts();
    const s32 steps = static_cast<s32>(getPendingSteps().size());
    // A configuration may ask for no containers; the share taken from the
    // store must still reach the road.
    const s32 containers = containerCount() < 1 ? 1 : containerCount();
    // A single kind is spread over all the containers. With several kinds, each gets one drop of
    // its own, placed by the running index further down.
    if (getResourceKindCount() <= 1) {
        for (auto entry = store.getIterator(); !entry.atEnd(); ++entry) {
            const s32 amount = entry->getValue();
            if (amount <= 0)
                continue;
            const s32 share = perStep ? stepShare(amount, steps) : amount;
            createDrops(entry->getKey(), containers, share, 0);
            // Only the share leaves the store. With 9 units and 3 pending steps, 3 go to the road
            // and 6 stay.
            entry->getValue() -= share;
        }
        return;
    }
    s32 dropIndex = 0;
    for (auto entry = store.getIterator(); !entry.atEnd(); ++entry) {
        const s32 amount = entry->getValue();
        if (amount <= 0)
            continue;
        const s32 share = perStep ? stepShare(amount, steps) : amount;
        createDrops(entry->getKey(), 1, share, dropIndex++);
        entry->getValue() -= share;
    }
}

// Sets aside one step's amount for release piece by piece during the work. It needs a single kind,
// more than one unit and at least two drops; otherwise it returns false, leaves the store
// untouched and turns releaseProgressiveDrop into a no-op.
bool GOnRoadLocationNode::beginProgressiveDrops() {
    const GResourceAmounts& store = getResourceAmounts();
    ProgressiveDrops = false;
    if (!SpawnResource || dropCount() < 2 || getResourceKindCount() != 1 || getResourceTotal() <= 1)
        return false;
    for (auto entry = store.getIterator(); !entry.atEnd(); ++entry)
        if (entry->getValue() > 0)
            ProgressiveKind = entry->getKey();
    ProgressiveDrops = true;
    prepareDropPositions();
    const s32 steps = static_cast<s32>(getPendingSteps().size());
    GResourceAmounts::Node* held = getResourceAmounts().find(ProgressiveKind);
    // The amount leaves the store here, before any of it is on the road; from now on
    // DropAmountLeft accounts for it. 12 units with 2 steps put 6 aside. With 3 containers and 2
    // drops, AmountPerDrop is then 2 and ContainersPerDrop 1.
    DropAmountLeft = steps > 0 ? held->getValue() / steps : held->getValue();
    held->getValue() -= DropAmountLeft;
    const s32 containers = containerCount();
    AmountPerDrop = containers > 0 ? DropAmountLeft / containers : DropAmountLeft;
    ContainersLeft = containers;
    ContainersPerDrop = containers / dropCount();
    // With more drops than containers the division gives 0, for example 2/5, and a release would
    // then use no container at all.
    if (ContainersPerDrop < 1)
        ContainersPerDrop = 1;
    DropIndex = 0;
    DropsMade = 0;
    return true;
}

// Releases the next part of the amount set aside. With 6 units, 3 containers and 2 drops, the
// first call makes one drop of 2, and the second takes the remaining 4 units in the remaining 2
// containers, 2 in each.
void GOnRoadLocationNode::releaseProgressiveDrop(s32 actionsDone) {
    if (!ProgressiveDrops)
        return;
    const bool last = actionsDone >= dropCount() - 1;
    s32 amount = last ? DropAmountLeft : AmountPerDrop;
    const s32 containers = last ? ContainersLeft : ContainersPerDrop;
    ContainersLeft -= containers;
    if (containers > 0)
        DropAmountLeft -= amount;
    // Once the containers run out, the release takes whatever is left, so rounding leaves no units
    // behind. Later calls that are not the last drive DropAmountLeft below zero by AmountPerDrop,
    // and adding it back brings the amount to 0, so createDrops makes nothing.
    if (ContainersLeft <= 0) {
        amount += DropAmountLeft;
        DropAmountLeft = 0;
    }
    createDrops(ProgressiveKind, containers, amount, DropIndex);
    if (containers > 0)
        DropIndex += containers;
    ++DropsMade;
    // The popup is given the amount still to come, so it has to follow the subtraction above.
    showResourcePopup(ProgressiveKind, DropAmountLeft, true, false);
}

// Counts by the releases made so far, not by the actions played, as the two differ when some
// actions release nothing.
void GOnRoadLocationNode::releaseProduce() { releaseProgressiveDrop(DropsMade); }

// --- Pickups -------------------------------------------------------------------------------

GResourceAmounts::Node* GOnRoadLocationNode::takeResource(SNameId id, s32 amount) {
    GResourceAmounts::Node* entry = GBuildingNode::takeResource(id, amount);
    // Checked after the base has taken the amount: a pickup whose store has just run empty moves
    // on to completing.
    if (PickUp && isResourceStoreEmpty())
        WorkState = GORW_COMPLETING;
    return entry;
}

void GOnRoadLocationNode::takeResources(const GResourceAmounts& amounts) {
    // Remembers the first positive amount for showTakenAmount, so with several kinds only one
    // number is kept.
    for (auto entry = amounts.getIterator(); !entry.atEnd(); ++entry) {
        if (entry->getValue() > 0) {
            LastTakenAmount = entry->getValue();
            break;
        }
    }
    GBuildingNode::takeResources(amounts);
    if (PickUp && isResourceStoreEmpty())
        WorkState = GORW_COMPLETING;
}

void GOnRoadLocationNode::autoPickUp() {
    // A copy, because takeResources changes the location's own store while it reads the amounts
    // passed to it. The level is credited with exactly these amounts.
    const GResourceAmounts store = getResourceAmounts();
    if (GGameLevelScene* level = getLevel())
        level->addStock(store);
    takeResources(store);
    complete(false);
    routeWorkerEvent(new GEventResourcesChanged());
}

void GOnRoadLocationNode::updateAutoPickUp(s32 elapsed) {
    const GLevelConfiguration* configuration = getLevelConfiguration();
    // The timer advances only while the pickup is visible and the level's modifier allows
    // automatic pickup.
    if (!isVisible() || !isResourcePickup() || !configuration || !configuration->ModifierValues.CanAutoPickUpM)
        return;
    AutoPickUpTimer += elapsed;
    if (AutoPickUpTimer > globalOf(getLevel()).AutoPickUpTime)
        autoPickUp();
}

// Shared by hover and click: credits the level with the whole store, then empties it through
// takeResources, which also moves a pickup to completing. False means nothing was taken.
bool GOnRoadLocationNode::collectInto(const char* cue) {
    GGameLevelScene* level = getLevel();
    if (!level || isResourceStoreEmpty())
        return false;
    const GResourceAmounts store = getResourceAmounts();
    level->addStock(store);
    playCue(cue);
    takeResources(store);
    return true;
}

// Hover serves resource pickups, while collectByClick turns those away, so no location can be
// collected by both.
bool GOnRoadLocationNode::collectByHover() {
    if (!PickUp || !isResourcePickup())
        return false;
    return collectInto("ResourcesAppear");
}

bool GOnRoadLocationNode::collectByClick() {
    if (WorkState != GORW_AVAILABLE || !isPlainPickup() || isResourcePickup())
        return false;
    return collectInto("HideObject");
}

// Writes the remembered amount, such as "+5", into the "Text" child of each direct child of the
// visual made from the "Resource" template.
void GOnRoadLocationNode::showTakenAmount() {
    const ControlNode* visual = getTemplateRoot();
    if (!visual || LastTakenAmount <= 0 || !isResourcePickup())
        return;
    static const SNameId kResource("Resource");
    static const SNameId kText("Text");
    for (BaseNode* child : visual->getChildren()) {
        const auto* label = nodeCast<ControlNode>(child);
        if (!label || label->getTemplateName() != kResource)
            continue;
        if (auto* text = nodeCast<TextNode>(label->findChildByName(kText)))
            text->setText(core::stringw(L"+") + core::stringw(LastTakenAmount));
    }
}

bool GOnRoadLocationNode::onChildStateFinished(CEventNodeChildStateFinished* event) {
    // The level's list and the parent may hold the last references but
    // this one, which lasts until the base has seen the event.
    core::refptr<GOnRoadLocationNode> self;
    self.share(this);
    GGameLevelScene* level = getLevel();
    // The node and the finished state must both be called RemoveDelay. Only then does a resource
    // pickup leave its parent and the level's list; other events go straight to the base.
    if (event && event->node && event->node->getName() == kRemoveDelay && event->stateId == kRemoveDelay.getId() &&
        level && isResourcePickup()) {
        if (BaseNode* parent = getParent())
            parent->removeChild(this);
        level->removeOnRoadResource(this);
    }
    return GBuildingNode::onChildStateFinished(event);
}

// --- Craft ------------------------------------------------------------------------------------

bool GOnRoadLocationNode::isStageCraftGnome() const {
    const GGameLevelScene* level = getLevel();
    // A location counts as the craft gnome by its own flag or by bearing the name the level gives.
    // The empty check keeps an unnamed location from matching a level that names none.
    return level &&
           (isCraftGnome() || (!level->getCraftGnomeName().isEmpty() && getName() == level->getCraftGnomeName()));
}

void GOnRoadLocationNode::startCraft(SNameId item, s32 amount) {
    Crafting = true;
    CraftTimeLeft = globalOf(getLevel()).CraftTime;
    CraftItem = item;
    CraftAmount = amount;
    if (CraftProgressBar)
        CraftProgressBar->setVisible(true);
    setCraftState(kCraft, false);
    playCue(kDwarf.getName().c_str());
}

void GOnRoadLocationNode::setCraftState(SNameId state, bool force) {
    // While the craft state is on, unforced changes are refused, so idle looks can't interrupt it.
    // Only the forced call at the end of updateCraft leaves it.
    if (!force && (state == CraftState || CraftState == kCraft))
        return;
    setState(state);
    CraftState = state;
}

void GOnRoadLocationNode::updateCraft(s32 elapsed) {
    if (!Crafting)
        return;
    const s32 craftTime = globalOf(getLevel()).CraftTime;
    // The end is tested before the time is subtracted and needs a value below zero. With a craft
    // time of 1000 and updates of 500, the time left goes 500, 0, -500, and the fourth update
    // makes the drop.
    if (CraftTimeLeft < 0) {
        createDrops(CraftItem, 1, CraftAmount, 0);
        Crafting = false;
        if (CraftProgressBar)
            CraftProgressBar->setVisible(false);
        setCraftState(kIdle, true);
        return;
    }
    if (CraftProgressBar && craftTime > 0)
        CraftProgressBar->setValue(static_cast<f32>(craftTime - CraftTimeLeft) / static_cast<f32>(craftTime));
    CraftTimeLeft -= elapsed;
}

// --- Quest items --------------------------------------------------------------------------------

bool GOnRoadLocationNode::deliverQuestItem(SNameId item) {
    if (BuildQuestItems.empty())
        return false;
    GGameLevelScene* level = getLevel();
    if (!level)
        return false;
    for (u32 i = 0; i < BuildQuestItems.size();) {
        // The stock is read again for each entry, so an item awaited twice with one in stock is
        // delivered once. Worker kinds are not taken from the stock, so one worker answers all
        // entries of its kind.
        if (BuildQuestItems[i] != item || level->getStockAmount(item) <= 0) {
            ++i;
            continue;
        }
        // Erasing moves the next entry into this index, so i stays where it is.
        BuildQuestItems.erase(i);
        if (!level->isWorkerKind(item))
            level->addStockAmount(item, -1);
    }
    namespace GNC = GameNameConstants;
    const std::pair<SNameId, s32*> costs[] = {
        {GNC::Materials, &BuildMaterials}, {GNC::Gold, &BuildGold}, {GNC::Stone, &BuildStone}, {GNC::Food, &BuildFood}};
    for (const auto& cost : costs) {
        // Each cost is paid whole or not at all, and zeroed once paid so that a later delivery
        // doesn't charge it again.
        if (*cost.second > 0 && *cost.second < level->getStockAmount(cost.first)) {
            level->addStockAmount(cost.first, -*cost.second);
            *cost.second = 0;
        }
    }
    return BuildQuestItems.empty();
}

} // namespace qen
