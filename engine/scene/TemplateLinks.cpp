#include "scene/TemplateLinks.h"

namespace qen {

TemplateCollectionNode* getSceneTemplateCollection(const SceneManager*) { return nullptr; }

bool applyTemplateFromCollection(TemplateCollectionNode*, SNameId, BaseNode*) { return false; }

} // namespace qen
