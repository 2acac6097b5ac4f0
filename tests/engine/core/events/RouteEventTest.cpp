/*
 * Checks the order in which RouteEvent offers an event to a tree of receivers, and where the walk
 * ends. Each TreeReceiver appends its name to one shared string when it is offered the event, so a
 * whole route can be compared as text. RouteEvent picks the order from the mode and calls back
 * into forwardToParent and forwardToChildren, which go through RouteEventIfWanted and so leave out
 * receivers whose category mask does not match.
 */
#include "core/events/RouteEvent.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qen;

namespace {

class NodeEvent : public CEvent {
    QEN_EVENT_REFLECTION(EET_NODE_LOCALE_CHANGED, EET_NODE)
    NodeEvent() : CEvent(EEC_NODE) {}
};

// A receiver that forwards like a scene node: the neighbour's mask is tested
// first, children are visited from the last to the first, and the first child
// that handles the event ends the walk.
class TreeReceiver : public IEventHandler {
public:
    TreeReceiver(std::string name, std::string* offers) : Name(std::move(name)), Offers(offers) {
        setCategoryMask(EEC_NODE);
    }

    void attach(TreeReceiver* child) {
        child->Parent = this;
        Children.push_back(child);
    }

    // The name is recorded before the answer is given, so the receiver that handles the event is
    // the last name in the list.
    bool onEvent(CEvent*) override {
        if (!Offers->empty())
            *Offers += ' ';
        *Offers += Name;
        return Handles;
    }

    // A masked parent ends the climb altogether: its own forwardToParent is then not called, so
    // nothing above it is reached either.
    bool forwardToParent(u32 mode, CEvent* event) override { return RouteEventIfWanted(Parent, mode, event); }

    bool forwardToChildren(u32 mode, CEvent* event) override {
        // The index is tested before it is decremented, so the unsigned counter visits size-1 down
        // to 0 and an empty list is left at once.
        for (size_t i = Children.size(); i-- > 0;) {
            if (RouteEventIfWanted(Children[i], mode, event))
                return true;
        }
        return false;
    }

    bool Handles = false;

private:
    std::string Name;
    std::string* Offers;
    TreeReceiver* Parent = nullptr;
    std::vector<TreeReceiver*> Children;
};

struct RouteCase {
    const char* what;
    u32 mode;
    const char* start;
    const char* handler; // null: nobody handles
    const char* masked;  // null: every mask wants the event
    const char* offers;
    bool handled;
};

// N has children A, B, C; A has A1, B has B1, C has C1 and C2.
class RouteEventTree : public ::testing::Test {
protected:
    RouteEventTree() {
        // All nodes must exist before the first link, because operator[] on the map would insert a
        // null pointer for a missing name. The map owns the receivers; the parent and child links
        // between them are plain pointers.
        for (const char* name : {"N", "A", "B", "C", "A1", "B1", "C1", "C2"})
            Nodes[name] = std::make_unique<TreeReceiver>(name, &Offers);
        link("N", "A");
        link("N", "B");
        link("N", "C");
        link("A", "A1");
        link("B", "B1");
        link("C", "C1");
        link("C", "C2");
    }

    // Gives back the reference that came with new. The destructor body runs before the members go,
    // so the receivers still exist at this point.
    ~RouteEventTree() override { Event->releaseRef(); }

    void link(const char* parent, const char* child) { Nodes[parent]->attach(Nodes[child].get()); }

