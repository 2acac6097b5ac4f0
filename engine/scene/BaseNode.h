#pragma once

#include "content/IContent.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/events/EventMap.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Rect.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "core/properties/AttributeExchanger.h"
#include "core/properties/PropertyContainer.h"
#include "scene/NodeWatchPtr.h"
#include "scene/events/CEventNode.h"
#include "scene/events/CEventNodeState.h"

#include <functional>

namespace qen {

class BaseNode;
class CNodeFactory;
class CProperties;
class IXMLReader;
class IXMLWriter;
class IVideoDriver;
class IVideoTexture;
class NodeState;
class SceneManager;
class SceneNode;

// One item of a render list: a node to draw, the texture it draws with (null
// from BaseNode) and its absolute depth. Lists sort by ascending z, equal z
// by texture, so that quads sharing a texture end up next to each other.
struct SRenderListEntry {
    BaseNode* node;
    IVideoTexture* texture;
    f32 z;

    // Inline: the sort of a frame's list calls it n log n times.
    bool operator<(const SRenderListEntry& other) const {
        if (z != other.z)
            return z < other.z;
        return std::less<IVideoTexture*>()(texture, other.texture);
    }
};

using RenderList = core::array<SRenderListEntry>;

// Sorts a render list by z, then texture, with the array's heap sort (unless
// the list is marked sorted already). Entries that compare equal change
// places as that sort moves them, the same way every time.
void sortRenderList(RenderList& list);

// Maps a state the node lacks to one to use instead; the empty id for none.
using StateFallback = SNameId (*)(SNameId stateId);

// The node of the 2D scene graph, base of everything visible or interactive.
//
// A node owns its children (one reference each) and not its parent; part
// nodes belong to the parent's internals, which keep their own reference,
// and are neither listed among the children, saved nor cloned. The transform
// (position, rotation, scale, skew, pivot) and the tint compose parent to
// child into an absolute matrix and colour, recomputed lazily for a whole
// subtree when render items are collected. Nodes carry named states, a
// property table, and forward events up and down the tree. A node is
// content of type 'snod': trees load from scene files and clone from the
// content manager's cached prototype.
class BaseNode : public PropertyContainer, public IContent, public AttributeExchanger, public virtual CRefCounted {
    QEN_REFLECTIVE_ROOT(BaseNode,
                        0,
                        L"BaseNode",
                        QEN_PROPERTY("Name", setName, getName),
                        QEN_PROPERTY("Visible", setVisible, isVisible),
                        QEN_PROPERTY("Position", setPosition, getPosition),
                        QEN_PROPERTY("Rotation", setRotation, getRotation),
                        QEN_PROPERTY("Scale", setScale, getScale),
                        QEN_PROPERTY("Bounds", setBounds, getBounds),
                        QEN_PROPERTY("PivotPoint", setPivotPoint, getPivotPoint),
                        QEN_PROPERTY("Skew", setSkew, getSkew),
                        QEN_PROPERTY("TintColor", setTintColor, getTintColor),
                        QEN_PROPERTY("DefaultState", setDefaultState, getDefaultState),
                        QEN_PROPERTY("ChildrenClipped", setChildrenClipped, areChildrenClipped),
                        QEN_PROPERTY("CanBeHit", setCanBeHit, canBeHit),
                        QEN_PROPERTY("DebugDataVisible", setDebugDataVisible, isDebugDataVisible),
                        QEN_PROPERTY("BubbleAnimStateEvents", setBubbleAnimStateEvents, getBubbleAnimStateEvents))

    // Limits of the float tests of the transform.
    static constexpr f32 kTransformEpsilon = 1e-6f;
    static constexpr f32 kDegreesToRadians = 0.017453292f;
    // Default size of the node's local rectangle.
    static constexpr f32 kDefaultWidth = 100.f;
    static constexpr f32 kDefaultHeight = 100.f;
    // The categories every node wants: drivers, system flow, node events,
    // the reserved bit and game events.
    static constexpr u32 kNodeCategories = EEC_DRIVER | EEC_SYSTEM_FLOW | EEC_NODE | EEC_RESERVED | EEC_GAME;
    // A search or state depth that covers the whole subtree.
    static constexpr s32 kWholeSubtree = -1;

