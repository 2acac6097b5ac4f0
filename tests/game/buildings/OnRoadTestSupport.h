#pragma once

// What the tests of the on-road locations' pickups and looks share.

#include "game/buildings/GOnRoadLocationNode.h"

#include "game/buildings/BuildingTestSupport.h"

namespace qen {
namespace test {

// A location that records the states played on it and can be made
// reachable or not.
class StateRecordingLocation : public GOnRoadLocationNode {
public:
    using GOnRoadLocationNode::GOnRoadLocationNode;
    void setState(SNameId stateId, StateFallback fallback, s32 depth) override {
        states.push_back(nameOf(stateId));
        GOnRoadLocationNode::setState(stateId, fallback, depth);
    }
    void makeReachable(bool reachable = true) { setReachable(reachable); }
    StateLog states;
};

} // namespace test
} // namespace qen
