#pragma once

#include "core/Types.h"

namespace qen {

class BaseNode;

// The part of NodeWatchPtr that does not depend on the node class: the
// pointer, and the registration with the watched node.
class NodeWatchPtrBase {
public:
    NodeWatchPtrBase(const NodeWatchPtrBase&) = delete;
    NodeWatchPtrBase& operator=(const NodeWatchPtrBase&) = delete;

    BaseNode* getNode() const { return Node; }

protected:
    NodeWatchPtrBase() = default;
    ~NodeWatchPtrBase();

    // Nothing when `node` is held already; otherwise stops watching the old
    // node and watches `node` when it is not null and of class `typeId`.
    void assign(BaseNode* node, u32 typeId);

private:
    // BaseNode::watch and unwatch set the pointer.
    friend class BaseNode;
    BaseNode* Node = nullptr;
};

// A pointer to a node of class T (or a subclass) that the node sets to null
// when it is destroyed: for holding on to a node without a reference, such
// as a control's hovered child. Holds no reference. Assigning a node of
// another class leaves it null. Costs one pointer, and one slot in the
// node's watcher list while it points at a node.
template <class T>
class NodeWatchPtr : public NodeWatchPtrBase {
public:
    NodeWatchPtr() = default;
    NodeWatchPtr(BaseNode* node) { assign(node, T::StaticTypeId); }
    NodeWatchPtr(const NodeWatchPtr& other) : NodeWatchPtrBase() { assign(other.getNode(), T::StaticTypeId); }

    NodeWatchPtr& operator=(BaseNode* node) {
        assign(node, T::StaticTypeId);
        return *this;
    }
    NodeWatchPtr& operator=(const NodeWatchPtr& other) {
        assign(other.getNode(), T::StaticTypeId);
        return *this;
    }

    T* get() const { return static_cast<T*>(getNode()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return getNode() != nullptr; }
};

} // namespace qen
