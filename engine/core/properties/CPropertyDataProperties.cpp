/*
 * Owns one reference to a nested container and passes XML reading and writing on to it. The
 * constructor, destructor and setter share setProperties for the counting, while clone and readXml
 * store a new container directly.
 */
#include "core/properties/CPropertyDataProperties.h"

#include "core/properties/CProperties.h"
#include "core/xml/IXMLWriter.h"

namespace qen {

CPropertyDataProperties::CPropertyDataProperties(CProperties* properties) { setProperties(properties); }

CPropertyDataProperties::~CPropertyDataProperties() { setProperties(nullptr); }

IPropertyData* CPropertyDataProperties::clone() const {
    // Starts empty because setProperties would grab a second reference and leak the copy.
    auto* copy = new CPropertyDataProperties();
    // The deep copy arrives with one reference, which the new value keeps.
    copy->Properties = Properties ? Properties->clone() : nullptr;
    return copy;
}

bool CPropertyDataProperties::equals(const IPropertyData* other) const {
    const auto* o = propertyCast<CPropertyDataProperties>(other);
    // Two values without a container are equal; a filled value and its clone are not.
    return o && o->Properties == Properties;
}

void CPropertyDataProperties::readXml(IXMLReader* reader) {
    if (!reader)
        return;
    // An existing container is read in place, so its other holders see the change.
    if (!Properties)
        Properties = new CProperties(nullptr);
    Properties->readXml(reader, true, getTypeName());
}

void CPropertyDataProperties::writeXml(IXMLWriter* writer, const core::stringc& name) const {
    if (!writer || !Properties)
        return;
    const core::stringw wideName(name);
    writer->writeElement(getTypeName().c_str(), false, L"Name", wideName.c_str());
    writer->writeLineBreak();
    Properties->writeXml(writer, false, core::stringw(), false);
    writer->writeClosingTag(getTypeName().c_str());
}

void CPropertyDataProperties::setProperties(CProperties* properties) {
    // Grabbing first keeps a container that is set again alive: its count goes 1, 2, 1, not
    // through 0.
    if (properties)
        properties->grab();
    if (Properties)
        Properties->releaseRef();
    Properties = properties;
}

} // namespace qen
