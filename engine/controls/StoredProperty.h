#pragma once

#include "core/properties/CProperties.h"
#include "core/properties/PropertyValueTraits.h"

namespace qen {

// Reads the value saved under `key` into `out` as it stands, past any setter
// and its checks, as controls read the values that their setters would
// clamp or act on: a value of another class gives T's zero value. False,
// leaving `out` alone, when the key is absent.
template <class T>
bool readStoredProperty(const CProperties& in, const c8* key, T& out) {
    const s32 index = in.indexOf(key);
    if (index < 0)
        return false;
    out = PropertyValueTraits<T>::read(in.getValue(static_cast<u32>(index)));
    return true;
}

} // namespace qen
