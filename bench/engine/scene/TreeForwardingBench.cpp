// An event tunnelled through a tree of nodes (RouteEvent in tunnel mode: each
// node's event map, then its children from the last to the first, each only
// when its category mask wants the event) against a plain tree walk: nodes
// with a mask, a virtual handler and a vector of children, visited in the
// same order with the same mask test. Each side counts the nodes its handler
// saw, and the counts must agree. Trees of 1,000, 10,000 and 100,000 nodes,
// ten children to a node, show how the cost grows once the nodes no longer
// fit the caches. Reports both median times per node of the tree and their
// ratio (ours / plain).
//
// TunnelThroughTree sends the locale change, which every node hears and none
// takes, so both walks reach every node. TunnelPastUninterestedLeaves sends
// a mouse move that only the inner nodes want (panels with controls, say),
// so both walks test the mask of every leaf and pass it over.

#include "core/events/RouteEvent.h"
#include "core/refptr.h"
#include "device/events/CEventMouseInput.h"
#include "scene/BaseNode.h"
#include "scene/events/CEventNode.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace qen;

namespace {

constexpr u32 kChildrenPerNode = 10;

// Nanoseconds per node reached.
constexpr bench::SPairCounters kAgainstPlainWalk{"ours_ns", "plain_ns", 1e9};

u64 OurNodesReached = 0;
u64 PlainNodesReached = 0;

// A node that notes that it heard the event, and lets it go on.
class CountingNode : public BaseNode {
public:
    bool handleEvent(CEvent* event) override {
        ++OurNodesReached;
        return BaseNode::handleEvent(event);
    }
};

struct SPlainEvent {
    u32 category;
};

// The plain side: what a hand-written tree of receivers needs and no more.
class PlainNode {
public:
    virtual ~PlainNode() {
        for (PlainNode* child : children)
            delete child;
    }

    virtual bool onEvent(const SPlainEvent&) {
        ++PlainNodesReached;
        return false;
    }

    u32 mask = BaseNode::kNodeCategories;
    std::vector<PlainNode*> children;
};

bool tunnel(PlainNode* node, const SPlainEvent& event) {
    if (node->onEvent(event))
        return true;
    for (size_t i = node->children.size(); i-- > 0;) {
        PlainNode* child = node->children[i];
        if ((child->mask & event.category) != 0 && tunnel(child, event))
            return true;
    }
    return false;
}

// Both trees have the same shape: nodes are made breadth first, each parent
// taking kChildrenPerNode children before the next one gets any.
template <typename Node, typename Attach>
std::vector<Node*> buildTree(u32 count, Attach attach) {
    std::vector<Node*> nodes;
    nodes.reserve(count);
    nodes.push_back(new Node());
    for (u32 i = 1; i < count; ++i) {
        nodes.push_back(new Node());
        attach(nodes[(i - 1) / kChildrenPerNode], nodes.back());
    }
    return nodes;
}

// Which nodes want the event: all of them, or the inner ones only.
enum class EWanted {
    EveryNode,
    InnerNodes,
};

void compareTunnels(benchmark::State& state, CEvent* event, EWanted wanted) {
    const u32 count = static_cast<u32>(state.range(0));
    const std::vector<CountingNode*> ours = buildTree<CountingNode>(count, [](CountingNode* parent, BaseNode* child) {
        parent->addChild(child);
        child->releaseRef();
    });
    const std::vector<PlainNode*> plain =
        buildTree<PlainNode>(count, [](PlainNode* parent, PlainNode* child) { parent->children.push_back(child); });
    u32 reachable = count;
    if (wanted == EWanted::InnerNodes) {
        reachable = 0;
        for (u32 i = 0; i < count; ++i) {
            if (ours[i]->getChildren().empty())
                continue;
            ours[i]->addCategories(event->category);
            plain[i]->mask |= event->category;
            ++reachable;
        }
    }

    const SPlainEvent plainEvent{event->category};
    OurNodesReached = 0;
    bench::PairTimer timer(bench::PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                const u64 before = OurNodesReached;
                RouteEvent(ours[0], ERM_TUNNEL, event);
                return OurNodesReached - before;
            },
            [&] {
                const u64 before = PlainNodesReached;
                tunnel(plain[0], plainEvent);
                return PlainNodesReached - before;
            });
    }
    timer.check(state,
                OurNodesReached == static_cast<u64>(reachable) * state.iterations(),
                "not every node that wants the event was reached");
    timer.report(state, kAgainstPlainWalk, count);
    ours[0]->releaseRef();
    delete plain[0];
}

void TunnelThroughTree(benchmark::State& state) {
    core::refptr<CEvent> event(new CEventNodeLocaleChanged());
    compareTunnels(state, event.get(), EWanted::EveryNode);
}

void TunnelPastUninterestedLeaves(benchmark::State& state) {
    core::refptr<CEvent> event(new CEventMouseInputMove(1, 2));
    compareTunnels(state, event.get(), EWanted::InnerNodes);
}

} // namespace

BENCHMARK(TunnelThroughTree)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
BENCHMARK(TunnelPastUninterestedLeaves)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime();
