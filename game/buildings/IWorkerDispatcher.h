#pragma once

#include "core/Types.h"
#include "core/containers/SNameId.h"
#include "game/app/GResourceAmounts.h"

namespace qen {

class GBuildingNode;

// What a task asks of the main office when it starts: to send workers of a
// kind to the building, loaded with the demand when they carry it. The
// main office implements it beside its building base.
class IWorkerDispatcher {
public:
    virtual ~IWorkerDispatcher() = default;
    // False (and nothing sent) when the office cannot send them all.
    virtual bool dispatchWorkers(
        GBuildingNode* target, SNameId workerKind, s32 count, const GResourceAmounts& demand, bool carryResources) = 0;
};

} // namespace qen
