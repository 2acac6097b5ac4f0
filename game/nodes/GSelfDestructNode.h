#pragma once

#include "core/containers/SNameId.h"
#include "scene/BaseNode.h"

namespace qen {

// A one-shot effect that removes itself from its parent once its state has
// been played: by default when the state named DestructStateName
// ("ForSelfDestruct") has finished on all its children, or, with
// ListenToChildrens off, when its own state of that name ends. The parent's
// reference goes with it, which destroys the node unless someone else holds
// it.
class GSelfDestructNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(GSelfDestructNode,
                         BaseNode,
                         2056,
                         L"GSelfDestructNode",
                         QEN_PROPERTY_FIELD("ListenToChildrens", ListenToChildrens).byDefault(true).alwaysWritten(),
                         QEN_PROPERTY_FIELD("DestructStateName", DestructStateName)
                             .byDefault(SNameId("ForSelfDestruct"))
                             .alwaysWritten())
    QEN_NODE_CLONE(GSelfDestructNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    using BaseNode::BaseNode;

    bool getListenToChildrens() const { return ListenToChildrens; }
    void setListenToChildrens(bool listen) { ListenToChildrens = listen; }
    SNameId getDestructStateName() const { return DestructStateName; }
    void setDestructStateName(SNameId name) { DestructStateName = name; }

    // Holds the node while the state is handed out: a child that finishes
    // at once may make it remove itself in the middle.
    void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1) override;

    bool onStateEnded(CEventNodeStateEnded* event) override;
    bool onStateFinished(CEventNodeStateFinished* event) override;

private:
    void destruct();

    bool ListenToChildrens = true;
    SNameId DestructStateName{"ForSelfDestruct"};
};

} // namespace qen
