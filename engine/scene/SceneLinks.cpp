#include "scene/SceneLinks.h"

// Stand-ins until the scene manager and the scene node are built: remove this
// file when their sources define the functions of SceneLinks.h.

namespace qen {

void postEventThroughSceneManager(SceneManager*, IEventHandler*, u32, CEvent*) {}

bool isSceneDepthSortingOn(const SceneManager*) { return false; }

CScheduler* getSceneScheduler(SceneNode*) { return nullptr; }

TemplateCollectionNode* getSceneTemplateCollection(const SceneManager*) { return nullptr; }

} // namespace qen
