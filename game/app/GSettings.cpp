/*
 * Reads and writes single settings by name for callers that want a plain value and no error
 * handling. The readers go through findValue, which folds a null set, an unknown name and a value
 * of another class into one null result that each reader turns into its zero value. The writers
 * only guard against a null set.
 */
#include "game/app/GSettings.h"

#include "core/properties/CPropertyData.h"

namespace qen {

namespace {

// The entry's value when it is of class T, else null.
template <class T>
const T* findValue(const CProperties* set, const c8* name) {
    if (!set)
        return nullptr;
    const s32 index = set->indexOf(core::stringc(name));
    if (index < 0)
        return nullptr;
    // No conversion between number classes takes place: an int setting read through
    // getSettingFloat gives 0.0, not its number.
    return core::reflectCast<const T>(set->getValue(static_cast<u32>(index)));
}

} // namespace

bool getSettingBool(const CProperties* set, const c8* name) {
    const CPropertyDataBool* value = findValue<CPropertyDataBool>(set, name);
    // A stored false and a missing setting look the same to the caller.
    return value && value->value;
}

s32 getSettingInt(const CProperties* set, const c8* name) {
    const CPropertyDataInt* value = findValue<CPropertyDataInt>(set, name);
    return value ? value->value : 0;
}

f32 getSettingFloat(const CProperties* set, const c8* name) {
    const CPropertyDataFloat* value = findValue<CPropertyDataFloat>(set, name);
    return value ? value->value : 0.f;
}

void setSettingBool(CProperties* set, const c8* name, bool value) {
    if (set)
        set->setBool(core::stringc(name), value);
}

void setSettingInt(CProperties* set, const c8* name, s32 value) {
    if (set)
        set->setInt(core::stringc(name), value);
}

void setSettingFloat(CProperties* set, const c8* name, f32 value) {
    if (set)
        set->setFloat(core::stringc(name), value);
}

} // namespace qen
