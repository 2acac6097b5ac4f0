#pragma once

#include "core/Types.h"
#include "core/properties/CProperties.h"

namespace qen {

// Typed reads and writes of one setting of a profile or settings set, by
// the rules the game relies on: a setting that is missing or holds a value
// of another class reads as false, 0 or 0.0. A null set reads the same and
// ignores writes.
bool getSettingBool(const CProperties* set, const c8* name);
s32 getSettingInt(const CProperties* set, const c8* name);
f32 getSettingFloat(const CProperties* set, const c8* name);
void setSettingBool(CProperties* set, const c8* name, bool value);
void setSettingInt(CProperties* set, const c8* name, s32 value);
void setSettingFloat(CProperties* set, const c8* name, f32 value);

} // namespace qen
