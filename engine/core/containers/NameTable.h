#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"

namespace qen {
namespace core {

// Interns names of one string type: each distinct name gets an id the first
// time it is seen (1, 2, 3, ... in that order) and keeps it for the table's
// life; the empty name is EmptyId from the start and takes no place in the
// count. Interning is one tree descent (O(log n) string compares); id to name
// is a direct index. Not locked. The engine's name registries wrap one each.
template <typename StringT, typename IdT, IdT EmptyId>
class NameTable {
public:
    explicit NameTable(u32 initialCapacity) {
        // Entering the empty name here spares getId("") a special case.
        NameToId.insert(StringT(), EmptyId);
        IdToName.setCapacity(initialCapacity);
    }

    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // The name's id, issuing the next one when the name is new.
    IdT getId(const StringT& name) {
        // One descent both finds a known name and places a new one.
        const auto result = NameToId.insert(name, Count + 1);
        if (!result.inserted)
            return result.node->getValue();
        ++Count;
        IdToName.push_back(&result.node->getKey());
        return Count;
    }

    // The name of an id, or the shared empty string for an id never issued.
    // The reference stays valid as long as the table.
    const StringT& getName(IdT id) const {
        // Ids below 1 wrap to huge indices and the empty name's id lies past
        // any real count, so they fall out of range with the unknown ids.
        const u32 index = static_cast<u32>(id) - 1u;
        return index < IdToName.size() ? *IdToName[index] : StringT::emptyString();
    }

    // How many ids have been issued (the last id issued).
    IdT getCount() const { return Count; }

private:
    map<StringT, IdT> NameToId;
    // Ids are dense, so the reverse table is an array: entry i names id i + 1.
    // It points at the keys of NameToId, whose nodes never move or go away
    // before the table does.
    array<const StringT*> IdToName;
    IdT Count = 0;
};

} // namespace core
} // namespace qen
