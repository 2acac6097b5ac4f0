#pragma once

#include "core/containers/Array.h"
#include "core/containers/List.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/threads/TimerClient.h"
#include "scene/BaseNode.h"
#include "scene/RenderOrder.h"

namespace qen {

class CScheduler;
class IVideoDriver;
class TemplateCollectionNode;

// The root of a scene graph: its children are the open scenes (SceneNodes,
// and the message boxes opened over them). It switches scenes with
// transitions, in which the leaving scene plays a leave state and the
// entering scene an enter state; lets input reach only the current scene,
// and none while it is in a transition; owns one scheduler per open scene,
// registered with the device, so that a scene's animators pause together;
// delivers the events nodes post at its next tick, without re-entering
// their senders; and draws every visible node by depth through the video
// driver's quad batch.
//
// Made by the device (createSceneManager); ticked by the scheduler it is put
// on. Holds its children, its scenes' schedulers, the queued events and
// their receivers, and the template collection, one reference each. A
// frame's render list keeps its storage between frames.
class SceneManager : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(SceneManager, BaseNode, 24, L"SceneManager")
    QEN_NODE_CLONE(SceneManager)

public:
    // Priority of the scenes' schedulers among the device's receivers.
    static constexpr s32 SceneSchedulerPriority = 1000;
    // The categories a manager adds to a node's: keyboard, mouse and node
    // events.
    static constexpr u32 kManagerCategories = EEC_KEYBOARD | EEC_MOUSE | EEC_NODE;

    // The default states of a transition, used for an empty state id.
    static SNameId defaultEnterState();     // "NavTo"
    static SNameId defaultLeaveState();     // "NavFrom"
    static SNameId defaultBackEnterState(); // "NavBackTo"
    static SNameId defaultBackLeaveState(); // "NavBackFrom"

    // One half of a scene switch: which scene leaves with which state and
    // which one enters with which, and what becomes of the leaving one.
    struct STransition {
        SceneNode* from = nullptr;
        SNameId fromState;
        SceneNode* to = nullptr;
        SNameId toState;
        // False: `from` is removed once its leave state has finished.
        bool keepFrom = true;
        // With keepFrom: true keeps `from` visible; false hides it and the
        // scenes behind it and pauses their schedulers.
        bool keepFromVisible = false;
    };

    explicit SceneManager(const SContentKey& key = SContentKey(),
                          BaseNode* parent = nullptr,
                          SceneManager* manager = nullptr);
    ~SceneManager() override;

    // --- BaseNode operations -----------------------------------------------

    // One item for the manager itself, drawn by render(driver), when it sits
    // inside another graph.
    void collectRenderItems(RenderList& list) override;
    void render(IVideoDriver* driver) override;
    // A manager saves and loads no properties.
    void writeProperties(CProperties&) const override {}
    void readProperties(const CProperties&) override {}
    // Bubbling stops here: with no parent that wants the event, it counts as
    // handled.
    bool forwardToParent(u32 mode, CEvent* event) override;
    // Input goes to the current scene alone (children first), and only while
    // it is in no transition; everything else to the children in index
    // order.
    bool forwardToChildren(u32 mode, CEvent* event) override;
    bool handleEvent(CEvent* event) override;
    static const EventMap& getEventMap();
    // The end of one half of a transition; never handled.
    bool onStateFinished(CEventNodeStateFinished* event) override;

    // Delivers the posted events, then removes the scenes that were closed.
    bool tick(u32 elapsed) override;

    // --- The manager's own operations --------------------------------------

    // Puts the manager (as a timer client) on the scheduler that ticks it.
    void setScheduler(CScheduler* scheduler);
    // Keeps the collection (grabbed) and has every control apply its
    // template anew.
    void setTemplateCollection(TemplateCollectionNode* collection);
    TemplateCollectionNode* getTemplateCollection() const { return Templates; }
    void setDepthSorting(bool sorting) { DepthSorting = sorting; }
    bool isDepthSorting() const { return DepthSorting; }

