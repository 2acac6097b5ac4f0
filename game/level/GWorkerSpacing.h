#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"

namespace qen {

class GWorkerNode;

// Pulls apart workers who walk the same road the same way: a few times a
// second it finds groups of walkers whose bodies overlap and who face the
// same direction, and gives the one nearest its destination the highest
// speed and the others stepwise lower ones. The main office feeds it every
// resident and advances it while the office is active.
class GWorkerSpacing : public CRefCounted {
public:
    static constexpr s32 kInterval = 200;

    GWorkerSpacing() = default;
    ~GWorkerSpacing() override;
    GWorkerSpacing(const GWorkerSpacing&) = delete;
    GWorkerSpacing& operator=(const GWorkerSpacing&) = delete;

    // Holds a reference; null or a listed worker changes nothing.
    void addWorker(GWorkerNode* worker);
    // Counts down, and runs a pass once the countdown fell below 0.
    void update(u32 elapsed);

    const core::array<GWorkerNode*>& getWorkers() const { return Workers; }
    s32 getCountdown() const { return Countdown; }

private:
    void runPass();

    core::array<GWorkerNode*> Workers;
    s32 Interval = kInterval;
    s32 Countdown = 0;
};

} // namespace qen
