/*
 * Wraps a whole property set as a single property value, holding one reference of the set for as
 * long as it is stored. Cloning copies the set deeply.
 */
#include "core/CPropertyDataProperties.h"

#include "core/CProperties.h"

namespace qen {

CPropertyDataProperties::CPropertyDataProperties(CProperties* properties) { setProperties(properties); }

CPropertyDataProperties::~CPropertyDataProperties() { setProperties(nullptr); }

IPropertyData* CPropertyDataProperties::clone() const {
    auto* copy = new CPropertyDataProperties();
    // The deep copy arrives with one reference, which the new value keeps.
    copy->Properties = Properties ? Properties->clone() : nullptr;
    return copy;
}

// Compares which set is held, not its contents, so a clone of a non-null set differs from its
// source.
bool CPropertyDataProperties::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataProperties>(other);
    return o && o->Properties == Properties;
}

void CPropertyDataProperties::setProperties(CProperties* properties) {
    // Grabbing before releasing keeps the set alive when the same pointer is assigned again.
    if (properties)
        properties->grab();
    if (Properties)
        Properties->releaseRef();
    Properties = properties;
}

} // namespace qen