    // Adds the node to `parent` (last) when one is given; the scene manager
    // is stored, the scene stays null until setSceneManager.
    explicit BaseNode(const SContentKey& key = SContentKey(),
                      BaseNode* parent = nullptr,
                      SceneManager* manager = nullptr);
    ~BaseNode() override;

    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    // --- Content, cloning ---------------------------------------------------

    u32 getContentType() const override { return ECT_SCENE_NODE; }

    // A new node of the same class with this node's values, children and
    // states. Without a manager this node's is used. With a parent, the
    // parent holds the only reference; without, the caller does.
    virtual BaseNode* cloneNode(BaseNode* parent = nullptr, SceneManager* manager = nullptr) const;
    // cloneNode without parent or manager, for the content manager.
    IContent* clone() override { return cloneNode(); }

    // Called after the node was read from a file or cloned.
    virtual void onLoaded() {}

    // Scene files (SceneFile): reads the content of the node's "SceneNode"
    // element, the reader standing on its start tag, building the subtree
    // with the factory, then calls onLoaded. Writes the node's element and
    // its subtree; part nodes write nothing.
    virtual void readXml(IXMLReader* reader, CNodeFactory* factory);
    virtual void writeXml(IXMLWriter* writer) const;

    // Copies the source's values (not its part flag, absolute colour, dirty
    // flags or scene pointers), then clones its children and states into
    // this node. Subclasses copy their own fields and call this.
    virtual void copyValuesFrom(const BaseNode* source);
    // Clones the source's children (not its part or transient ones) and its
    // states into `target`.
    void cloneChildrenAndStatesInto(BaseNode* target) const;

    // --- Tree ---------------------------------------------------------------

    // Takes the child from its old parent; a part node gets this parent but
    // no slot among the children (its owner keeps the reference taken here).
    void addChild(BaseNode* child);
    // As addChild, placed right after `sibling`: at the front for null, at
    // the end for a node that is not a child.
    void insertChildAfter(BaseNode* child, BaseNode* sibling);
    // False when `child` is not among the children.
    bool removeChild(BaseNode* child);
    void removeAllChildren();
    void setParent(BaseNode* newParent);

    BaseNode* getParent() const { return Parent; }
    const core::array<BaseNode*>& getChildren() const { return Children; }

    // Depth 1 searches the children, 2 the grandchildren too; -1 and 0 the
    // whole subtree. Direct children are compared before any is descended.
    BaseNode* findChildByName(SNameId name, s32 depth = kWholeSubtree) const;
    // The visible, hittable node at the point (absolute coordinates): this
    // node when it is hit itself, else the first child subtree that is.
    BaseNode* findHitNode(const core::vector2df& point);

    bool isPartNode() const { return PartNode; }
    void setPartNode(bool part) { PartNode = part; }
    // A transient child is made by its parent at run time (an inventory's
    // slots): it is neither written to scene files nor copied with the
    // parent, but is a child like any other.
    bool isTransient() const { return Transient; }
    void setTransient(bool transient) { Transient = transient; }

    // Registers a watch pointer, which then points at this node.
    void watch(NodeWatchPtrBase* pointer);
    // Clears the pointer and forgets it; nothing when it does not watch us.
    void unwatch(NodeWatchPtrBase* pointer);

    // --- Attributes ----------------------------------------------------------

    SNameId getName() const { return Name; }
    void setName(SNameId name) { Name = name; }

    const core::vector3df& getPosition() const { return Position; }
    void setPosition(const core::vector3df& position);
    const core::vector3df& getRotation() const { return Rotation; }
    void setRotation(const core::vector3df& rotation);
    const core::vector3df& getScale() const { return Scale; }
    void setScale(const core::vector3df& scale);
    const core::vector3df& getBounds() const { return Bounds; }
    void setBounds(const core::vector3df& bounds);
    const core::vector2df& getPivotPoint() const { return PivotPoint; }
    void setPivotPoint(const core::vector2df& pivot);
    const core::vector2df& getSkew() const { return Skew; }
    void setSkew(const core::vector2df& skew);

    core::color getTintColor() const { return TintColor; }
    void setTintColor(core::color tint);
    core::color getAbsoluteColor() const { return AbsoluteColor; }
    const core::matrix4& getAbsoluteTransform() const { return AbsoluteTransform; }

