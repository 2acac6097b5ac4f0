/*
 * Checks scene-node events from the single event object up to whole trees. Event classes are first
 * asked for their ids and payloads. Events are then routed through small trees of recording nodes,
 * which append what they are offered to a shared log, so the order of names in the log is the
 * result under test. After that come the lookup from event id to virtual handler with the
 * listeners around it, and the state protocol, where children report to their parent and a counter
 * decides when the parent has finished. The log must be cleared between steps, or earlier offers
 * mix into the next comparison.
 */
#include "NodeTestSupport.h"

#include "core/events/RouteEvent.h"
#include "device/events/CEventMouseInput.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qen;
using namespace qen::test;

namespace {

using Names = std::vector<std::string>;

// --- Event classes -----------------------------------------------------------

struct EventCase {
    const char* label;
    // Returns a new event holding one reference, which the caller has to release.
    std::function<CEvent*()> make;
    u32 ownId;
    // Ids of intermediate base types, beyond 0 and EET_NODE, which each case accepts anyway.
    // Example: navigationEnd has id 46 and also answers to 45, but not to its sibling 47.
    std::vector<u32> alsoAccepted;
};

TEST(NodeEvents, EachClassAnswersItsIdsCategoryAndSharedName) {
    const EventCase cases[] = {
        {"attached", [] { return new CEventNodeAttachedToScene(nullptr); }, 42, {}},
        {"templates", [] { return new CEventNodeTemplatesChanged(nullptr); }, 43, {}},
        {"locale", [] { return new CEventNodeLocaleChanged(); }, 44, {}},
        {"navigation", [] { return new CEventSceneNavigation(nullptr, nullptr, true); }, 45, {}},
        {"navigationEnd", [] { return new CEventSceneNavigationEnd(nullptr, nullptr, true); }, 46, {45}},
        {"navigationStart", [] { return new CEventSceneNavigationStart(nullptr, nullptr, false); }, 47, {45}},
        {"messageBox", [] { return new CEventSceneMessageBoxResult(2); }, 48, {}},
        {"pressed", [] { return new CEventControlPressed(nullptr); }, 53, {52}},
        {"released", [] { return new CEventControlReleased(nullptr); }, 55, {54}},
        {"hoverGained", [] { return new CEventControlHoverGained(nullptr); }, 56, {}},
        {"hoverIn", [] { return new CEventControlHoverIn(nullptr); }, 57, {56}},
        {"hoverMoved", [] { return new CEventControlHoverMoved(nullptr, nullptr); }, 58, {}},
        {"hoverOut", [] { return new CEventControlHoverOut(nullptr); }, 59, {58}},
        {"focusGained", [] { return new CEventControlFocusGained(nullptr, nullptr); }, 60, {}},
        {"focusIn", [] { return new CEventControlFocusIn(nullptr); }, 61, {60}},
        {"focusMoved", [] { return new CEventControlFocusMoved(nullptr, nullptr); }, 62, {}},
        {"focusOut", [] { return new CEventControlFocusOut(nullptr); }, 63, {62}},
        {"clickStarted", [] { return new CEventControlClickStarted(nullptr); }, 65, {64}},
        {"clickDone", [] { return new CEventControlClickDone(nullptr); }, 66, {}},
        {"clicked", [] { return new CEventControlClicked(nullptr); }, 67, {66}},
        {"valueChanged", [] { return new CEventControlValueChanged(nullptr); }, 68, {}},
        {"animatorFinished", [] { return new CEventAnimatorFinished(nullptr, 5, false); }, 75, {}},
        {"stateStarted", [] { return new CEventNodeStateStarted(nullptr, 1); }, 76, {}},
        {"stateEnded", [] { return new CEventNodeStateEnded(nullptr, 1, true); }, 77, {}},
        {"childStateSet", [] { return new CEventNodeChildStateSet(nullptr, 1); }, 78, {}},
        {"childStateFinished", [] { return new CEventNodeChildStateFinished(nullptr, 1); }, 80, {}},
        {"stateSet", [] { return new CEventNodeStateSet(nullptr, 1); }, 82, {}},
        {"stateFinished", [] { return new CEventNodeStateFinished(nullptr, 1); }, 84, {}},
    };
    // Holds the own id and the extra ids of every case, plus ids that belong to none of them. Each
    // event is tried against the full list, so a wrong yes fails as surely as a wrong no. A new
    // case needs its ids added here, or isOfType is not tested for them.
    const u32 probes[] = {0,  1,  2,  3,  5,  8,  9,  42, 43, 44, 45, 46, 47, 48, 49, 52, 53, 54, 55, 56,  57,
                          58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 75, 76, 77, 78, 80, 82, 84, 88, 4096};
    for (const EventCase& c : cases) {
        CEvent* event = c.make();
        EXPECT_EQ(event->getTypeId(), c.ownId) << c.label;
        EXPECT_EQ(event->category, u32(EEC_NODE)) << c.label;
        // All these classes answer with the same literal text, so a class name cannot tell two of
        // them apart; the type id can.
        EXPECT_STREQ(event->getClassName().c_str(), L"#thisClassName") << c.label;
        EXPECT_EQ(event->getReferenceCount(), 1) << c.label;
        for (u32 id : probes) {
            bool expected = id == 0 || id == EET_NODE || id == c.ownId;
            for (u32 also : c.alsoAccepted)
                expected = expected || id == also;
            EXPECT_EQ(event->isOfType(id), expected) << c.label << " id " << id;
        }
        // Gives back the one reference counted above; the event must not be used after this.
        event->releaseRef();
    }
}

TEST(NodeEvents, PayloadsKeepWhatTheSenderGave) {
    auto node = makeRoot();
    // Events on the stack are never released in these tests; releaseRef is called only on events
    // made with new.
    CEventNodeStateFinished finished(node.get(), 7);
    EXPECT_EQ(finished.node, node.get());
    EXPECT_EQ(finished.stateId, 7u);
    // The single node given to a released event lands in lost, while a hover-in event puts it in
    // gained. The other side stays null in both.
    CEventControlReleased released(node.get());
    EXPECT_EQ(released.lost, node.get());
    EXPECT_EQ(released.gained, nullptr);
    CEventControlHoverIn hoverIn(node.get());
    EXPECT_EQ(hoverIn.lost, nullptr);
    EXPECT_EQ(hoverIn.gained, node.get());
    CEventAnimatorFinished animator(nullptr, 250, true);
    EXPECT_EQ(animator.time, 250);
    EXPECT_TRUE(animator.looped);
    CEventNodeStateEnded ended(nullptr, 3, true);
    EXPECT_EQ(ended.reportedStateId, 3u);
    EXPECT_TRUE(ended.interrupted);
    CEventSceneNavigationEnd navigation(nullptr, nullptr, false);
    EXPECT_FALSE(navigation.forward);
    // The cast follows the ids the event accepts, not the static pointer type: 46 passes as its
    // base 45 and as a node event, while the sibling type 47 gives null.
    CEvent* asEvent = &navigation;
    EXPECT_EQ(eventCast<CEventSceneNavigation>(asEvent), &navigation);
    EXPECT_EQ(eventCast<CEventNode>(asEvent), &navigation);
    EXPECT_EQ(eventCast<CEventSceneNavigationStart>(asEvent), nullptr);
    EXPECT_EQ(CEventSceneMessageBoxResult(3).result, 3);
}

// --- Forwarding along the tree -----------------------------------------------

// root
//   a
//     a1
//   b
//   c
//     c1
struct ForwardingTree : ::testing::Test {
    // The order of insertion matters, because the expected routes depend on sibling order.
    void SetUp() override {
        root = makeRoot("root", &log);
        a = addNode(root.get(), "a", &log);
        a1 = addNode(a, "a1", &log);
        b = addNode(root.get(), "b", &log);
        c = addNode(root.get(), "c", &log);
        c1 = addNode(c, "c1", &log);
    }

