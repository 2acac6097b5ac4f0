#pragma once

#include "core/properties/CProperties.h"
#include "core/properties/PropertyContainer.h"
#include "core/properties/PropertyValueTraits.h"

namespace qen {

// The value of the entry `name` (null for a value of a class the set could
// not make); false, leaving `value` alone, when the set has no such entry.
// Both helpers take the name as a string too: a class that reads many nodes
// keeps its names built once, since a name given as text becomes a new
// string for every lookup.
inline bool findPresent(const CProperties& in, const core::stringc& name, const IPropertyData*& value) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    value = in.getValue(static_cast<u32>(index));
    return true;
}

inline bool findPresent(const CProperties& in, const c8* name, const IPropertyData*& value) {
    return findPresent(in, core::stringc(name), value);
}

// The entry `name` of a property set read as a T by the property value
// rules (a value of another class gives T's zero value, and marks the entry
// of the wrong class; names take any value's text); false, leaving `out`
// alone, when the set has no such entry. What every readProperties does for
// each of its attributes.
template <class T>
bool readPresent(const CProperties& in, const core::stringc& name, T& out) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    const IPropertyData* value = in.getValue(static_cast<u32>(index));
    if (!detail::valueCheckFor<T>()(value))
        in.markEntry(static_cast<u32>(index), EPEM_WRONG_CLASS);
    out = PropertyValueTraits<T>::read(value);
    return true;
}

template <class T>
bool readPresent(const CProperties& in, const c8* name, T& out) {
    return readPresent(in, core::stringc(name), out);
}

} // namespace qen