    s32 getNodeLayout() const { return NodeLayout; }
    void setNodeLayout(s32 layout) { NodeLayout = layout; }

    bool isVisible() const { return Visible; }
    void setVisible(bool visible) { Visible = visible; }
    bool canBeHit() const { return CanBeHit; }
    void setCanBeHit(bool hittable) { CanBeHit = hittable; }
    bool isDebugDataVisible() const { return DebugDataVisible; }
    void setDebugDataVisible(bool visible) { DebugDataVisible = visible; }
    bool getBubbleAnimStateEvents() const { return BubbleAnimStateEvents; }
    void setBubbleAnimStateEvents(bool bubble) { BubbleAnimStateEvents = bubble; }
    bool areChildrenClipped() const { return ChildrenClipped; }
    void setChildrenClipped(bool clipped) { ChildrenClipped = clipped; }

    SNameId getDefaultState() const { return DefaultState; }
    void setDefaultState(SNameId state) { DefaultState = state; }

    // The bounds as a 3D vector {width, height, depth}.
    virtual core::vector3df getSize() const { return Bounds; }

    // --- Transform, colour, drawing -----------------------------------------

    // The transform from local coordinates into the parent's.
    core::matrix4 getRelativeTransform() const;
    // Recompute this node's absolute transform or colour, then the children's.
    virtual void updateAbsoluteTransform();
    virtual void updateAbsoluteColor();
    // Brings the absolute transform and colour up to date where dirty.
    void updateDirty();

    bool isTransformDirty() const { return TransformDirty; }
    bool isColorDirty() const { return ColorDirty; }
    bool isSkewDirty() const { return SkewDirty; }

    // Appends what this subtree draws; nothing while the node is hidden.
    virtual void collectRenderItems(RenderList& list);
    // Draws the subtree itself, clipped to the bounds, when children are
    // clipped; nothing otherwise.
    virtual void render(IVideoDriver* driver);
    // The local rectangle mapped by the absolute transform, as the integer
    // bounding box of its four corners.
    core::rect<s32> getClipRectangle() const;

    // The absolute (window) point in the node's own units, through the
    // inverse of the absolute transform as it stands; false, leaving `local`
    // alone, when that transform cannot be inverted.
    bool absoluteToLocal(const core::vector2df& point, core::vector2df& local) const;
    // True strictly inside the local rectangle (absolute coordinates).
    virtual bool isPointInside(const core::vector2df& point) const;
    // Whether the node itself is hit; drawable nodes override.
    virtual bool isHitAt(const core::vector2df& point) const;

    // --- Scene ----------------------------------------------------------------

    // Stores both for the subtree; a non-null scene starts the default state.
    virtual void setSceneManager(SceneManager* manager, SceneNode* scene);
    SceneManager* getSceneManager() const { return SceneManagerPtr; }
    SceneNode* getScene() const { return Scene; }

    // --- Events ---------------------------------------------------------------

    bool onEvent(CEvent* event) override { return handleEvent(event); }
    PropertyContainer* asPropertyContainer() override { return this; }
    // Pre-handlers, the class's event map, post-handlers.
    virtual bool handleEvent(CEvent* event);
    static const EventMap& getEventMap();

    // RouteEvent on the parent, when its mask wants the event.
    bool forwardToParent(u32 mode, CEvent* event) override;
    // RouteEvent on each child whose mask wants the event, last to first,
    // until one handles it. The masks are read from the node's own copy, so
    // that children which do not want the event are passed over without
    // touching them.
    bool forwardToChildren(u32 mode, CEvent* event) override;

    // RouteEvent on the child when its mask wants the event, holding it
    // while it handles the event (which may detach it); true when handled.
    static bool routeToChild(BaseNode* child, u32 mode, CEvent* event);
    // The same once the mask is known to want the event.
    static bool routeHeld(BaseNode* child, u32 mode, CEvent* event);

    // Queue an event on the scene manager for later delivery; nothing
    // without a manager or when the receiver's mask does not want it.
    void postEvent(IEventHandler* receiver, u32 mode, CEvent* event);
    void postEventToParent(u32 mode, CEvent* event);
    void postEventToChildren(u32 mode, CEvent* event);

