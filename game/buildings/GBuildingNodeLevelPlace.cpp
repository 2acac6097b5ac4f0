/*
 * Carries out what the level asks of its buildings: setting a condition, dropping a resource pile,
 * matching one office's workers to another's and starting to compress. Both condition changes go
 * through setCondition, and only compressing hands it a task.
 */
#include "game/buildings/GBuildingNode.h"
#include "game/buildings/GGameTaskCamp.h"
#include "game/buildings/GMajorOfficeNode.h"
#include "game/buildings/GOnRoadLocationNode.h"

// The buildings' side of the level's seams (ILevelPlace, IStageOffice):
// what the level's reactions to its events and requests change on them.

namespace qen {

void GBuildingNode::setPlaceCondition(s32 condition) {
    // Accepts -1 to 3; a 4 leaves the condition and its running task untouched.
    if (condition < GBC_FOREIGN || condition > GBC_ON_FIRE)
        return;
    setCondition(static_cast<GBuildingCondition>(condition), nullptr);
}

bool GBuildingNode::spawnResourcePile(BaseNode* layer,
                                      GBuildingConfiguration* configuration,
                                      SNameId templateId,
                                      const GResourceAmounts& amounts) {
    if (!layer)
        return false;
    auto* pile = new GOnRoadLocationNode(SContentKey(), layer, getSceneManager());
    pile->setLevel(getLevel());
    if (configuration)
        pile->setConfiguration(configuration);
    pile->setTemplateName(templateId);
    GResourceAmounts& store = pile->getResourceAmounts();
    // Adds to whatever the pile's store already holds instead of replacing it.
    for (auto entry = amounts.getIterator(); !entry.atEnd(); ++entry)
        store[entry->getKey()] += entry->getValue();
    const bool spawned = spawnRandomResource(pile, 0.5f);
    // The creation reference is still held here, so the pile outlives its removal until releaseRef
    // below.
    if (!spawned)
        layer->removeChild(pile);
    pile->releaseRef();
    return spawned;
}

void GMajorOfficeNode::matchWorkersOfOffice(GObjectNode* other) {
    // Any node other than a main office arrives as null.
    matchWorkersOf(dynamic_cast<const GMajorOfficeNode*>(other));
}

void GMajorOfficeNode::startCompressing() {
    core::refptr<GGameTaskCompressing> task(new GGameTaskCompressing(getLevel(), this, getConfiguration()));
    // setCondition keeps its own reference, so the task outlives this local pointer.
    setCondition(GBC_BUSY, task.get());
}

} // namespace qen