    std::string Offers;
    std::map<std::string, std::unique_ptr<TreeReceiver>> Nodes;
    NodeEvent* Event = new NodeEvent;
};

// Tunnel from N with A1 handling: N is offered first, then C with C2 and C1, then B with B1, then
// A and at last A1. Children first turns each subtree round, giving C2 C1 C B1 B A1, and stops
// there, so A and N see nothing. From the root, starting at A1 with A masked, the climb fails at
// once and A1 alone is offered the event.
const RouteCase kRouteCases[] = {
    {"direct offers the receiver alone", ERM_DIRECT, "N", "A1", nullptr, "N", false},
    {"tunnel: node, then last child's subtree first", ERM_TUNNEL, "N", "A1", nullptr, "N C C2 C1 B B1 A A1", true},
    {"tunnel without a handler visits all", ERM_TUNNEL, "N", nullptr, nullptr, "N C C2 C1 B B1 A A1", false},
    {"tunnel stops at the first handler", ERM_TUNNEL, "N", "B", nullptr, "N C C2 C1 B", true},
    {"tunnel skips a masked subtree", ERM_TUNNEL, "N", "A1", "C", "N B B1 A A1", true},
    {"children first: deepest first, parents after", ERM_CHILDREN_FIRST, "N", "A1", nullptr, "C2 C1 C B1 B A1", true},
    {"children first without a handler ends at the node",
     ERM_CHILDREN_FIRST,
     "N",
     nullptr,
     nullptr,
     "C2 C1 C B1 B A1 A N",
     false},
    {"children first skips a masked subtree", ERM_CHILDREN_FIRST, "N", nullptr, "B", "C2 C1 C A1 A N", false},
    {"bubble goes up to the root", ERM_BUBBLE, "A1", nullptr, nullptr, "A1 A N", false},
    {"bubble stops at the first handler", ERM_BUBBLE, "A1", "A", nullptr, "A1 A", true},
    {"bubble stops below a masked parent", ERM_BUBBLE, "A1", "N", "A", "A1", false},
    {"the starting receiver's own mask is not tested", ERM_BUBBLE, "A1", nullptr, "A1", "A1 A N", false},
    {"from the root comes down the chain", ERM_FROM_ROOT, "A1", nullptr, nullptr, "N A A1", false},
    {"from the root stops at the first handler", ERM_FROM_ROOT, "A1", "A", nullptr, "N A", true},
    {"from the root skips a masked parent and all above", ERM_FROM_ROOT, "A1", "N", "A", "A1", false},
    {"from the root: the root handles first", ERM_FROM_ROOT, "C2", "N", nullptr, "N", true},
    {"mode 5 delivers nothing", 5, "N", "N", nullptr, "", false},
    {"mode 6 delivers nothing", 6, "N", "N", nullptr, "", false},
    {"the largest mode delivers nothing", 0xFFFFFFFFu, "N", "N", nullptr, "", false},
};

TEST_F(RouteEventTree, OffersInTheModesOrder) {
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE(c.what);
        Offers.clear();
        // The rows share one tree, so every receiver's answer and mask are set anew for each row.
        // EEC_MOUSE serves as a mask that does not want the node event.
        for (auto& [name, node] : Nodes) {
            node->Handles = c.handler && name == c.handler;
            node->setCategoryMask(c.masked && name == c.masked ? EEC_MOUSE : EEC_NODE);
        }
        EXPECT_EQ(RouteEvent(Nodes[c.start].get(), c.mode, Event), c.handled);
        EXPECT_EQ(Offers, c.offers);
    }
}

TEST_F(RouteEventTree, NullReceiverOrEventIsNotHandled) {
    // N would handle the event if it got it, so a false result and an empty list show that nothing
    // was delivered.
    Nodes["N"]->Handles = true;
    for (u32 mode = 0; mode < ERM_COUNT; ++mode) {
        EXPECT_FALSE(RouteEvent(nullptr, mode, Event));
        EXPECT_FALSE(RouteEvent(Nodes["N"].get(), mode, nullptr));
    }
    EXPECT_EQ(Offers, "");
}

TEST_F(RouteEventTree, IfWantedTestsTheReceiversMask) {
    TreeReceiver& n = *Nodes["N"];
    n.Handles = true;
    // The mask starts without the node category, so onEvent is not called. Adding the category
    // lets the event through, and removing node and mouse together leaves the keyboard bit alone.
    n.setCategoryMask(EEC_MOUSE | EEC_KEYBOARD);
    EXPECT_FALSE(RouteEventIfWanted(&n, ERM_DIRECT, Event));
    EXPECT_EQ(Offers, "");
    n.addCategories(EEC_NODE);
    EXPECT_TRUE(RouteEventIfWanted(&n, ERM_DIRECT, Event));
    EXPECT_EQ(Offers, "N");
    n.removeCategories(EEC_NODE | EEC_MOUSE);
    EXPECT_EQ(n.getCategoryMask(), u32(EEC_KEYBOARD));
}

TEST(EventHandler, BaseOperationsHandleNothingAndMaskStartsEmpty) {
    IEventHandler receiver;
    NodeEvent event;
    EXPECT_EQ(receiver.getCategoryMask(), 0u);
    // RouteEvent does not test the starting receiver's mask, so false here comes from the base
    // operations and not from the empty mask.
    for (u32 mode = 0; mode < ERM_COUNT; ++mode)
        EXPECT_FALSE(RouteEvent(&receiver, mode, &event));
}

} // namespace
