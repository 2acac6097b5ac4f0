/*
 * Forwards a scene's requests to the manager it is open in, and its finished states up the tree.
 * The navigation calls first work out a target, by back links, by pointer or from a file, and give
 * false or null when the target or the manager is missing.
 */
#include "scene/SceneNode.h"

#include "content/CContentManager.h"
#include "content/ContentCast.h"
#include "core/events/RouteEvent.h"
#include "scene/SceneManager.h"

namespace qen {

// The control's own handling comes first. Without a parent the event stays unhandled here, as
// there is nowhere to pass it.
bool SceneNode::onStateFinished(CEventNodeStateFinished* event) {
    if (ControlNode::onStateFinished(event))
        return true;
    BaseNode* parent = getParent();
    if (!parent)
        return false;
    RouteEvent(parent, ERM_BUBBLE, event);
    // Passed on once: reporting it unhandled would send it up a second time.
    return true;
}

SceneNode* SceneNode::showMessageBox(SNameId templateName,
                                     const core::array<core::stringw>& buttonTexts,
                                     const core::stringw& titleText,
                                     const core::stringw& bodyText) {
    SceneManager* manager = getSceneManager();
    return manager ? manager->showMessageBox(this, templateName, buttonTexts, titleText, bodyText) : nullptr;
}

bool SceneNode::navigateBack(u32 skip, SNameId leaveState, SNameId enterState) {
    SceneManager* manager = getSceneManager();
    SceneNode* target = getBackLink();
    // With links D to C to B, skip 0 from D gives C and skip 1 gives B. Running off the chain
    // leaves null, which is refused below.
    for (u32 i = 0; i < skip && target; ++i)
        target = target->getBackLink();
    if (!manager || !target)
        return false;
    return manager->navigateBack(this, target, leaveState, enterState);
}

bool SceneNode::navigateTo(SceneNode* target, bool keepVisible, SNameId leaveState, SNameId enterState) {
    SceneManager* manager = getSceneManager();
    if (!manager || !target)
        return false;
    return manager->navigate(manager->getCurrentScene(), target, leaveState, enterState, keepVisible);
}

SceneNode*
SceneNode::navigateToFile(const core::stringw& path, bool keepVisible, SNameId leaveState, SNameId enterState) {
    CContentManager* contents = getContentKey().manager;
    if (path.empty() || !contents)
        return nullptr;
    SceneNode* scene = takeContentAs<SceneNode>(contents->getContent(ECT_SCENE_NODE, path, true));
    if (!scene)
        return nullptr;
    // The manager's current scene is the one that leaves, even if this scene is another one.
    const bool started = navigateTo(scene, keepVisible, leaveState, enterState);
    // The manager holds the scene once the transition started.
    scene->releaseRef();
    // After a refused transition the release may have destroyed the scene, so its pointer is not
    // handed out.
    return started ? scene : nullptr;
}

// The manager uses this to end a transition early. Template children and own children are separate
// lists, so both are walked.
void SceneNode::stopStateOnChildren(SNameId stateId) {
    // By index, re-reading the size: a finishing state may change the tree.
    if (ControlNode* root = getTemplateRoot()) {
        for (u32 i = 0; i < root->getChildren().size(); ++i)
            root->getChildren()[i]->stopState(stateId, true);
    }
    for (u32 i = 0; i < getChildren().size(); ++i)
        getChildren()[i]->stopState(stateId, true);
}

} // namespace qen
