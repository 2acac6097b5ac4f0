#include "core/properties/AttributeExchanger.h"

#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/properties/PropertyContainer.h"

namespace qen {

void AttributeExchanger::writeProperties(CProperties&) const {}

void AttributeExchanger::readProperties(const CProperties&) {}

u32 writeChangedProperties(const PropertyContainer& object, const PropertyContainer& defaults, CProperties& out) {
    const PropertyTable& table = object.getPropertyTable();
    // Defaults of another class mean a class in the chain did not declare
    // its own exchange; its changed defaults would go unsaved or be saved
    // needlessly, so say so once per call.
    if (&defaults.getPropertyTable() != &table)
        core::log(ELL_WARNING,
                  "Saving %u properties against the defaults of another class (%u rows)",
                  table.size(),
                  defaults.getPropertyTable().size());
    u32 written = 0;
    for (const SPropertyDescriptor& row : table) {
        if (!row.getter)
            continue;
        core::refptr<IPropertyData> value = row.getter(object);
        if (!value)
            continue;
        const core::refptr<IPropertyData> standard = row.getter(defaults);
        if (standard && value->equals(standard.get()))
            continue;
        out.set(row.name, value.get());
        ++written;
    }
    return written;
}

u32 readPresentProperties(PropertyContainer& object, const CProperties& in, u32 firstRow) {
    u32 applied = 0;
    const PropertyTable& table = object.getPropertyTable();
    for (u32 i = firstRow; i < table.size(); ++i) {
        const SPropertyDescriptor& row = table[i];
        if (!row.setter || in.indexOf(row.name) < 0)
            continue;
        row.setter(object, in.get(row.name));
        ++applied;
    }
    return applied;
}

} // namespace qen
