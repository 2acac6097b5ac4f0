#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/events/EventMap.h"
#include "core/events/IEventHandler.h"
#include "core/properties/AttributeExchanger.h"
#include "core/properties/PropertyContainer.h"
#include "scene/events/CEventNodeState.h"

namespace qen {

class Animator;
class BaseNode;
class CContentManager;
class CNodeFactory;
class CScheduler;
class IXMLReader;
class IXMLWriter;
class SceneManager;

// One named state of a node: the animators that run together while the node
// is in the state, plus animators applied once when a run starts and once
// when it ends. The node holds its states (one reference each) and tells
// them to start and stop; a state tells its node (the owner, not held) that
// a run started (EET_NODE_STATE_STARTED) and ended (EET_NODE_STATE_ENDED), and names the state the
// node moves on to afterwards. The state holds one reference on each of its
// animators. A run costs one pass over the animators at its start and end.
class NodeState : public PropertyContainer, public IEventHandler, public AttributeExchanger {
    QEN_PROPERTY_TABLE(NodeState, PropertyContainer, QEN_PROPERTY("Name", setNameId, getNameId))

    // Node events and game events.
    static constexpr u32 kStateCategories = EEC_NODE | EEC_GAME;

    explicit NodeState(SNameId name = SNameId());
    // Stops and releases the animators.
    ~NodeState() override;

    NodeState(const NodeState&) = delete;
    NodeState& operator=(const NodeState&) = delete;

    SNameId getNameId() const { return NameId; }
    void setNameId(SNameId name) { NameId = name; }
    // The state the owner enters when a run ends by itself; empty for none.
    SNameId getNextStateId() const { return NextStateId; }
    void setNextStateId(SNameId next) { NextStateId = next; }
    // The id the events of the current run report (the one asked for).
    SNameId getReportedId() const { return ReportedId; }

    BaseNode* getOwner() const { return Owner; }
    // Makes the node the owner and binds every animator to it.
    void bind(BaseNode* owner);

    // Each grabs the animator, makes this its state, binds it to the owner
    // (which may still be null) and appends it; null is ignored.
    void addAnimator(Animator* animator);
    void addStartAnimator(Animator* animator);
    void addEndAnimator(Animator* animator);
    // Stops the run animators without notice and releases all three lists.
    void clearAnimators();

    const core::array<Animator*>& getAnimators() const { return Animators; }
    const core::array<Animator*>& getStartAnimators() const { return StartAnimators; }
    const core::array<Animator*>& getEndAnimators() const { return EndAnimators; }

    // Starts a run: reports EET_NODE_STATE_STARTED, applies the start animators and the run
    // animators at their start and starts the run animators on the
    // scheduler. An empty `reportedId` reports the state's own name. Without
    // a scheduler the animators are only applied and the run never reports
    // its end; with one, a state without run animators ends at once.
    void start(CScheduler* scheduler, SNameId reportedId = SNameId());
    // Ends the current run: the run animators stop without notice (`finish`
    // lets them reach their end values), the end animators are applied unless
    // the run had applied them already, and a run still going reports EET_NODE_STATE_ENDED
    // interrupted.
    void stop(bool finish);

    // True while run animators have not yet all reported their end.
    bool isRunning() const { return RunningAnimators > 0; }
    s32 getRunningAnimators() const { return RunningAnimators; }
    // True once the current run applied its end animators (and before the
    // first run).
    bool hasEnded() const { return Ended; }

    // Reports EET_NODE_STATE_ENDED {this, reported id, interrupted} to the owner.
    void sendEndedEvent(bool interrupted);

    // A new state (one reference for the caller) with the same name, next
    // state and copies of every animator, not yet bound: the owner's
    // addState binds it.
    NodeState* clone(BaseNode* newOwner, SceneManager* manager) const;

    // Reads the content of the `State` element the reader stands on, up to
    // its end tag; the animators come from the factory by their `Type`
    // (the engine services' factory when none is given). Elements of unknown
    // types and other elements are skipped; their content is looked at, but
    // end tags inside them never end the state.
    bool readXml(IXMLReader* reader,
                 SceneManager* manager,
                 BaseNode* node,
                 CContentManager* contents,
                 const CNodeFactory* factory = nullptr);
    // Writes one `State` element with the three animator lists.
    void writeXml(IXMLWriter* writer, SceneManager* manager, CContentManager* contents) const;

    // The node's `States` element, the reader standing on its opening tag:
    // replaces the node's states with those read; the first `State` of a
    // name wins, and a "DefaultState" property becomes the node's default
    // state.
    static bool
    readStatesXml(IXMLReader* reader, BaseNode* node, CContentManager* contents, const CNodeFactory* factory = nullptr);
    // The node's states in a `States` element, by ascending name id; nothing
    // for a node without states.
    static void writeStatesXml(IXMLWriter* writer, const BaseNode* node, CContentManager* contents);

    // --- Events ---------------------------------------------------------------

    bool onEvent(CEvent* event) override { return handleEvent(event); }
    PropertyContainer* asPropertyContainer() override { return this; }
    // Pre-handlers, the state's event map, post-handlers.
    virtual bool handleEvent(CEvent* event);
    static const EventMap& getEventMap();

    // To the owner when its mask wants the event.
    bool forwardToParent(u32 mode, CEvent* event) override;
    // A state has no children.
    bool forwardToChildren(u32 mode, CEvent* event) override;

    // EET_NODE_FORWARDED_STATE: handed to the owner unchanged.
    virtual bool onForwardedStateEvent(CEvent* event);
    // EET_ANIMATOR_FINISHED: one run animator reached its end (or its first loop); the
    // last one ends the run. Always answers not handled.
    virtual bool onAnimatorFinished(CEventAnimatorFinished* event);

    // A state's attributes travel in its XML element, not as properties.
    void writeProperties(CProperties&) const override {}
    void readProperties(const CProperties&) override {}

    // Element names of the scene file.
    static const wchar_t* const StatesElementName;
    static const wchar_t* const StateElementName;
    static const wchar_t* const AnimatorElementName;
    static const wchar_t* const StartAnimatorElementName;
    static const wchar_t* const EndAnimatorElementName;

private:
    void adopt(core::array<Animator*>& list, Animator* animator);
    // Adopts into `list` a copy of each of another state's `originals`.
    void adoptCopies(core::array<Animator*>& list,
                     const core::array<Animator*>& originals,
                     BaseNode* newOwner,
                     SceneManager* manager);
    void applyAll(const core::array<Animator*>& list);
    void applyEndAnimators();
    // Takes the element the reader stands on as one animator of its list;
    // false (nothing read) when the factory knows no such type.
    bool readAnimatorElement(IXMLReader* reader, CContentManager* contents, const CNodeFactory* factory);

    BaseNode* Owner = nullptr;
    SNameId NameId;
    SNameId NextStateId;
    SNameId ReportedId;
    s32 RunningAnimators = 0;
    // A state that never ran has no run to end: stopping it applies nothing.
    bool Ended = true;
    // Counts starts and stops, so that a run can tell whether a handler of
    // its own start event already stopped or restarted the state.
    u32 RunSerial = 0;
    core::array<Animator*> Animators;
    core::array<Animator*> StartAnimators;
    core::array<Animator*> EndAnimators;
};

} // namespace qen
