#pragma once

#include "core/containers/String.h"
#include "core/math/Vector2d.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyValueTraits.h"
#include "core/refptr.h"

namespace qen {

class AtlasTextureResource;
class CContentManager;
class IPropertyData;

// Helpers the content nodes and emitters share to save and load their
// attributes as named property values.

// The entry `name` read as a T by the property value rules (a value of
// another class gives T's zero value; names take any value's text); false
// when the set has no such entry.
template <class T>
bool readPresent(const CProperties& in, const c8* name, T& out) {
    const s32 index = in.indexOf(name);
    if (index < 0)
        return false;
    out = PropertyValueTraits<T>::read(in.getValue(static_cast<u32>(index)));
    return true;
}

// As readPresent for a range that one random value is drawn from: a
// minimum above the maximum is logged, naming `owner` and the entry, and
// the bounds are swapped.
bool readRandomRange(const CProperties& in, const c8* name, core::vector2df& range, const core::stringc& owner);

// True when either value of the range differs from the default's.
inline bool rangeDiffers(const core::vector2df& range, const core::vector2df& fallback) {
    return range.x != fallback.x || range.y != fallback.y;
}

// Atlas texture values. They name their texture by its content path, so a
// texture is resolved from the value's text through `manager` (relative to
// its current folder) and written back as a path relative to that folder.

// The texture an "atlasTexture" value names; null for a value of another
// class, for an empty text, without a manager, or when nothing can be
// loaded.
core::refptr<AtlasTextureResource> atlasTextureFromValue(const IPropertyData* value, CContentManager* manager);
// A new "atlasTexture" value for the texture from the engine's property
// value factory; null for no texture or while no such value class is
// registered.
core::refptr<IPropertyData> makeAtlasTextureValue(const AtlasTextureResource* texture, CContentManager* manager);

} // namespace qen
