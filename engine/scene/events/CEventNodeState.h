#pragma once

#include "scene/events/CEventNode.h"

namespace qen {

class Animator;
class NodeState;

// An animator reached its end, or jumped back to an earlier key frame;
// sent to the state that runs it.
class CEventAnimatorFinished : public CEventNode {
    QEN_EVENT_REFLECTION(EET_ANIMATOR_FINISHED, EET_NODE)

    CEventAnimatorFinished(Animator* source, s32 timeMs, bool hasLooped)
        : animator(source), time(timeMs), looped(hasLooped) {}

    Animator* animator;
    // Milliseconds already run in the current segment; 0 from a stop.
    s32 time;
    // True when the animator jumped back and keeps running.
    bool looped;
};

// A node state started; `reportedStateId` is the id the state reports to
// its node's parent (a fallback state reports the id that was asked for).
class CEventNodeStateStarted : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_STATE_STARTED, EET_NODE)

    CEventNodeStateStarted(NodeState* source, u32 reportedId) : state(source), reportedStateId(reportedId) {}

    NodeState* state;
    u32 reportedStateId;
};

// A node state ended, by finishing or by being stopped (`interrupted`).
class CEventNodeStateEnded : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_STATE_ENDED, EET_NODE)

    CEventNodeStateEnded(NodeState* source, u32 reportedId, bool wasInterrupted)
        : state(source), reportedStateId(reportedId), interrupted(wasInterrupted) {}

    NodeState* state;
    u32 reportedStateId;
    bool interrupted;
};

} // namespace qen
