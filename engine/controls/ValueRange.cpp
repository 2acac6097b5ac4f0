#include "controls/ValueRange.h"

#include "controls/StoredProperty.h"

namespace qen {

void SValueRange::write(CProperties& out) const {
    const SValueRange defaults;
    if (min != defaults.min)
        out.setFloat("MinValue", min);
    if (max != defaults.max)
        out.setFloat("MaxValue", max);
    if (value != defaults.value)
        out.setFloat("Value", value);
}

void SValueRange::read(const CProperties& in) {
    readStoredProperty(in, "MinValue", min);
    readStoredProperty(in, "MaxValue", max);
    readStoredProperty(in, "Value", value);
}

} // namespace qen
