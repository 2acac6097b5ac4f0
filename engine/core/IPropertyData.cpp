/*
 * Supplies the fallback behaviour of property values: wide text is narrowed before parsing,
 * preparation does nothing, and a null value prints as empty text.
 */
#include "core/IPropertyData.h"

namespace qen {

void IPropertyData::fromStringW(const core::stringw& text) { fromString(core::stringc(text)); }

// The u32 argument is ignored, leaving plain interpolation.
bool IPropertyData::interpolateEased(const IPropertyData* to, IPropertyData* out, u32, f32 t) const {
    return interpolate(to, out, t);
}

void IPropertyData::prepareInterpolation(const IPropertyData*) {}

core::stringc propertyValueToString(const IPropertyData* value) {
    return value ? value->toString() : core::stringc();
}

core::stringw propertyValueToStringW(const IPropertyData* value) {
    return value ? value->toStringW() : core::stringw();
}

} // namespace qen