    virtual bool onAttachedToScene(CEventNodeAttachedToScene* event);
    virtual bool onTemplatesChanged(CEventNodeTemplatesChanged* event);
    virtual bool onLocaleChanged(CEventNodeLocaleChanged* event);
    virtual bool onForwardedStateEvent(CEvent* event);
    virtual bool onAnimatorFinished(CEventAnimatorFinished* event);
    virtual bool onStateStarted(CEventNodeStateStarted* event);
    // The current state ended: tells the parent and moves on to NextState.
    virtual bool onStateEnded(CEventNodeStateEnded* event);
    // Counts a child's finished state; at the last one the node's own
    // state is finished (EET_NODE_STATE_FINISHED).
    virtual bool onChildStateFinished(CEventNodeChildStateFinished* event);
    virtual bool onStateFinished(CEventNodeStateFinished* event);

    // --- States ---------------------------------------------------------------

    // Applies a state to the children (depth as in findChildByName); the
    // node hears EET_NODE_STATE_SET now and EET_NODE_STATE_FINISHED when every child has finished.
    virtual void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1);
    // Enters one of the node's own states; a missing state is reported to
    // the parent as set and finished at once.
    virtual void setOwnState(SNameId stateId, StateFallback fallback = nullptr, SNameId reportedId = SNameId());
    // Stops the current state of every child.
    virtual void stopChildStates(bool finish);

    void addState(NodeState* state);
    NodeState* findState(SNameId name) const;
    void stopState(SNameId name, bool finish);
    void stopAllStates(bool finish);
    // Stops the running own state, if any, and forgets it: the node then
    // has no current state.
    void clearCurrentState(bool finish);
    void removeAllStates();
    void applyDefaultState();

    NodeState* getCurrentState() const { return CurrentState; }
    const core::map<u32, NodeState*>& getStates() const { return States; }
    // Children still running the state, by state id; -1 when not counted.
    s32 getStateChildCounter(SNameId stateId) const;

    // --- Saving ---------------------------------------------------------------

    // Only what differs from a fresh node is written; NodeLayout is saved
    // though it has no table row, DebugDataVisible is written but not read.
    void writeProperties(CProperties& out) const override;
    // Matches the entries to the class's rows in one pass, reads the node's
    // own attributes, then the rows of every class of the chain that saves
    // through its table (QEN_NODE_EXCHANGE_BY_TABLE). Classes with keys of
    // their own read them after calling this.
    void readProperties(const CProperties& in) override;

protected:
    // cloneNode of a class T: every node class declares QEN_NODE_CLONE(T).
    template <class T>
    BaseNode* cloneNodeAs(BaseNode* parent, SceneManager* manager) const;

    // A part node that plays the node's states as one more child (counted
    // and waited for like one); null in BaseNode. Controls answer their
    // template root while it holds a copied template.
    virtual BaseNode* getStatePart() const { return nullptr; }
    // Sorts the items by depth when the scene manager does, then draws them
    // inside the node's clip rectangle, intersected with the clipping in
    // force; the driver's clipping is put back afterwards. Nothing at all
    // for an empty list.
    void renderClipped(IVideoDriver* driver, RenderList& items);
    // What a node that draws itself collects: nothing while it is hidden;
    // otherwise its dirty transform and colour are brought up to date, the
    // node is listed (with the texture it draws with, by its absolute depth)
    // when `listed` and not fully transparent, and the children collect
    // their own.
    void collectItemAndChildren(RenderList& list, IVideoTexture* texture, bool listed);

private:
    void readOwnProperties(const SPropertyMatches& matches);
    // Tells the parent the node's new mask.
    void onCategoryMaskChanged() override;
    // Copies the child's mask into its entry; nothing for a part node.
    void noteChildMask(const BaseNode* child);

