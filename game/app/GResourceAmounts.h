#pragma once

#include "core/Types.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"

namespace qen {

// Resource or item name id to a signed amount: the costs of work, a level's
// starting stock, the stores of level objects and the demands passed between
// them.
using GResourceAmounts = core::map<SNameId, s32>;

// One item and its amount: recipe ingredients, inventory rows, item lists.
struct GItemAmount {
    SNameId Item;
    s32 Amount = 0;
};

} // namespace qen
