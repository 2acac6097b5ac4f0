#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"

namespace qen {

// The goals of a level as the level scene drives them: the objective tree
// of the objectives library, whose root implements this beside its
// objective base. The level holds one reference.
class ILevelObjective : public virtual CRefCounted {
public:
    // Starts the first stage; nothing when already running or without stages.
    virtual void activate() = 0;
    // Updates the running stage; a true force flag completes the running
    // group at once. False when nothing runs.
    virtual bool update(bool force) = 0;
    virtual u32 getStageCount() const = 0;
    // Every stage's BuildingsGroup, in stage order.
    virtual core::array<SNameId> getStageBuildingsGroups() const = 0;
    // The stages' time limits in whole seconds, and their sum.
    virtual const core::array<s32>& getStageTimes() const = 0;
    virtual s32 getTotalTimeSeconds() const = 0;
};

} // namespace qen
