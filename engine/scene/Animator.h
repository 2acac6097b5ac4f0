#pragma once

#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"
#include "core/properties/AttributeExchanger.h"
#include "core/properties/PropertyContainer.h"
#include "core/properties/Reflection.h"
#include "core/threads/TimerClient.h"

namespace qen {

class BaseNode;
class CContentManager;
class CScheduler;
class IXMLReader;
class IXMLWriter;
class SceneManager;

// Animator kinds: the type ids of the animator family.
enum E_ANIMATOR_TYPE : u32 {
    EAT_BASE = 0,
    EAT_KEY_FRAME = 1,
    EAT_SET_PROPS = 2,
    EAT_SET_STATES = 3,
};

// A timed change applied to one node: the base of key-frame, set-properties
// and set-states animators. An animator sits in the lists of one node state,
// which binds it to its node, applies it, starts it on the scene's scheduler
// and hears its end (EET_ANIMATOR_FINISHED). It holds plain pointers to its node and its
// state (they own it, not the other way round); the scheduler holds a
// reference while it runs. Created with one reference.
class Animator : public IEventHandler, public AttributeExchanger, public PropertyContainer, public TimerClient {
    QEN_REFLECT_ROOT_CLASS(EAT_BASE, L"Base")
    QEN_PROPERTY_TABLE(Animator, ::qen::PropertyContainer)

    // Tick interval in milliseconds unless a type sets another.
    static constexpr u32 kDefaultInterval = 20;

    Animator();
    ~Animator() override;

    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Makes `node` the animator's target (null: none).
    virtual void bind(BaseNode* node);
    // Positions the animator at `timeMs` and, with `applyValues`, shows what
    // the node looks like at that moment.
    virtual void apply(bool applyValues, f32 timeMs) = 0;
    // How far the animator has run, in milliseconds.
    virtual f32 getElapsed() const = 0;
    // The length of one pass in milliseconds.
    virtual u32 getDuration() const = 0;
    // Attaches the animator to `scheduler` and marks it running. True.
    virtual bool start(CScheduler* scheduler);
    // Takes the animator off its scheduler; with `notify` the run ends and
    // the state hears EET_ANIMATOR_FINISHED with time 0. `finish` is for types that can
    // jump to their end.
    virtual void stop(bool finish, bool notify);
    // Reads the type's attributes and content of the element the reader
    // stands on, up to its end tag `elementName`. False without a reader.
    virtual bool readXml(IXMLReader* reader, CContentManager* contentManager, const core::stringw& elementName) = 0;
    // Writes one element named `elementName` (not empty) with the type's
    // attributes and content. False without a writer or a name.
    virtual bool
    writeXml(IXMLWriter* writer, CContentManager* contentManager, const core::stringw& elementName) const = 0;
    // A new animator (one reference) of the same type, name and settings,
    // not bound to any node and in no state.
    virtual Animator* clone(BaseNode* node, SceneManager* manager) const = 0;
    // The base stops ticking.
    bool tick(u32 elapsed) override;

    // Ends the run: clears `running`, then routes EET_ANIMATOR_FINISHED {this, time,
    // looped} directly to the state when there is one that takes node
    // events. True when the state handled it.
    bool sendFinished(s32 timeMs, bool looped);

    // Called by the node state's add operations. The animator only ever
    // sends its state events, so it keeps the state's receiver part: a
    // NodeState converts to it where the state calls this.
    void setState(IEventHandler* owner) { state = owner; }
    IEventHandler* getState() const { return state; }

    BaseNode* getTarget() const { return target; }
    bool isRunning() const { return running; }

    SNameId getName() const { return nameId; }
    void setName(SNameId name) { nameId = name; }

protected:
    // Writes the opening tag: Type, Name when set, then the type's own
    // attribute pairs; then a line break.
    void writeElementStart(IXMLWriter* writer,
                           const core::stringw& elementName,
                           const core::array<core::stringw>& names,
                           const core::array<core::stringw>& values) const;
    // Copies the base settings (name, tick interval) into a clone.
    void copyBaseSettingsTo(Animator& copy) const;

    SNameId nameId;
    IEventHandler* state = nullptr;
    BaseNode* target = nullptr;
    bool running = false;
};

} // namespace qen
