#pragma once

#include "core/SNameId.h"

namespace qen {

class BaseNode;
class SceneManager;
class TemplateCollectionNode;

// What controls need of the template collection, reached through free
// functions so that they build before the collection and the scene manager
// exist. The collection's and the manager's own sources define these
// (applyTemplateFromCollection: TemplateCollectionNode.cpp); until the
// manager arrives, TemplateLinks.cpp holds its stand-in (no manager can exist
// before its class, so the stand-in only ever sees null).

// The manager's current template collection; null without one.
TemplateCollectionNode* getSceneTemplateCollection(const SceneManager* manager);

// Empties `target` (its children's and its own states stopped, children and
// states removed) and, when the collection holds a template of that name,
// clones the template's children and states into it and copies its bounds.
// False for a null target or a name the collection lacks.
bool applyTemplateFromCollection(TemplateCollectionNode* collection, SNameId templateName, BaseNode* target);

} // namespace qen
