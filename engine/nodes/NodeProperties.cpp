/*
 * Reads ranges so that their bounds come out in ascending order, and stores atlas frames as
 * property values.
 */
#include "nodes/NodeProperties.h"

#include "core/Log.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

#include <utility>

namespace qen {

bool readRandomRange(const CProperties& in, const c8* name, core::vector2df& range, const core::stringc& owner) {
    // An absent entry ends here, before the order of the bounds is looked at.
    if (!readPresent(in, name, range))
        return false;
    if (range.x > range.y) {
        core::log(ELL_WARNING,
                  "%s: %s has its minimum %g above its maximum %g; the bounds are swapped",
                  owner.c_str(),
                  name,
                  static_cast<double>(range.x),
                  static_cast<double>(range.y));
        // A stored 5, 2 becomes 2, 5 and still counts as read.
        std::swap(range.x, range.y);
    }
    return true;
}

void writeAtlasTexture(CProperties& out, const c8* name, AtlasTextureResource* texture) {
    out.set(name, PropertyValueTraits<AtlasTextureResource*>::make(texture).get());
}

} // namespace qen
