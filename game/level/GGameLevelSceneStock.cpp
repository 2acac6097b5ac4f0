// The level's stock, what work can start, and the resource pickups.

#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GObjectNode.h"
#include "game/level/events/GameEvents.h"

namespace qen {

// An id the level has never stored counts as 0, and the lookup adds no entry, so asking leaves
// Stock as it was.
s32 GGameLevelScene::getStockAmount(SNameId id) const {
    const auto* entry = Stock.find(id);
    return entry ? entry->getValue() : 0;
}

bool GGameLevelScene::hasStockAmount(SNameId id, s32 amount) const { return getStockAmount(id) >= amount; }

// Runs after Stock has its new values, because whoever receives the two events may read the stock
// back at once.
void GGameLevelScene::postInventoryChange(const GResourceAmounts& amounts) {
    StockChanged = true;
    auto* changed = new GEventInventoryChanged();
    changed->Amounts = amounts;
    deliverGameEvent(this, changed);
    postRefreshEvent();
}

// Takes a signed change. The result is not held at zero, so a caller that must not overdraw asks
// hasStockAmount or canAfford first.
void GGameLevelScene::addStockAmount(SNameId id, s32 delta) {
    Stock[id] += delta;
    GResourceAmounts change;
    change[id] = delta;
    postInventoryChange(change);
}

void GGameLevelScene::addStock(const GResourceAmounts& amounts) {
    for (auto it = amounts.getIterator(); !it.atEnd(); ++it)
        Stock[it->getKey()] += it->getValue();
    postInventoryChange(amounts);
}

void GGameLevelScene::spendStock(const GResourceAmounts& amounts) {
    for (auto it = amounts.getIterator(); !it.atEnd(); ++it)
        Stock[it->getKey()] -= it->getValue();
    postInventoryChange(amounts);
}

// One event object travels up to the parent and down to the children. The reference from new is
// released last, so the object outlives both posts.
void GGameLevelScene::postRefreshEvent() {
    auto* changed = new GEventResourcesChanged();
    postEventToParent(ERM_BUBBLE, changed);
    postEventToChildren(ERM_TUNNEL, changed);
    changed->releaseRef();
}

// Entries at zero or below are passed over, so an item that has been used up drops out although
// its key is still in Stock.
GResourceAmounts GGameLevelScene::getInventoryItems(bool withWorkers) const {
    GResourceAmounts items;
    for (auto it = Stock.getIterator(); !it.atEnd(); ++it) {
        const SNameId id = it->getKey();
        if (it->getValue() <= 0 || isResourceName(id) || (!withWorkers && isWorkerKind(id)))
            continue;
        items[id] = it->getValue();
    }
    return items;
}

bool GGameLevelScene::isBasicResource(SNameId id) {
    using namespace GameNameConstants;
    return id == Food || id == Gold || id == Materials || id == Stone;
}

bool GGameLevelScene::isWorkerKind(SNameId id) const {
    // The empty id is refused first. Otherwise it would match a worker or player name left empty
    // in the configuration.
    if (!LevelConfiguration || id.isEmpty())
        return false;
    if (id == LevelConfiguration->WorkersName || id == LevelConfiguration->Player)
        return true;
    for (const GPersonageCount& personage : LevelConfiguration->getInitPersonages())
        if (personage.Template == id)
            return true;
    return false;
}

// The result is the position in kNames, so "Repair" gives 1 and an unknown name gives -1.
// Reordering the table changes the codes.
s32 historyActionFromName(const core::stringc& name) {
    static const c8* const kNames[] = {"Build", "Repair", "PutOutFire", "TakeOnRoadMaterials"};
    for (s32 code = 0; code < static_cast<s32>(sizeof(kNames) / sizeof(kNames[0])); ++code)
        if (name == kNames[code])
            return code;
    return -1;
}

void GGameLevelScene::clearGroupHistory() {
    History.clear();
    CraftedItems.clear();
}

// --- Availability --------------------------------------------------------------------

void GGameLevelScene::setMainOffice(GObjectNode* office) { MainOffice = office; }

// Null when there is no main office and also when the office does not implement IWorkerSource, so
// callers test the result.
const IWorkerSource* GGameLevelScene::workerSource() const {
    return dynamic_cast<const IWorkerSource*>(MainOffice.get());
}

// Worker kinds are compared with the free workers at home, everything else with the stock. An
// empty demand is affordable.
bool GGameLevelScene::canAfford(const GResourceAmounts& demand) const {
    for (auto it = demand.getIterator(); !it.atEnd(); ++it) {
        const SNameId id = it->getKey();
        s32 available = 0;
        if (isWorkerKind(id)) {
            const IWorkerSource* home = workerSource();
            if (!home)
                continue; // without a home, workers count as covered
            available = home->getFreeWorkerCount(id);
        } else {
            available = getStockAmount(id);
        }
        if (available < it->getValue())
            return false;
    }
    return true;
}

bool GGameLevelScene::hasFreeWorkers(SNameId kind, s32 count) const {
    const IWorkerSource* home = workerSource();
    return home && home->getFreeWorkerCount(kind) >= count;
}

// Needs a home, a covered demand and enough free workers of one kind; work marked OnlyShowTutorial
// is refused at once.
bool GGameLevelScene::canStartWork(const SWorkDemand& work) const {
    const IWorkerSource* home = workerSource();
    if (!home || work.OnlyShowTutorial)
        return false;
    // Costs whose kind has residents at home are left out of the demand. With Food 5 and a kind
    // that has 2 residents, just Food 5 reaches canAfford.
    GResourceAmounts demand;
    for (auto it = work.Costs.getIterator(); !it.atEnd(); ++it)
        if (home->getResidentCount(it->getKey()) <= 0)
            demand[it->getKey()] = it->getValue();
    if (!canAfford(demand))
        return false;
    if (hasFreeWorkers(work.WorkerKind, work.Workers))
        return true;
    // Kinds are not added together: for Workers = 2, one free worker in each of two kinds is not
    // enough.
    for (SNameId personage : work.Personages)
        if (hasFreeWorkers(personage, work.Workers))
            return true;
    return false;
}

// --- Resource pickups ----------------------------------------------------------------

void GGameLevelScene::addOnRoadResource(GObjectNode* pickup) {
    if (!pickup)
        return;
    // The list keeps its own reference, which removeOnRoadResource gives back.
    pickup->grab();
    ResourcePickups.push_back(pickup);
}

void GGameLevelScene::removeOnRoadResource(GObjectNode* pickup) {
    if (!pickup)
        return;
    const s32 index = ResourcePickups.linearSearch(pickup);
    if (index < 0)
        return;
    // The order of the pickups is not kept. The entry goes before the reference is released, since
    // that release may destroy the object.
    ResourcePickups.eraseUnordered(static_cast<u32>(index));
    pickup->releaseRef();
}

} // namespace qen