    // Sends one fresh event and returns the names of the nodes it was offered to, in order. The
    // log is cleared first, so each call stands alone, and the return value of RouteEvent is
    // checked here rather than by the caller.
    Names route(BaseNode* receiver, u32 mode, bool expectHandled) {
        log.clear();
        CEventNodeLocaleChanged* event = new CEventNodeLocaleChanged();
        EXPECT_EQ(RouteEvent(receiver, mode, event), expectHandled) << "mode " << mode;
        event->releaseRef();
        return offeredNames(log);
    }

    // Declared before root so that it is destroyed after it: the nodes hold a pointer to this log.
    OfferLog log;
    core::refptr<RecordingNode> root;
    // Plain pointers that hold no reference. A test that takes a node out of the tree and goes on
    // using it needs a reference of its own.
    RecordingNode* a = nullptr;
    RecordingNode* a1 = nullptr;
    RecordingNode* b = nullptr;
    RecordingNode* c = nullptr;
    RecordingNode* c1 = nullptr;
};

TEST_F(ForwardingTree, TunnelVisitsPreOrderLastChildFirst) {
    a1->takenType = EET_NODE_LOCALE_CHANGED;
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, true), (Names{"root", "c", "c1", "b", "a", "a1"}));
    // With 0 the node takes nothing. The route stays the same because a1 is the last stop anyway;
    // only the result changes to false.
    a1->takenType = 0;
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "c", "c1", "b", "a", "a1"}));
    // A taken event ends the whole walk: c1 below the taker is not offered it, and neither are the
    // siblings b and a that would come next.
    c->takenType = EET_NODE_LOCALE_CHANGED;
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, true), (Names{"root", "c"}));
}

