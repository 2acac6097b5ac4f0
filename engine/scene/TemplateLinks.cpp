/*
 * Answers null for the template collection, whichever manager is passed.
 */
#include "scene/TemplateLinks.h"

namespace qen {

TemplateCollectionNode* getSceneTemplateCollection(const SceneManager*) { return nullptr; }

} // namespace qen
