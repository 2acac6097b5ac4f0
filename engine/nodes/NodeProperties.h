#pragma once

#include "core/containers/String.h"
#include "core/math/Vector2d.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "core/refptr.h"

namespace qen {

class AtlasTextureResource;
class CContentManager;
class IPropertyData;

// Helpers the content nodes and emitters share to save and load their
// attributes as named property values.

// As readPresent for a range that one random value is drawn from: a
// minimum above the maximum is logged, naming `owner` and the entry, and
// the bounds are swapped.
bool readRandomRange(const CProperties& in, const c8* name, core::vector2df& range, const core::stringc& owner);

// True when either value of the range differs from the default's.
inline bool rangeDiffers(const core::vector2df& range, const core::vector2df& fallback) {
    return range.x != fallback.x || range.y != fallback.y;
}

// Stores the frame under the name as an atlas texture value.
void writeAtlasTexture(CProperties& out, const c8* name, AtlasTextureResource* texture);

} // namespace qen