TEST_F(ForwardingTree, ChildrenFirstVisitsPostOrderAndStopsAtTheHandler) {
    a1->takenType = EET_NODE_LOCALE_CHANGED;
    // a1 comes before its ancestors in this order, so taking the event there keeps it from a and
    // root.
    EXPECT_EQ(route(root.get(), ERM_CHILDREN_FIRST, true), (Names{"c1", "c", "b", "a1"}));
    a1->takenType = 0;
    EXPECT_EQ(route(root.get(), ERM_CHILDREN_FIRST, false), (Names{"c1", "c", "b", "a1", "a", "root"}));
}

TEST_F(ForwardingTree, BubbleAndFromRootWalkTheAncestors) {
    EXPECT_EQ(route(a1, ERM_BUBBLE, false), (Names{"a1", "a", "root"}));
    EXPECT_EQ(route(a1, ERM_FROM_ROOT, false), (Names{"root", "a", "a1"}));
    a->takenType = EET_NODE_LOCALE_CHANGED;
    EXPECT_EQ(route(a1, ERM_BUBBLE, true), (Names{"a1", "a"}));
    EXPECT_EQ(route(a1, ERM_FROM_ROOT, true), (Names{"root", "a"}));
    // Direct mode offers the event to the receiver alone, so a, which would take it, is not asked.
    EXPECT_EQ(route(a1, ERM_DIRECT, false), (Names{"a1"}));
    // A mode value without a route reaches no node and counts as not handled.
    EXPECT_EQ(route(a1, 5, false), (Names{}));
}

TEST_F(ForwardingTree, AMaskWithoutTheCategoryCutsOffWhatLiesBehindIt) {
    root->takenType = EET_NODE_LOCALE_CHANGED;
    // a now sits as a barrier between a1 and root. Root would take the event, yet both walks
    // return false with only a1 offered, so the walk from the root covers just the unbroken chain
    // above the receiver.
    a->removeCategories(EEC_NODE);
    EXPECT_EQ(route(a1, ERM_BUBBLE, false), (Names{"a1"}));
    EXPECT_EQ(route(a1, ERM_FROM_ROOT, false), (Names{"a1"}));
    // Root must stop taking the event, or the tunnel below would end at its first stop.
    root->takenType = 0;
    c->removeCategories(EEC_NODE);
    // A refused node hides its whole subtree: a and c are skipped, and a1 and c1 with them
    // although their own masks still accept.
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "b"}));
    EXPECT_EQ(route(root.get(), ERM_CHILDREN_FIRST, false), (Names{"b", "root"}));
}

