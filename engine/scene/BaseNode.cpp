/*
 * Keeps the node tree linked and copies parts of it. Parent pointers, the child array and its
 * parallel mask array change together here, and each listed child carries one reference that its
 * removal gives back. Adding first rejects cycles, then leaves the old parent, links the child and
 * passes it this node's scene pointers. Watch pointers and nodes refer to each other, so whichever
 * dies first clears the other's side. Cloning constructs a node under its new parent, copies the
 * values, then repeats this for the children before the states.
 */
#include "scene/BaseNode.h"

#include "core/Log.h"
#include "scene/NodeState.h"

// Construction, destruction, the tree, watch pointers and cloning. The
// transform, events, states and saving live in the BaseNode*.cpp files
// beside this one.

namespace qen {

BaseNode::BaseNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : IContent(key), SceneManagerPtr(manager) {
    addCategories(kNodeCategories);
    // Virtual calls that addChild makes on this node stop at BaseNode's versions, because the
    // derived part is not constructed yet.
    if (parent)
        parent->addChild(this);
}

BaseNode::~BaseNode() {
    // Cleared directly rather than through unwatch, which would erase from the array being walked.
    for (NodeWatchPtrBase* pointer : Watchers)
        pointer->Node = nullptr;
    Watchers.clear();
    removeAllChildren();
    removeAllStates();
}

// --- Tree ------------------------------------------------------------------

namespace {

// True when `node` is `ancestor` or lies below it: adding such an ancestor
// as a child would close a cycle that every recursive walk loops in.
bool isSelfOrDescendant(const BaseNode* node, const BaseNode* ancestor) {
    for (const BaseNode* walk = node; walk; walk = walk->getParent())
        if (walk == ancestor)
            return true;
    return false;
}

} // namespace

bool BaseNode::canAdopt(const BaseNode* child) const {
    if (!child || child == this)
        return false;
    // Climbs from this node to the root, so the cost grows with the depth of the tree and not with
    // the size of the child's subtree.
    if (isSelfOrDescendant(this, child)) {
        core::log(ELL_WARNING, "BaseNode: refused to make a node a child of its own subtree");
        return false;
    }
    return true;
}

void BaseNode::detachFromParent() {
    // A part node is not among its parent's children; its owner keeps the
    // reference it took.
    if (Parent && !Parent->removeChild(this))
        Parent = nullptr;
}

void BaseNode::addChild(BaseNode* child) {
    if (!canAdopt(child))
        return;
    // Taken before the detach, because the old parent may hold the last reference. Adding a
    // current child again moves it to the end.
    child->grab();
    child->detachFromParent();
    if (!child->PartNode) {
        Children.push_back(child);
        ChildMasks.push_back(child->getCategoryMask());
    }
    // Set before the scene is entered, so that a mask change on the way reaches the child's
    // ChildMasks entry.
    child->Parent = this;
    child->setSceneManager(SceneManagerPtr, Scene);
}

void BaseNode::insertChildAfter(BaseNode* child, BaseNode* sibling) {
    if (!canAdopt(child))
        return;
    child->grab();
    child->detachFromParent();
    child->Parent = this;
    child->setSceneManager(SceneManagerPtr, Scene);
    if (child->PartNode)
        return;
    // Looked up only now: entering the scene may have changed the children.
    const s32 found = sibling ? Children.linearSearch(sibling) : -1;
    // The child has already left its old slot. Moving A after B in A, B, C finds B at 0 and
    // inserts at 1, giving B, A, C. A child named as its own sibling is no longer found and goes
    // to the end.
    const u32 index = !sibling ? 0 : (found < 0 ? Children.size() : static_cast<u32>(found) + 1);
    Children.insert(child, index);
    ChildMasks.insert(child->getCategoryMask(), index);
}

bool BaseNode::removeChild(BaseNode* child) {
    const s32 index = child ? Children.linearSearch(child) : -1;
    if (index < 0)
        return false;
    child->Parent = nullptr;
    child->setSceneManager(nullptr, nullptr);
    Children.erase(static_cast<u32>(index));
    ChildMasks.erase(static_cast<u32>(index));
    // Comes last because it may destroy the child.
    child->releaseRef();
    return true;
}

void BaseNode::removeAllChildren() {
    core::array<BaseNode*> released;
    // Emptied first, so that code run by the releases below finds no children here instead of
    // half-released ones.
    released.swap(Children);
    ChildMasks.clear();
    for (BaseNode* child : released) {
        child->Parent = nullptr;
        child->SceneManagerPtr = nullptr;
        child->Scene = nullptr;
        child->releaseRef();
    }
}

void BaseNode::onCategoryMaskChanged() {
    if (Parent)
        Parent->noteChildMask(this);
}

void BaseNode::noteChildMask(const BaseNode* child) {
    const s32 index = Children.linearSearch(const_cast<BaseNode*>(child));
    if (index >= 0)
        ChildMasks[static_cast<u32>(index)] = child->getCategoryMask();
}

void BaseNode::setParent(BaseNode* newParent) {
    // Checked before anything changes, so a refused move leaves the node under its old parent.
    if (newParent && !newParent->canAdopt(this))
        return;
    // Without this reference the node could die between leaving the old
    // parent and joining the new one.
    grab();
    detachFromParent();
    if (newParent)
        newParent->addChild(this);
    // May destroy the node when it was detached without a new parent, so nothing may touch a
    // member after it.
    releaseRef();
}

bool BaseNode::descend(s32 depth, s32& nextDepth) {
    // Depth 2 gives 1 and goes on, depth 1 gives 0 and stops. Depth 0 gives -1, which equals
    // kWholeSubtree and so covers everything below.
    nextDepth = depth == kWholeSubtree ? kWholeSubtree : depth - 1;
    return nextDepth > 0 || nextDepth == kWholeSubtree;
}

BaseNode* BaseNode::findChildByName(SNameId name, s32 depth) const {
    const u32 count = Children.size();
    for (u32 i = 0; i < count; ++i)
        if (Children[i]->Name == name)
            return Children[i];
    s32 nextDepth = 0;
    if (!descend(depth, nextDepth))
        return nullptr;
    // Each child's subtree is searched to the full depth before the next one, so a deep match
    // under an early child wins over a shallower one under a later child.
    for (u32 i = 0; i < count; ++i)
        if (BaseNode* found = Children[i]->findChildByName(name, nextDepth))
            return found;
    return nullptr;
}

BaseNode* BaseNode::findHitNode(const core::vector2df& point) {
    // A hidden or unhittable node shuts out its whole subtree, even children that could be hit
    // themselves.
    if (!Visible || !CanBeHit)
        return nullptr;
    if (isHitAt(point))
        return this;
    for (BaseNode* child : Children)
        if (BaseNode* hit = child->findHitNode(point))
            return hit;
    return nullptr;
}

// --- Watch pointers ----------------------------------------------------------

void BaseNode::watch(NodeWatchPtrBase* pointer) {
    if (!pointer || pointer->Node == this)
        return;
    // A pointer is listed by one node at a time; left in the old list, it would be nulled when
    // that node dies.
    if (pointer->Node)
        pointer->Node->unwatch(pointer);
    pointer->Node = this;
    Watchers.push_back(pointer);
}

void BaseNode::unwatch(NodeWatchPtrBase* pointer) {
    // The test reads i before lowering it, so the unsigned index ends cleanly at 0 and an empty
    // list is skipped.
    for (u32 i = Watchers.size(); i-- > 0;) {
        if (Watchers[i] == pointer) {
            pointer->Node = nullptr;
            Watchers.eraseUnordered(i);
            return;
        }
    }
}

NodeWatchPtrBase::~NodeWatchPtrBase() {
    // Otherwise the node would later write through a dangling entry in Watchers.
    if (Node)
        Node->unwatch(this);
}

void NodeWatchPtrBase::assign(BaseNode* node, u32 typeId) {
    if (node == Node)
        return;
    if (Node)
        Node->unwatch(this);
    // A node of the wrong type leaves the pointer null, as the old node was already dropped.
    if (node && node->isOfType(typeId))
        node->watch(this);
}

// --- Cloning -----------------------------------------------------------------

BaseNode* BaseNode::cloneNode(BaseNode* parent, SceneManager* manager) const {
    return cloneNodeAs<BaseNode>(parent, manager);
}

void BaseNode::copyValuesFrom(const BaseNode* source) {
    if (!source || source == this)
        return;
    // Plain assignments mark nothing dirty; a new clone is recomputed because its flags start out
    // true.
    Name = source->Name;
    AbsoluteTransform = source->AbsoluteTransform;
    Position = source->Position;
    Rotation = source->Rotation;
    Scale = source->Scale;
    Bounds = source->Bounds;
    PivotPoint = source->PivotPoint;
    Skew = source->Skew;
    SkewTangentX = source->SkewTangentX;
    SkewTangentY = source->SkewTangentY;
    TintColor = source->TintColor;
    NodeLayout = source->NodeLayout;
    DefaultState = source->DefaultState;
    Visible = source->Visible;
    CanBeHit = source->CanBeHit;
    ChildrenClipped = source->ChildrenClipped;
    DebugDataVisible = source->DebugDataVisible;
    BubbleAnimStateEvents = source->BubbleAnimStateEvents;
    // Follows the assignments because it ends by applying the default state, which must be the
    // copied one.
    source->cloneChildrenAndStatesInto(this);
}

void BaseNode::cloneChildrenAndStatesInto(BaseNode* target) const {
    // Cloning into this node or its own subtree would add to the tree while it is being copied.
    if (!target || isSelfOrDescendant(target, this))
        return;
    const u32 count = Children.size();
    // The result can be ignored, since the target holds the only reference to each clone.
    for (u32 i = 0; i < count; ++i)
        if (!Children[i]->PartNode && !Children[i]->Transient)
            Children[i]->cloneNode(target, target->SceneManagerPtr);
    for (auto it = States.getIterator(); !it.atEnd(); ++it) {
        NodeState* copy = it->getValue()->clone(target, target->SceneManagerPtr);
        if (!copy)
            continue;
        target->addState(copy);
        copy->releaseRef();
    }
    target->applyDefaultState();
}

} // namespace qen
