#pragma once

#include "core/Types.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/PropertyValueTraits.h"
#include "core/refptr.h"

namespace qen {

// The scene-file helpers of the game's nodes, which read each property only
// when the set holds it and write most only when they differ from the
// defaults.

// The entry `name` read as a T by the property value rules (a value of
// another class gives T's zero value); false, with `out` unchanged, when the
// set has no such entry.
template <class T>
bool readPresentProperty(const CProperties& in, const c8* name, T& out) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    out = PropertyValueTraits<T>::read(in.getValue(static_cast<u32>(index)));
    return true;
}

// The entry `name` itself, or null when the set has none; no reference for
// the caller.
inline const IPropertyData* findPresentProperty(const CProperties& in, const c8* name) {
    const s32 index = in.indexOf(name);
    return index < 0 ? nullptr : in.getValue(static_cast<u32>(index));
}

// Stores a value of T's value class under the name.
template <class T>
void writeProperty(CProperties& out, const c8* name, const T& value) {
    core::refptr<IPropertyData> made = PropertyValueTraits<T>::make(value);
    out.set(name, made.get());
}

} // namespace qen
