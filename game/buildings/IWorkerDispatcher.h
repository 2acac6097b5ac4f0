#pragma once

#include "core/Types.h"
#include "core/containers/SNameId.h"
#include "game/app/GResourceAmounts.h"

namespace qen {

class GBuildingNode;

// What a task asks of the main office when it starts: to send workers of
// the building's worker kind to it, loaded with the demand when they carry
// it (with basicOnly, items whose amount is not shown stay behind). The
// main office implements it beside its building base.
class IWorkerDispatcher {
public:
    virtual ~IWorkerDispatcher() = default;
    // False (and nothing sent) when the office cannot send them all.
    virtual bool
    dispatchWorkers(GBuildingNode* target, const GResourceAmounts& demand, s32 count, bool basicOnly, bool carry) = 0;
};

} // namespace qen
