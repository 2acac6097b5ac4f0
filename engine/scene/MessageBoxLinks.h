#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"

namespace qen {

class SceneNode;

// What the scene manager needs of its message boxes, which show text and
// button nodes of the libraries above the scene graph: the library of the
// message box fills these once (registerEngineNodeServices) and
// SceneManager::showMessageBox makes its boxes through them. Without them
// no message box opens. Main thread only.
struct SMessageBoxLinks {
    // A new message box, one reference for the caller, with the template
    // name and the texts set; not yet in a scene graph.
    SceneNode* (*createMessageBox)(SNameId templateName,
                                   const core::array<core::stringw>& buttonTexts,
                                   const core::stringw& titleText,
                                   const core::stringw& bodyText) = nullptr;
    // True when the scene is a message box, with the index of the button
    // that closed it (0 before) in `result`.
    bool (*readMessageBoxResult)(const SceneNode* scene, s32& result) = nullptr;
};

void setMessageBoxLinks(const SMessageBoxLinks& links);
const SMessageBoxLinks& getMessageBoxLinks();

// Whether the scene is a message box, by the links; false without them.
bool isMessageBox(const SceneNode* scene);

} // namespace qen
