/*
 * Builds a class's property table by applying its own rows, in order, to a copy of its parent's
 * table, then reads and writes properties through the accessors stored in the rows. Access by name
 * first resolves to an index, and the index functions do the checking and the call. An index
 * belongs to one table: removals and additions mean it need not fit a parent's or derived class's
 * table.
 */
#include "core/properties/PropertyContainer.h"

#include "core/Log.h"

#include <cstring>

namespace qen {

PropertyTable
buildPropertyTable(const PropertyTable& parent, const SPropertyRow* ownRows, u32 ownCount, SPropertyTableOwner owner) {
    PropertyTable table;
    // An upper bound, since overrides and removals add no row: 5 inherited and 3 own rows reserve
    // 8.
    table.setCapacity(parent.size() + ownCount);
    for (const SPropertyDescriptor& row : parent)
        table.push_back(row);
    for (u32 i = 0; i < ownCount; ++i) {
        const SPropertyRow& own = ownRows[i];
        const core::stringc name(own.name);
        // A default of another class never equals the row's value, so the
        // row would be saved always: say so where the table is built.
        if ((own.flags & EPRF_OWN_DEFAULT) && own.accepts && !own.accepts(own.defaultValue.get()))
            core::log(ELL_ERROR, "Property row \"%s\" states a default of another value class", own.name);
        // Removing an unknown name does nothing. A later own row of the same name finds no match
        // and is appended as new.
        if (own.remove) {
            removePropertyDescriptor(table, name);
            continue;
        }
        const s32 inherited = findPropertyIndex(table, name);
        if (inherited >= 0) {
            // An override keeps the row's position, name and ownerDepth, so the property still
            // counts as the ancestor's.
            SPropertyDescriptor& row = table[inherited];
            row.setter = own.setter;
            row.getter = own.getter;
            row.accepts = own.accepts;
            // Without this flag the inherited default stays in force, whatever the own row holds.
            if (own.flags & EPRF_OWN_DEFAULT)
                row.defaultValue = own.defaultValue;
            // Flags are only ever added: inherited 1 with own 2 gives 3, so an override cannot
            // clear one.
            row.flags |= own.flags;
            continue;
        }
        SPropertyDescriptor row{name, own.setter, own.getter, own.defaultValue, own.accepts, 0, 0};
        row.ownerDepth = static_cast<u8>(owner.depth);
        row.flags = static_cast<u8>(own.flags | (owner.exchangesByTable ? EPRF_TABLE_EXCHANGED : 0));
        table.push_back(row);
    }
    return table;
}

namespace {

// Lengths first, then the first letter: most rows differ in one of them, and
// neither test costs a call.
s32 findNamed(const PropertyTable& table, const c8* name, u32 length) {
    for (u32 i = 0; i < table.size(); ++i) {
        const core::stringc& rowName = table[i].name;
        if (rowName.size() == length && rowName.c_str()[0] == name[0] &&
            std::memcmp(rowName.c_str(), name, length) == 0)
            return static_cast<s32>(i);
    }
    return -1;
}

} // namespace

s32 findPropertyIndex(const PropertyTable& table, const core::stringc& name) {
    return findNamed(table, name.c_str(), name.size());
}

s32 findPropertyIndex(const PropertyTable& table, const c8* name) {
    if (!name)
        return -1;
    return findNamed(table, name, static_cast<u32>(std::strlen(name)));
}

void removePropertyDescriptor(PropertyTable& table, const core::stringc& name) {
    const s32 index = findPropertyIndex(table, name);
    if (index >= 0)
        table.erase(static_cast<u32>(index));
}

// Copies the parent's chain and appends itself, so Chain[d] is the ancestor at depth d and
// Chain[Depth] the class itself. A child of the root has Depth 1 and the chain root, child. The
// parent must already be constructed.
SReflectedClass::SReflectedClass(const SReflectedClass* parent) : Depth(parent ? parent->Depth + 1 : 0), Chain() {
    for (u32 depth = 0; depth < Depth; ++depth)
        Chain[depth] = parent->Chain[depth];
    Chain[Depth] = this;
}

const PropertyTable& PropertyContainer::getPropertyTable() const { return staticPropertyTable(); }

const SReflectedClass& PropertyContainer::getReflectedClass() const { return staticReflectedClass(); }

const PropertyTable& PropertyContainer::staticPropertyTable() {
    // Built on the first call, so tables built during static initialisation can already use it as
    // their parent.
    static const PropertyTable empty;
    return empty;
}

const SReflectedClass& PropertyContainer::staticReflectedClass() {
    static const SReflectedClass root(nullptr);
    return root;
}

bool PropertyContainer::setPropertyByName(const core::stringc& name, const core::refptr<IPropertyData>& value) {
    return setPropertyAt(findProperty(name), value);
}

core::refptr<IPropertyData> PropertyContainer::getPropertyByName(const core::stringc& name) const {
    return getPropertyAt(findProperty(name));
}

// True means the setter was called, not that it accepted the value. A bad index or a row without a
// setter gives false.
bool PropertyContainer::setPropertyAt(s32 index, const core::refptr<IPropertyData>& value) {
    const PropertyTable& table = getPropertyTable();
    if (index < 0 || static_cast<u32>(index) >= table.size() || !table[index].setter)
        return false;
    table[index].setter(*this, value);
    return true;
}

core::refptr<IPropertyData> PropertyContainer::getPropertyAt(s32 index) const {
    const PropertyTable& table = getPropertyTable();
    if (index < 0 || static_cast<u32>(index) >= table.size() || !table[index].getter)
        return nullptr;
    return table[index].getter(*this);
}

} // namespace qen
