#pragma once

#include "scene/events/CEventNode.h"

namespace qen {

class SceneNode;

// A scene switch between two scenes, either of which may be null. `forward`
// is true for forward navigations and scene replacement, false for going
// back. Sent by the scene manager; the start and end events derive from it.
class CEventSceneNavigation : public CEventNode {
    QEN_EVENT_REFLECTION(EET_SCENE_NAVIGATION, EET_NODE)

    CEventSceneNavigation(SceneNode* fromScene, SceneNode* toScene, bool isForward)
        : from(fromScene), to(toScene), forward(isForward) {}

    SceneNode* from;
    SceneNode* to;
    bool forward;
};

// Both halves of a scene switch have finished.
class CEventSceneNavigationEnd : public CEventSceneNavigation {
    QEN_EVENT_REFLECTION(EET_SCENE_NAVIGATION_END, EET_NODE, EET_SCENE_NAVIGATION)
    using CEventSceneNavigation::CEventSceneNavigation;
};

// A scene switch begins.
class CEventSceneNavigationStart : public CEventSceneNavigation {
    QEN_EVENT_REFLECTION(EET_SCENE_NAVIGATION_START, EET_NODE, EET_SCENE_NAVIGATION)
    using CEventSceneNavigation::CEventSceneNavigation;
};

// A message box closed; posted to the scene behind it.
class CEventSceneMessageBoxResult : public CEventNode {
    QEN_EVENT_REFLECTION(EET_SCENE_MESSAGE_BOX_RESULT, EET_NODE)

    explicit CEventSceneMessageBoxResult(s32 buttonIndex) : result(buttonIndex) {}

    // The index of the button that closed the box, 0 for the first.
    s32 result;
};

} // namespace qen