// A parent reads its children's masks from its own copy: the copy must follow
// every change of the children and of their masks.
TEST_F(ForwardingTree, ChildMasksFollowInsertsRemovalsMovesAndChanges) {
    RecordingNode* d = new RecordingNode();
    d->setName(SNameId("d"));
    d->log = &log;
    // The mask is changed before the insert, so the parent has to pick up the current mask when
    // the child arrives, not assume the default.
    d->removeCategories(EEC_NODE);
    root->insertChildAfter(d, a);
    // The parent keeps its own reference, so the one from new can go while d stays usable.
    d->releaseRef();
    RecordingNode* e = new RecordingNode();
    e->setName(SNameId("e"));
    e->log = &log;
    // A null predecessor puts the child first, which makes it the last one a tunnel reaches.
    root->insertChildAfter(e, nullptr);
    e->releaseRef();
    EXPECT_EQ(namesOf(root->getChildren()), (Names{"e", "a", "d", "b", "c"}));
    // The children e, a, d, b, c are walked from the back, and d is left out because of its mask.
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "c", "c1", "b", "a", "a1", "e"}));

    root->removeChild(c);
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "b", "a", "a1", "e"}));

    // b is still a child of root here; adding it to a moves it. It lands behind a1, so the tunnel
    // now meets b before a1.
    a->addChild(b);
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "a", "b", "a1", "e"}));
    // Three mask changes after insertion, at two levels: b is closed below a, e is closed and d
    // opened below root. The walk over e, a, d from the back then gives d, a, a1.
    b->setCategoryMask(0);
    e->removeCategories(EEC_NODE);
    d->addCategories(EEC_NODE);
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "d", "a", "a1"}));

    // A child that left with all the others keeps its own mask into its new
    // place.
    core::refptr<RecordingNode> kept;
    // This reference must be taken before the children are removed, since b is used again
    // afterwards.
    kept.share(b);
    root->removeAllChildren();
    root->addChild(kept.get());
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root"}));
    kept->addCategories(EEC_NODE);
    EXPECT_EQ(route(root.get(), ERM_TUNNEL, false), (Names{"root", "b"}));
}

TEST_F(ForwardingTree, NodesTakeNoMouseEventsByDefault) {
    log.clear();
    CEventMouseInputMove* move = new CEventMouseInputMove(1, 2);
    // The children's masks lack the mouse category, so the event is turned away at the first level
    // and nothing is logged.
    EXPECT_FALSE(root->forwardToChildren(ERM_TUNNEL, move));
    move->releaseRef();
    EXPECT_TRUE(log.empty());
}

// A node that removes its earlier siblings while it handles an event.
class PruningNode : public RecordingNode {
public:
    using RecordingNode::RecordingNode;
    bool handleEvent(CEvent* event) override {
        RecordingNode::handleEvent(event);
        // The parent is fetched first because the call below removes this node as well as its
        // siblings. No member may be touched after that.
        BaseNode* parent = getParent();
        parent->removeAllChildren();
        // Not taking the event is essential: the walk would otherwise stop here and never try the
        // removed siblings.
        return false;
    }
};

TEST(NodeForwarding, ChildrenRemovedDuringDeliveryAreNotReadAgain) {
    OfferLog log;
    auto root = makeRoot("root", &log);
    addNode(root.get(), "a", &log);
    addNode(root.get(), "b", &log);
    // Added last, so it is the first to receive the event, while a and b are still waiting for
    // their turn.
    addNode<PruningNode>(root.get(), "pruner", &log);
    CEventNodeLocaleChanged* event = new CEventNodeLocaleChanged();
    EXPECT_FALSE(root->forwardToChildren(ERM_DIRECT, event));
    event->releaseRef();
    EXPECT_EQ(offeredNames(log), (Names{"pruner"}));
    EXPECT_TRUE(root->getChildren().empty());
}

// --- The node's event map ------------------------------------------------------

class HandlingNode : public BaseNode {
public:
    bool onAttachedToScene(CEventNodeAttachedToScene*) override {
        ++attached;
        return true;
    }
    bool onForwardedStateEvent(CEvent*) override {
        ++forwarded;
        return true;
    }
    int attached = 0;
    int forwarded = 0;
};

class TakingListener : public IEventHandler {
public:
    // Counts every event it sees, whether or not it takes it.
    bool onEvent(CEvent*) override {
        ++seen;
        return takes;
    }
    int seen = 0;
    bool takes = false;
};

// An event without payload, enough to reach the handler for forwarded state events by its id.
struct PlainEvent : public CEvent {
    QEN_EVENT_REFLECTION(EET_NODE_FORWARDED_STATE, EET_NODE)
    PlainEvent() : CEvent(EEC_NODE) {}
};

