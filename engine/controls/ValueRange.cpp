/*
 * Saves a value range and loads it back, assigning the three numbers directly rather than through
 * setMin() and setMax().
 */
#include "controls/ValueRange.h"

#include "core/properties/PropertyReading.h"

namespace qen {

void SValueRange::write(CProperties& out) const {
    // Default-constructed, so the comparisons follow the struct's own initialisers.
    const SValueRange defaults;
    if (min != defaults.min)
        out.setFloat("MinValue", min);
    if (max != defaults.max)
        out.setFloat("MaxValue", max);
    if (value != defaults.value)
        out.setFloat("Value", value);
}

void SValueRange::read(const CProperties& in) {
    readPresent(in, "MinValue", min);
    readPresent(in, "MaxValue", max);
    readPresent(in, "Value", value);
}

} // namespace qen
