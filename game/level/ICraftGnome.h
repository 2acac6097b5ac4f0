#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "game/app/GResourceAmounts.h"

namespace qen {

// What the craft window asks of the level's craft gnome, the on-road place
// that crafts the stage's collected items; it implements this beside its
// GObjectNode base.
class ICraftGnome {
public:
    virtual ~ICraftGnome() = default;
    // Subtracts every amount from the gnome's resource store.
    virtual void takeResources(const GResourceAmounts& amounts) = 0;
    // Plays the state and keeps it as the craft state, unless it is current
    // already or, without force, crafting runs.
    virtual void setCraftState(SNameId state, bool force) = 0;
    // The items that can be crafted now.
    virtual void setItemsReadyForCrafting(const core::array<SNameId>& items) = 0;
    // Starts crafting `amount` of the item.
    virtual void startCraft(SNameId item, s32 amount) = 0;
};

} // namespace qen
