/*
 * Moves attribute values between objects and property sets, driven by the object's property table.
 * Loading builds an SPropertyMatches, which ties rows to positions in the set, then calls the
 * setters through it; saving walks the table and asks the getters. A match keeps references to the
 * table and the set, so both must outlive it and the set must keep its entries in place meanwhile.
 */
#include "core/properties/AttributeExchanger.h"

#include "core/properties/CProperties.h"

namespace qen {

void AttributeExchanger::writeProperties(CProperties&) const {}

void AttributeExchanger::readProperties(const CProperties&) {}

SPropertyMatches::SPropertyMatches(const PropertyTable& table, const CProperties& in)
    : Table(table), In(in), EntryCount(in.getCount()), Slots(InlineSlots) {
    const u32 rows = table.size();
    // A table of 64 rows still fits the inline array; one of 65 takes a heap block, which the
    // destructor tells apart by comparing pointers.
    if (rows > kInlineRows)
        Slots = new u32[rows];
    for (u32 row = 0; row < rows; ++row)
        Slots[row] = 0;
    for (u32 entry = 0; entry < EntryCount; ++entry) {
        const s32 row = findPropertyIndex(table, in.getName(entry));
        if (row < 0)
            continue;
        u32& slot = Slots[row];
        // A name given twice: the later entry holds.
        if (slot == 0)
            ++Matched;
        // Stored one higher because 0 means no entry: entry 0 becomes 1, and find takes the 1 off
        // again.
        slot = entry + 1;
        u8 marks = EPEM_USED;
        if (!table[row].acceptsValue(in.getValue(entry)))
            marks |= EPEM_WRONG_CLASS;
        in.markEntry(entry, marks);
    }
}

SPropertyMatches::~SPropertyMatches() {
    if (Slots != InlineSlots)
        delete[] Slots;
}

bool SPropertyMatches::find(u32 row, const IPropertyData*& value) const {
    if (row >= Table.size() || Slots[row] == 0)
        return false;
    value = In.getValue(Slots[row] - 1);
    return true;
}

u32 writeTableProperties(const PropertyContainer& object, u32 depth, CProperties& out) {
    u32 written = 0;
    for (const SPropertyDescriptor& row : object.getPropertyTable()) {
        // Rows of other depths are passed over, so a chain of classes that each write their own
        // depth saves no row twice.
        if (row.ownerDepth != depth || !row.isTableWritten())
            continue;
        const core::refptr<IPropertyData> value = row.getter(object);
        if (!value)
            continue;
        // Leaving a default out relies on the loading object already holding it, since an absent
        // name calls no setter.
        if (!(row.flags & EPRF_ALWAYS_WRITTEN) && row.defaultValue && value->equals(row.defaultValue.get()))
            continue;
        out.set(row.name, value.get());
        ++written;
    }
    return written;
}

u32 applyTableProperties(PropertyContainer& object, const SPropertyMatches& matches) {
    u32 applied = 0;
    const PropertyTable& table = matches.table();
    for (u32 i = 0; i < table.size(); ++i) {
        const SPropertyDescriptor& row = table[i];
        const IPropertyData* value = nullptr;
        if (!row.isTableRead() || !matches.find(i, value))
            continue;
        // The setter takes a counted pointer: one more reference, beside the set's.
        core::refptr<IPropertyData> held;
        held.share(const_cast<IPropertyData*>(value));
        row.setter(object, held);
        ++applied;
    }
    return applied;
}

u32 readTableProperties(PropertyContainer& object, const CProperties& in) {
    const SPropertyMatches matches(object.getPropertyTable(), in);
    return applyTableProperties(object, matches);
}

void copyTableValues(PropertyContainer& target, const PropertyContainer& source, u32 depth) {
    for (const SPropertyDescriptor& row : target.getPropertyTable()) {
        if (row.ownerDepth == depth && row.isTableRead() && row.isTableWritten())
            row.setter(target, row.getter(source));
    }
}

} // namespace qen
