/*
 * Finds a node's scheduler through its scene, with null for no scene.
 */
#include "nodes/NodeScheduling.h"

#include "scene/SceneNode.h"

namespace qen {

CScheduler* getOwningSceneScheduler(const BaseNode& node) {
    SceneNode* scene = node.getScene();
    return scene ? scene->getScheduler() : nullptr;
}

} // namespace qen