TEST(NodeEventMap, RowsReachTheVirtualHandlers) {
    // Together with the nine ids below this fixes the exact set of rows; a new row needs both
    // places changed.
    EXPECT_EQ(BaseNode::getEventMap().size(), 9u);
    for (u32 id : {42u, 43u, 44u, 74u, 75u, 76u, 77u, 80u, 84u})
        EXPECT_NE(BaseNode::getEventMap().find(id), nullptr) << id;
    // The two "set" reports have no row, unlike their "finished" counterparts 80 and 84.
    EXPECT_EQ(BaseNode::getEventMap().find(78), nullptr);
    EXPECT_EQ(BaseNode::getEventMap().find(82), nullptr);

    core::refptr<HandlingNode> node(new HandlingNode());
    CEventNodeAttachedToScene attached(nullptr);
    PlainEvent forwarded;
    CEventNodeLocaleChanged locale;
    EXPECT_TRUE(node->onEvent(&attached));
    EXPECT_TRUE(node->handleEvent(&forwarded));
    // Id 44 does have a row, but its handler is not overridden here and the default one declines.
    // Finding a row does not mean the event is taken.
    EXPECT_FALSE(node->onEvent(&locale));
    EXPECT_EQ(node->attached, 1);
    EXPECT_EQ(node->forwarded, 1);
}

TEST(NodeEventMap, ListenersAroundTheMap) {
    core::refptr<HandlingNode> node(new HandlingNode());
    TakingListener pre, post;
    node->addPreHandler(&pre);
    node->addPostHandler(&post);
    CEventNodeAttachedToScene attached(nullptr);
    CEventNodeLocaleChanged locale;
    // Pre-handlers run before the map and post-handlers after it. The first event ends at the map;
    // the second is declined there and goes on to post.
    EXPECT_TRUE(node->onEvent(&attached));
    EXPECT_FALSE(node->onEvent(&locale));
    EXPECT_EQ(pre.seen, 2);
    EXPECT_EQ(post.seen, 1); // only the event the map did not take
    pre.takes = true;
    EXPECT_TRUE(node->onEvent(&attached));
    // Still 1: a pre-handler that takes the event keeps it from the map.
    EXPECT_EQ(node->attached, 1);
    // The listeners were declared after the node and are destroyed before it, so they are taken
    // off while they still exist.
    node->removePreHandler(&pre);
    node->removePostHandler(&post);
}

// --- The state protocol without states ------------------------------------------

SNameId mapWalkToRun(SNameId state) { return state == SNameId("Walk") ? SNameId("Run") : SNameId(); }

// Names the same state again each time, so following fallbacks blindly would never end.
SNameId mapToItself(SNameId state) { return state; }

struct StateReports : ::testing::Test {
    void SetUp() override {
        top = makeRoot("top", &log);
        middle = addNode(top.get(), "middle", &log);
        leaf = addNode(middle, "leaf", &log);
    }

    // Picks one node's offers out of the shared log and keeps their order.
    std::vector<u32> typesSeenBy(BaseNode* node) const {
        std::vector<u32> types;
        for (const SOffer& offer : log)
            if (offer.node == node)
                types.push_back(offer.typeId);
        return types;
    }

    OfferLog log;
    core::refptr<RecordingNode> top;
    RecordingNode* middle = nullptr;
    RecordingNode* leaf = nullptr;
};

TEST_F(StateReports, SetStateOnALeafReportsSetAndFinishedToItself) {
    // Without children there is nothing to wait for, so "finished" follows "set" within the same
    // call.
    leaf->setState(SNameId("Show"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].node, leaf);
    EXPECT_EQ(log[0].typeId, u32(EET_NODE_STATE_SET));
    EXPECT_EQ(log[1].typeId, u32(EET_NODE_STATE_FINISHED));
    EXPECT_EQ(log[1].stateId, SNameId("Show").getId());
}

TEST_F(StateReports, AMissingOwnStateIsReportedToTheParentAtOnce) {
    leaf->setOwnState(SNameId("Show"));
    EXPECT_EQ(typesSeenBy(middle), (std::vector<u32>{78, 80}));
    EXPECT_TRUE(typesSeenBy(top.get()).empty());

    log.clear();
    // With this flag the pair of reports climbs past the parent to top; without it, it stops at
    // middle.
    leaf->setBubbleAnimStateEvents(true);
    leaf->setOwnState(SNameId("Show"));
    EXPECT_EQ(typesSeenBy(middle), (std::vector<u32>{78, 80}));
    EXPECT_EQ(typesSeenBy(top.get()), (std::vector<u32>{78, 80}));

    log.clear();
    // An empty state name is ignored and produces no report.
    leaf->setOwnState(SNameId());
    EXPECT_TRUE(log.empty());
}