    // Queues the event for the receiver, both grabbed (the manager itself,
    // as receiver, is not). Outside delivery it waits behind the queued
    // ones; posted during delivery it comes right after the event being
    // delivered (the last posted first).
    void postEvent(IEventHandler* receiver, u32 mode, CEvent* event);
    u32 getPostedEventCount() const { return PostedEvents.size(); }

    // The scene's own scheduler, made by the device and registered as its
    // receiver; forgotten (and unregistered) by detachSceneScheduler.
    void attachSceneScheduler(SceneNode* scene);
    void detachSceneScheduler(SceneNode* scene);
    // The scheduler the manager made for the scene; null when none.
    CScheduler* findSceneScheduler(const SceneNode* scene) const;

    // Replaces every open scene (they go at the next tick) with `scene`,
    // which plays its enter state; null only empties the manager. False
    // while the scene is in a transition.
    bool setScene(SceneNode* scene, SNameId enterState = SNameId());
    // Opens `to` over `from` (or after the last scene, without `from`): the
    // leaving scene plays its leave state and stays open behind, visible or
    // hidden and paused. False without `to` or while it is in a transition.
    bool navigate(SceneNode* from,
                  SceneNode* to,
                  SNameId leaveState = SNameId(),
                  SNameId enterState = SNameId(),
                  bool keepVisible = false);
    // Goes back from `from` to `to` along the back links; `from` and the
    // scenes between go once they are done. False unless `to` lies on
    // `from`'s back links and neither is in a transition.
    bool navigateBack(SceneNode* from, SceneNode* to, SNameId leaveState = SNameId(), SNameId enterState = SNameId());
    // Opens a message box over the scene from the named template, centred on
    // it; its result reaches the scene when it is closed. Null when the
    // scene is busy, the template is missing or no message box class is
    // registered (scene/MessageBoxLinks.h). No reference for the caller.
    SceneNode* showMessageBox(SceneNode* over,
                              SNameId templateName,
                              const core::array<core::stringw>& buttonTexts,
                              const core::stringw& titleText,
                              const core::stringw& bodyText);

    // The scene that receives input; null at first.
    SceneNode* getCurrentScene() const { return CurrentScene; }
    // The first record naming the scene as `from` or `to`; a neutral record
    // when none does.
    STransition findTransition(const SceneNode* scene) const;
    bool isInTransition(const SceneNode* scene) const;
    u32 getTransitionCount() const { return Transitions.size(); }
    u32 getPendingRemovalCount() const { return PendingRemovals.size(); }

private:
    struct SPostedEvent {
        IEventHandler* receiver;
        u32 mode;
        CEvent* event;
        // False for the manager itself, which the entry does not grab.
        bool held;
    };
    struct SSceneScheduler {
        SceneNode* scene;
        CScheduler* scheduler;
    };

    // The index of the first record naming the scene as `from` or `to`; -1
    // when none does.
    s32 indexOfTransition(const SceneNode* scene) const;
    void removeTransitionOf(const SceneNode* scene);
    void processPendingRemovals();
    void queueRemoval(BaseNode* node);
    // Stops, on the scene's children, the state it plays in its transition,
    // and that of the scene leaving towards it.
    void stopTransitionStates(SceneNode* scene);
    void enterFinished(const STransition& record);
    void leaveFinished(const STransition& record);
    // Hides the scene and those behind it and pauses their schedulers.
    void hideBackChain(SceneNode* scene);
    void releasePostedEvents();

    TemplateCollectionNode* Templates = nullptr;
    core::array<SSceneScheduler> SceneSchedulers;
    SceneNode* CurrentScene = nullptr;
    core::array<STransition> Transitions;
    bool DepthSorting = false;
    RenderList Items;
    // Last frame's order, handed out again while the collected list stays
    // the same.
    RenderOrder Order;
    core::array<BaseNode*> PendingRemovals;
    core::list<SPostedEvent> PostedEvents;
    bool Delivering = false;
};

} // namespace qen