    // False for null, this node and its ancestors (a cycle), with a log line
    // for the last.
    bool canAdopt(const BaseNode* child) const;
    // Leaves the parent (releasing its reference unless a part node).
    void detachFromParent();
    void enterOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId, u32 fallbackSteps);
    // EET_NODE_STATE_SET and EET_NODE_STATE_FINISHED to this node, or EET_NODE_CHILD_STATE_SET and
    // EET_NODE_CHILD_STATE_FINISHED to the parent.
    void sendStateEvents(SNameId stateId, bool toItself);
    // Mode of the state reports to the parent: bubbling when asked for.
    u32 stateReportMode() const;
    // False when a search or state of `depth` goes no deeper; else true with
    // the depth for the next level.
    static bool descend(s32 depth, s32& nextDepth);

    SNameId Name;
    core::matrix4 AbsoluteTransform;
    core::vector3df Position;
    core::vector3df Rotation;
    core::vector3df Scale{1.f, 1.f, 1.f};
    core::vector3df Bounds{kDefaultWidth, kDefaultHeight, 0.f};
    core::vector2df PivotPoint;
    core::vector2df Skew;
    f32 SkewTangentX = 0.f;
    f32 SkewTangentY = 0.f;
    core::color AbsoluteColor{0xFFFFFFFFu};
    core::color TintColor{0xFFFFFFFFu};
    s32 NodeLayout = 0;
    bool SkewDirty = true;
    bool TransformDirty = true;
    bool ColorDirty = true;

    BaseNode* Parent = nullptr;
    core::array<BaseNode*> Children;
    // The category mask of each child, by the same index: what forwarding
    // reads of every child, kept beside the child pointers. Each child
    // updates its entry when its mask changes.
    core::array<u32> ChildMasks;

    core::map<u32, NodeState*> States;
    SNameId DefaultState;
    NodeState* CurrentState = nullptr;
    core::map<u32, s32> StateChildCounters;

    SceneManager* SceneManagerPtr = nullptr;
    SceneNode* Scene = nullptr;

    bool Visible = true;
    bool CanBeHit = true;
    bool DebugDataVisible = false;
    bool BubbleAnimStateEvents = false;
    bool PartNode = false;
    bool Transient = false;
    bool ChildrenClipped = false;

    core::array<NodeWatchPtrBase*> Watchers;
};

// The node as a T when its isOfType accepts T's id, else null.
template <class T>
T* nodeCast(BaseNode* node) {
    return core::reflectCast<T>(node);
}

template <class T>
const T* nodeCast(const BaseNode* node) {
    return core::reflectCast<const T>(node);
}

template <class T>
BaseNode* BaseNode::cloneNodeAs(BaseNode* parent, SceneManager* manager) const {
    T* copy = new T(getContentKey(), parent, manager ? manager : SceneManagerPtr);
    copy->copyValuesFrom(this);
    copy->onLoaded();
    if (parent)
        copy->releaseRef();
    return copy;
}

} // namespace qen

// Saving, loading and copying of a node class whose saved keys are exactly
// its table rows: each row it brings is written when it differs from the
// default the row states (QEN_PROPERTY(...).byDefault(...)), read by
// BaseNode::readProperties with the rest of the chain, and copied by
// copyValuesFrom after the parent's values. Adding a property is one row.
#define QEN_NODE_EXCHANGE_BY_TABLE()                                                                                   \
    QEN_NODE_SAVE_BY_TABLE()                                                                                           \
    void copyValuesFrom(const ::qen::BaseNode* source) override {                                                      \
        Super::copyValuesFrom(source);                                                                                 \
        if (const Self* other = ::qen::nodeCast<Self>(source))                                                         \
            if (other != this)                                                                                         \
                ::qen::copyTableValues(*this, *other, ReflectedDepth);                                                 \
    }

// Saving and loading as above, for a class that copies its values by hand
// (where a setter does more than a copy needs).
#define QEN_NODE_SAVE_BY_TABLE()                                                                                       \
    using TableExchange = Self;                                                                                        \
    void writeProperties(::qen::CProperties& out) const override {                                                     \
        Super::writeProperties(out);                                                                                   \
        ::qen::writeTableProperties(*this, ReflectedDepth, out);                                                       \
    }

// Only the reading, for a class whose keys are its rows but which writes
// them by hand.
#define QEN_NODE_READ_BY_TABLE() using TableExchange = Self;

// cloneNode for a node class: a new node of exactly this class. The class
// needs the constructor (const SContentKey&, BaseNode* parent, SceneManager*).
#define QEN_NODE_CLONE(Class)                                                                                          \
    ::qen::BaseNode* cloneNode(::qen::BaseNode* parent = nullptr, ::qen::SceneManager* manager = nullptr)              \
        const override {                                                                                               \
        return cloneNodeAs<Class>(parent, manager);                                                                    \
    }
