#pragma once

#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

class GBuildingNode;

// What a building asks of a worker that comes to it, works at it and
// leaves it. The workers implement it beside their character base; a
// character without it is listed and counted, but told nothing.
class IBuildingWorker {
public:
    virtual ~IBuildingWorker() = default;

    // The slot in the building's queue of arrival points; -1 for none.
    virtual void setQueueSlot(s32 slot) = 0;
    virtual s32 getQueueSlot() const = 0;
    virtual void setBusy(bool busy) = 0;
    virtual bool isBusy() const = 0;
    // Set while the main office has sent the worker out with a load.
    virtual void setDispatched(bool dispatched) = 0;
    virtual bool isDispatched() const = 0;
    // Walks from its home's arrival point to the building.
    virtual void goTo(GBuildingNode* target, bool direct) = 0;
    // Turns from where it is towards the building.
    virtual void redirectTo(GBuildingNode* target, bool direct) = 0;
    // Rests at the building first, then walks home.
    virtual void returnHome() = 0;
    // Walks home; `direct` skips the way back to the building's road.
    virtual void goHome(bool direct) = 0;
    virtual void playWorkAnimation() = 0;
    virtual void startWorkSound(bool checkTutorialSounds, const core::stringc& workStates) = 0;
    virtual void stopWorkSound() = 0;
};

} // namespace qen
