#pragma once

#include "core/Types.h"

namespace qen {

class CEvent;
class CScheduler;
class IEventHandler;
class SceneManager;
class SceneNode;
class TemplateCollectionNode;

// What nodes need of the scene manager and of scenes, reached through free
// functions so that nodes build before those classes exist. The scene
// manager's and the scene's own sources define these; until they arrive,
// SceneLinks.cpp holds stand-ins (no manager or scene object can exist
// before its class, so the stand-ins only ever see null).

// Puts {receiver, mode, event} on the manager's posted-event queue, which
// grabs the event; delivered at the manager's next tick.
void postEventThroughSceneManager(SceneManager* manager, IEventHandler* receiver, u32 mode, CEvent* event);

// True when the manager sorts render lists by depth.
bool isSceneDepthSortingOn(const SceneManager* manager);

// The scheduler the scene's state animators tick on; null without a scene.
CScheduler* getSceneScheduler(SceneNode* scene);

// The manager's current template collection; null without one.
TemplateCollectionNode* getSceneTemplateCollection(const SceneManager* manager);

} // namespace qen
