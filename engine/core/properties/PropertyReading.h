#pragma once

#include "core/properties/CProperties.h"
#include "core/properties/PropertyValueTraits.h"

namespace qen {

// The entry `name` of a property set read as a T by the property value
// rules (a value of another class gives T's zero value; names take any
// value's text); false, leaving `out` alone, when the set has no such
// entry. What every readProperties does for each of its attributes.
// The value of the entry `name` (null for a value of a class the set could
// not make); false, leaving `value` alone, when the set has no such entry.
inline bool findPresent(const CProperties& in, const c8* name, const IPropertyData*& value) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    value = in.getValue(static_cast<u32>(index));
    return true;
}

template <class T>
bool readPresent(const CProperties& in, const c8* name, T& out) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    out = PropertyValueTraits<T>::read(in.getValue(static_cast<u32>(index)));
    return true;
}

} // namespace qen
