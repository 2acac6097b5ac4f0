/*
 * Supplies the default behaviour of property values by routing the optional operations to the ones
 * each class must implement: wide text goes to fromString and easing to interpolate.
 */
#include "core/properties/IPropertyData.h"

#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"

namespace qen {

void IPropertyData::fromStringW(const core::stringw& text) { fromString(core::stringc(text)); }

bool IPropertyData::interpolateEased(const IPropertyData* to, IPropertyData* out, u32, f32 t) const {
    return interpolate(to, out, t);
}

void IPropertyData::prepareInterpolation(const IPropertyData*) {}

void IPropertyData::readXml(IXMLReader* reader) {
    // The virtual call lets a class that overrides fromStringW, such as the wide string, receive
    // the attribute uncut.
    if (reader)
        fromStringW(reader->getAttributeValue(L"Value"));
}

void IPropertyData::writeXml(IXMLWriter* writer, const core::stringc& name) const {
    if (!writer)
        return;
    const core::stringw wideName(name);
    // Taken from the wide form so that characters beyond one byte survive saving.
    const core::stringw text = toStringW();
    writer->writeElement(getTypeName().c_str(), true, L"Name", wideName.c_str(), L"Value", text.c_str());
}

core::stringc propertyValueToString(const IPropertyData* value) { return value ? value->toString() : core::stringc(); }

core::stringw propertyValueToStringW(const IPropertyData* value) {
    return value ? value->toStringW() : core::stringw();
}

} // namespace qen
