#pragma once

#include "core/properties/IPropertyData.h"

namespace qen {

class CProperties;

// A property value holding a nested property container (one reference; may
// be null), so that a set of properties can itself be one property. It has
// no text form; clone copies the container deeply.
class CPropertyDataProperties : public IPropertyData {
    QEN_PROPERTY_DATA_REFLECTION(EPT_PROPERTIES, L"properties", L"CPropertyDataProperties")

    // The container is grabbed; null allowed.
    explicit CPropertyDataProperties(CProperties* properties = nullptr);
    ~CPropertyDataProperties() override;

    CPropertyDataProperties(const CPropertyDataProperties&) = delete;
    CPropertyDataProperties& operator=(const CPropertyDataProperties&) = delete;

    IPropertyData* clone() const override;
    core::stringw toStringW() const override { return core::stringw(); }
    core::stringc toString() const override { return core::stringc(); }
    void fromStringW(const core::stringw&) override {}
    void fromString(const core::stringc&) override {}
    // Equal when both hold the same container object.
    bool equals(const IPropertyData* other) const override;
    // Containers are not interpolated.
    bool interpolate(const IPropertyData*, IPropertyData*, f32) const override { return false; }
    // The element "properties" holding the entries; read into a container
    // of its own (made without a content manager when there is none yet).
    //     <properties Name="Extra">
    //         <int Name="Count" Value="3" />
    //     </properties>
    void readXml(IXMLReader* reader) override;
    // Nothing at all without a container.
    void writeXml(IXMLWriter* writer, const core::stringc& name) const override;

    CProperties* getProperties() const { return Properties; }
    // Holds a new container (grabbed) and releases the old one.
    void setProperties(CProperties* properties);

private:
    CProperties* Properties = nullptr;
};

} // namespace qen
