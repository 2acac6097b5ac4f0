#pragma once

#include "core/refptr.h"
#include "scene/BaseNode.h"

#include <string>
#include <vector>

namespace qen {
namespace test {

// One offer of an event to a node, as a RecordingNode saw it.
struct SOffer {
    BaseNode* node;
    // The node's name at the time: the node may be gone when the log is read.
    std::string name;
    u32 typeId;
    // The state id of a node-state event (78 to 84), else the empty id.
    u32 stateId;
};

using OfferLog = std::vector<SOffer>;

// A node that writes every event it is offered into a shared log and, when
// told to, takes events of one type id. Useful for routing orders.
class RecordingNode : public BaseNode {
public:
    RecordingNode(const SContentKey& key = SContentKey(), BaseNode* parent = nullptr, SceneManager* manager = nullptr)
        : BaseNode(key, parent, manager) {}
    QEN_NODE_CLONE(RecordingNode)

    bool handleEvent(CEvent* event) override {
        if (log)
            log->push_back({this, getName().getName().c_str(), event->getTypeId(), stateIdOf(event)});
        if (takenType != 0 && event->getTypeId() == takenType)
            return true;
        return BaseNode::handleEvent(event);
    }

    static u32 stateIdOf(CEvent* event) {
        if (auto* e = eventCast<CEventNodeChildStateSet>(event))
            return e->stateId;
        if (auto* e = eventCast<CEventNodeChildStateFinished>(event))
            return e->stateId;
        if (auto* e = eventCast<CEventNodeStateSet>(event))
            return e->stateId;
        if (auto* e = eventCast<CEventNodeStateFinished>(event))
            return e->stateId;
        return SNameId().getId();
    }

    OfferLog* log = nullptr;
    u32 takenType = 0;
};

// A node under `parent` named `name`; the parent holds its only reference.
template <class T = RecordingNode>
T* addNode(BaseNode* parent, const char* name, OfferLog* log = nullptr) {
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->log = log;
    node->releaseRef();
    return node;
}

// A root node: the caller's reference is the only one.
inline core::refptr<RecordingNode> makeRoot(const char* name = "root", OfferLog* log = nullptr) {
    core::refptr<RecordingNode> root(new RecordingNode());
    root->setName(SNameId(name));
    root->log = log;
    return root;
}

inline std::vector<std::string> namesOf(const core::array<BaseNode*>& nodes) {
    std::vector<std::string> names;
    for (BaseNode* node : nodes)
        names.push_back(node->getName().getName().c_str());
    return names;
}

inline std::vector<std::string> offeredNames(const OfferLog& log) {
    std::vector<std::string> names;
    for (const SOffer& offer : log)
        names.push_back(offer.name);
    return names;
}

} // namespace test
} // namespace qen