TEST_F(StateReports, FallbacksAreFollowedButReportTheAskedId) {
    // Neither Walk nor its fallback Run exists on the leaf, yet the report names Walk, since the
    // parent counts by the id that was asked for.
    leaf->setOwnState(SNameId("Walk"), &mapWalkToRun);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].stateId, SNameId("Walk").getId());
    log.clear();
    leaf->setOwnState(SNameId("Walk"), &mapToItself);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].typeId, u32(EET_NODE_CHILD_STATE_FINISHED));
}

TEST_F(StateReports, ParentFinishesWhenEveryChildHasReported) {
    addNode(middle, "second", &log);
    addNode(middle, "third", &log);
    middle->setState(SNameId("Show"));
    // 82 at once, then one 78/80 pair per child, then 84 once at the last.
    EXPECT_EQ(typesSeenBy(middle), (std::vector<u32>{82, 78, 80, 78, 80, 78, 80, 84}));
    // A state that has finished leaves its counter at 0; one that was never set gives -1, so the
    // two can be told apart.
    EXPECT_EQ(middle->getStateChildCounter(SNameId("Show")), 0);
    EXPECT_EQ(middle->getStateChildCounter(SNameId("Hide")), -1);
    // The unhandled 84 goes on to the parent with mode 0.
    EXPECT_EQ(typesSeenBy(top.get()), (std::vector<u32>{84}));
}

TEST_F(StateReports, DepthSaysHowFarDownStatesAreApplied) {
    struct Case {
        // Number of levels that apply the state, counting the node itself: 1 is top alone, 2 adds
        // middle, 3 adds leaf. Zero and negative values set no limit.
        s32 depth;
        std::vector<u32> middle;
        std::vector<u32> leaf;
    };
    // At depth 2 the leaf is offered nothing itself, but middle still receives its 78/80 pair and
    // so can finish.
    const std::vector<u32> applied{82, 78, 80, 84};
    const Case cases[] = {
        {1, {}, {}},
        {2, applied, {}},
        {3, applied, {82, 84}},
        {0, applied, {82, 84}},
        {-1, applied, {82, 84}},
    };
    for (const Case& c : cases) {
        log.clear();
        top->setState(SNameId("Show"), nullptr, c.depth);
        EXPECT_EQ(typesSeenBy(middle), c.middle) << c.depth;
        EXPECT_EQ(typesSeenBy(leaf), c.leaf) << c.depth;
        EXPECT_EQ(top->getStateChildCounter(SNameId("Show")), 0);
    }
}

// A child that takes a state without reporting back (a long animation).
class BusyNode : public RecordingNode {
public:
    using RecordingNode::RecordingNode;
    // Doing nothing means that neither 78 nor 80 is sent, which leaves the parent waiting.
    void setOwnState(SNameId, StateFallback, SNameId) override {}
};

TEST_F(StateReports, OnlyChildrenCountDown) {
    auto* busy = addNode<BusyNode>(top.get(), "busy", &log);
    top->setState(SNameId("Hide"));
    // Of the two children, middle has reported at once and only busy is outstanding.
    EXPECT_EQ(top->getStateChildCounter(SNameId("Hide")), 1);

    auto stranger = makeRoot("stranger");
    // Right state but not a child of top; the next event has the right child but another state.
    // Both must match before the counter goes down.
    CEventNodeChildStateFinished fromStranger(stranger.get(), SNameId("Hide").getId());
    top->handleEvent(&fromStranger);
    CEventNodeChildStateFinished otherState(busy, SNameId("Show").getId());
    top->handleEvent(&otherState);
    EXPECT_EQ(top->getStateChildCounter(SNameId("Hide")), 1);

    log.clear();
    CEventNodeChildStateFinished fromBusy(busy, SNameId("Hide").getId());
    top->handleEvent(&fromBusy);
    EXPECT_EQ(top->getStateChildCounter(SNameId("Hide")), 0);
    // The child's report comes first, and it brings the counter from 1 to 0, which triggers the
    // parent's own 84.
    EXPECT_EQ(typesSeenBy(top.get()), (std::vector<u32>{80, 84}));
    // Once at 0, further reports change nothing.
    log.clear();
    top->handleEvent(&fromBusy);
    EXPECT_EQ(typesSeenBy(top.get()), (std::vector<u32>{80}));
}

} // namespace
