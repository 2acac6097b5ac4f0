#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class CScheduler;

// The root of one screen: what a scene manager opens, switches and closes.
// A control, so it takes part in focus and templates; it adds the scheduler
// on which the animators of its nodes run (made, owned and registered with
// the device by the scene manager) and a back link to the scene it was
// opened from, along which going back walks. It also offers its nodes short
// ways to ask the manager for transitions and message boxes. Holds neither
// its scheduler nor the scene behind it; the back link clears itself when
// that scene is destroyed.
//
// State ids left empty take the manager's defaults ("NavFrom" and "NavTo"
// forward, "NavBackFrom" and "NavBackTo" back).
class SceneNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(SceneNode, ControlNode, 7, L"SceneNode")
    QEN_NODE_CLONE(SceneNode)

public:
    using ControlNode::ControlNode;

    // A finished state that the control does not take goes on to the scene
    // manager, which may be waiting for it to end a transition.
    bool onStateFinished(CEventNodeStateFinished* event) override;

    // Set by the scene manager while the scene is open; null otherwise.
    void setScheduler(CScheduler* scheduler) { Scheduler = scheduler; }
    CScheduler* getScheduler() const { return Scheduler; }
    void setBackLink(SceneNode* scene) { BackLink = scene; }
    SceneNode* getBackLink() const { return BackLink.get(); }

    // A message box over this scene (see SceneManager::showMessageBox).
    SceneNode* showMessageBox(SNameId templateName,
                              const core::array<core::stringw>& buttonTexts,
                              const core::stringw& titleText,
                              const core::stringw& bodyText);
    // Back to the scene `skip` + 1 back links behind (0: the previous one).
    // False when the chain is shorter or the manager refuses.
    bool navigateBack(u32 skip = 0, SNameId leaveState = SNameId(), SNameId enterState = SNameId());
    // From the manager's current scene (whichever that is) to the target.
    bool navigateTo(SceneNode* target,
                    bool keepVisible = false,
                    SNameId leaveState = SNameId(),
                    SNameId enterState = SNameId());
    // Loads the scene file (relative to the content folder) and navigates to
    // it; the scene when the transition started, else null. No reference
    // for the caller: the manager holds the scene.
    SceneNode* navigateToFile(const core::stringw& path,
                              bool keepVisible = false,
                              SNameId leaveState = SNameId(),
                              SNameId enterState = SNameId());
    // Stops the state of that name, finished, on every child of the
    // template root and then on every own child.
    void stopStateOnChildren(SNameId stateId);

private:
    CScheduler* Scheduler = nullptr;
    NodeWatchPtr<SceneNode> BackLink;
};

} // namespace qen
