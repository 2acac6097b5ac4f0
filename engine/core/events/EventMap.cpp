/*
 * Builds each event table as a flat copy of its parent's rows plus its own, so a lookup searches
 * one map only.
 */
#include "core/events/EventMap.h"

namespace qen {

EventMap::EventMap(const EventMap& parent, std::initializer_list<SEventMapRow> ownRows) {
    inherit(parent);
    // The whole row is overwritten, so an id listed twice keeps its later row.
    for (const SEventMapRow& own : ownRows)
        findOrInsert(own.typeId) = own;
}

const EventMap& EventMap::getEmptyMap() {
    static const EventMap empty;
    return empty;
}

void EventMap::inherit(const EventMap& parent) {
    for (auto it = parent.Rows.getIterator(); !it.atEnd(); ++it)
        Rows.insert(it->getKey(), it->getValue());
}

SEventMapRow& EventMap::findOrInsert(u32 typeId) {
    SEventMapRow& row = Rows[typeId];
    row.typeId = typeId;
    return row;
}

EventHandlerFunction EventMap::find(u32 typeId) const {
    auto* node = Rows.find(typeId);
    return node ? node->getValue().handler : nullptr;
}

} // namespace qen
