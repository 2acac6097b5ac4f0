/*
 * Keeps one shared set of message box functions, both null until set, and uses it to tell whether
 * a scene is a message box.
 */
#include "scene/MessageBoxLinks.h"

namespace qen {

namespace {

SMessageBoxLinks& links() {
    static SMessageBoxLinks current;
    return current;
}

} // namespace

void setMessageBoxLinks(const SMessageBoxLinks& newLinks) { links() = newLinks; }

const SMessageBoxLinks& getMessageBoxLinks() { return links(); }

bool isMessageBox(const SceneNode* scene) {
    s32 result = 0;
    return scene && links().readMessageBoxResult && links().readMessageBoxResult(scene, result);
}

} // namespace qen
