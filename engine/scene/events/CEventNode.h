#pragma once

#include "core/events/CEvent.h"

namespace qen {

class BaseNode;
class ControlNode;
class SceneManager;
class TemplateCollectionNode;

// Family of node, control, list, tab and scene events (category EEC_NODE).
// Never instantiated itself; eventCast<CEventNode> accepts its members. No
// payload pointer of a node event holds a reference: senders route or post
// events about nodes that outlive the delivery.
class CEventNode : public CEvent {
public:
    static constexpr u32 StaticTypeId = EET_NODE;

protected:
    CEventNode() : CEvent(EEC_NODE) {}
};

// A scene was attached to the scene manager; sent into the new scene's tree
// so that controls can apply their templates.
class CEventNodeAttachedToScene : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_ATTACHED_TO_SCENE, EET_NODE)

    explicit CEventNodeAttachedToScene(SceneManager* manager) : sceneManager(manager) {}

    SceneManager* sceneManager;
};

// The template collection changed; controls copy their templates anew.
class CEventNodeTemplatesChanged : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_TEMPLATES_CHANGED, EET_NODE)

    explicit CEventNodeTemplatesChanged(TemplateCollectionNode* collection) : templates(collection) {}

    TemplateCollectionNode* templates;
};

// The dictionary was reloaded; nodes showing localised text refresh it.
class CEventNodeLocaleChanged : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_LOCALE_CHANGED, EET_NODE)

    CEventNodeLocaleChanged() = default;
};

// A slider, check box, edit or list changed its value; posted to the
// control's parent, bubbling up until someone takes it.
class CEventControlValueChanged : public CEventNode {
    QEN_EVENT_REFLECTION(EET_CONTROL_VALUE_CHANGED, EET_NODE)

    explicit CEventControlValueChanged(ControlNode* source) : control(source) {}

    ControlNode* control;
};

// The four notifications of the node state protocol share one payload: the
// node concerned and the state name id it reports.
//
// A child tells its parent that it was asked to enter a state (at once, when
// it has no such state of its own).
class CEventNodeChildStateSet : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_CHILD_STATE_SET, EET_NODE)

    CEventNodeChildStateSet(BaseNode* child, u32 state) : node(child), stateId(state) {}

    BaseNode* node;
    u32 stateId;
};

// A child tells its parent that its state has finished.
class CEventNodeChildStateFinished : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_CHILD_STATE_FINISHED, EET_NODE)

    CEventNodeChildStateFinished(BaseNode* child, u32 state) : node(child), stateId(state) {}

    BaseNode* node;
    u32 stateId;
};

// A node hears this itself when it starts applying a state to its children.
class CEventNodeStateSet : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_STATE_SET, EET_NODE)

    CEventNodeStateSet(BaseNode* target, u32 state) : node(target), stateId(state) {}

    BaseNode* node;
    u32 stateId;
};

// A node hears this itself when all its children have finished a state;
// unless it takes it, the event goes on up.
class CEventNodeStateFinished : public CEventNode {
    QEN_EVENT_REFLECTION(EET_NODE_STATE_FINISHED, EET_NODE)

    CEventNodeStateFinished(BaseNode* target, u32 state) : node(target), stateId(state) {}

    BaseNode* node;
    u32 stateId;
};

} // namespace qen
