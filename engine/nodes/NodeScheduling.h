#pragma once

namespace qen {

class BaseNode;
class CScheduler;

// The scheduler of the scene that owns the node, on which the content
// nodes that animate themselves (particle systems, spawners) and their
// emitters run; null while the node is in no scene.
CScheduler* getOwningSceneScheduler(const BaseNode& node);

} // namespace qen
