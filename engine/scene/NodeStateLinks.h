#pragma once

#include "core/SNameId.h"

namespace qen {

class BaseNode;
class CScheduler;
class NodeState;
class SceneManager;

// What BaseNode needs of its states, reached through free functions so that
// nodes need not include NodeState.h. NodeState.cpp defines them; each
// does nothing (or answers empty) for a null state.

void grabNodeState(NodeState* state);
void releaseNodeState(NodeState* state);

// The state's name id, under which its node keeps it.
SNameId getNodeStateName(const NodeState* state);
// The state a node moves on to when this one ends by itself; empty for none.
SNameId getNodeStateNext(const NodeState* state);

// Makes the node the state's owner, the receiver of its start and end events.
void bindNodeState(NodeState* state, BaseNode* owner);

// Starts a run of the state's animators on the scheduler (none: null).
void startNodeState(NodeState* state, CScheduler* scheduler, SNameId reportedId);
// Ends the current run; `finish` lets the animators reach their end values.
void stopNodeState(NodeState* state, bool finish);

// A new state with one reference and the same name, next state and
// animators, for a cloned node (`owner`).
NodeState* cloneNodeState(const NodeState* state, BaseNode* owner, SceneManager* manager);

} // namespace qen
