#pragma once

#include "core/containers/String.h"
#include "core/properties/AttributeExchanger.h"
#include "core/properties/PropertyContainer.h"
#include "core/properties/Reflection.h"
#include "core/threads/TimerClient.h"
#include "device/IContent.h"

namespace qen {

class CProperties;
class IXMLReader;
class IXMLWriter;

// A named description of how particles are born, loaded from particle files
// as content of type 'pemt' and cached under its name. Cached emitters are
// templates that are never ticked; each particle system node shows a clone
// attached to its scene's scheduler. This base holds what every kind shares
// and emits nothing itself; the concrete kinds add their ranges and override
// emit. Shared through its reference count.
class BaseEmitter : public PropertyContainer, public AttributeExchanger, public IContent, public TimerClient {
    QEN_REFLECTIVE_ROOT(BaseEmitter, 0, L"BaseEmitter", QEN_PROPERTY("Name", setNameFromValue, getName))

public:
    // Milliseconds between two emission ticks of an attached emitter.
    static constexpr u32 kEmitIntervalMs = 30;
    // The element of an emitter in particle files and its type attribute.
    static const wchar_t* const kEmitterElement; // "ParticleEmitter"
    static const wchar_t* const kTypeAttribute;  // "Type"

    explicit BaseEmitter(const SContentKey& key = SContentKey());
    ~BaseEmitter() override;

    u32 getContentType() const override { return ECT_PARTICLE_EMITTER; }
    // A new emitter of the same class, key and values, one reference for the
    // caller; not attached to any scheduler. Each kind overrides it.
    IContent* clone() override;

    // Appends the particles due after `elapsedMs`; false drops the emitter
    // from its scheduler. The base emits nothing and stays attached.
    virtual bool emit(u32 elapsedMs);
    bool tick(u32 elapsed) override { return emit(elapsed); }

    // Copies the values every kind shares; nothing for null.
    virtual void copyBaseValuesFrom(const BaseEmitter* other);

    // The saved attributes: only those that differ from their defaults.
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // A "ParticleEmitter" element with the type name and, when anything was
    // saved, its "Properties". Nothing without a writer.
    void writeXml(IXMLWriter* writer) const;
    // Reads the "Properties" inside the current "ParticleEmitter" element
    // and stops at the element's end tag; other elements are passed over.
    void readXml(IXMLReader* reader);

    void setName(const core::stringc& name) { Name = name; }
    const core::stringc& getName() const { return Name; }
    // The name from the text of any value; null gives the empty name.
    void setNameFromValue(const IPropertyData* value);

private:
    core::stringc Name;
};

} // namespace qen
