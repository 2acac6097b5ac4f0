/*
 * Checks the order in which render list entries are drawn: by depth, then texture, with equal
 * entries in the exact order a heap sort leaves them. That order is not the order of collection,
 * so an independent heap sort supplies the expected results. The RenderOrder tests then check that
 * last frame's order is reused only for an identical list, and the last test follows the same
 * rules through SceneManager. All but that test use made-up addresses in place of nodes and
 * textures.
 */
#include "scene/RenderOrder.h"
#include "scene/SceneManager.h"
#include "support/MemoryVideoDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace qen;

namespace {

IVideoTexture* fakeTexture(std::uintptr_t n) { return reinterpret_cast<IVideoTexture*>(n * 16); }
// Entries are told apart by their node pointer, which is only compared.
BaseNode* fakeNode(std::uintptr_t n) { return reinterpret_cast<BaseNode*>((n + 1) * 64); }

// Each pair is a depth and a texture number. The node number is the entry's place in the input, so
// after a sort fakeNode(2) still means the third entry given.
RenderList listOf(const std::vector<std::pair<f32, std::uintptr_t>>& zAndTexture) {
    RenderList list;
    for (std::uintptr_t i = 0; i < zAndTexture.size(); ++i)
        list.push_back({fakeNode(i), fakeTexture(zAndTexture[i].second), zAndTexture[i].first});
    return list;
}

std::vector<BaseNode*> nodesOf(const RenderList& list) {
    std::vector<BaseNode*> nodes;
    for (const SRenderListEntry& entry : list)
        nodes.push_back(entry.node);
    return nodes;
}

// The textbook heap sort over a one-based heap, written apart from the
// array's: build a max-heap by sinking from the middle element to the
// first, then swap the first with the last of the unsorted part and sink it.
std::vector<BaseNode*> textbookHeapSortOrder(RenderList list) {
    // Works on a copy, so the caller can afterwards sort the same entries in their original order.
    std::vector<SRenderListEntry> a(list.begin(), list.end());
    // Counting from one puts the children of entry i at 2i and 2i + 1.
    auto at = [&](size_t oneBased) -> SRenderListEntry& { return a[oneBased - 1]; };
    // Moves entry i down until no child is larger. The branches below i must already be heaps, and
    // n is the last index that still belongs to the heap.
    auto sink = [&](size_t i, size_t n) {
        while (2 * i <= n) {
            // Of two equal children the left one is chosen, and an entry equal to its child stays
            // where it is. These two rules decide how equal entries come out, so changing either
            // comparison changes the expected order.
            size_t child = 2 * i;
            if (child < n && at(child) < at(child + 1))
                ++child;
            if (!(at(i) < at(child)))
                return;
            std::swap(at(i), at(child));
            i = child;
        }
    };
    const size_t n = a.size();
    // Stops before i reaches 0, which keeps the one-based index valid. For an empty or
    // single-entry list n / 2 is 0 and nothing runs.
    for (size_t i = n / 2; i >= 1; --i)
        sink(i, n);
    for (size_t last = n; last > 1; --last) {
        std::swap(at(1), at(last));
        sink(1, last - 1);
    }
    std::vector<BaseNode*> nodes;
    for (const SRenderListEntry& entry : a)
        nodes.push_back(entry.node);
    return nodes;
}

TEST(RenderListSort, EqualEntriesComeOutInHeapSortOrder) {
    // Three entries of one texture at z 1, 0, 1: the heap sort puts the
    // third before the first.
    RenderList three = listOf({{1.f, 1}, {0.f, 1}, {1.f, 1}});
    // Traced: the heap is already in order, so the first and third entries swap, giving 2, 1, 0.
    // Entry 2 stays on top of the remaining two and is swapped with entry 1, giving 1, 2, 0.
    sortRenderList(three);
    EXPECT_EQ(nodesOf(three), (std::vector<BaseNode*>{fakeNode(1), fakeNode(2), fakeNode(0)}));

    struct SCase {
        const char* what;
        u32 depths;
        u32 textures;
    };
    const SCase cases[] = {
        {"100 entries of one texture over four depths", 4, 1},
        {"100 entries of three textures at one depth", 1, 3},
        {"100 entries of two textures over five depths", 5, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<f32, std::uintptr_t>> items;
        // The factors 7 and 5 walk through all depths and textures in turn, so equal entries lie
        // scattered in the input. With four depths and one texture, 25 entries tie at each depth.
        // Adding 1 keeps the texture from being null.
        for (u32 i = 0; i < 100; ++i)
            items.push_back({static_cast<f32>((i * 7) % c.depths), (i * 5) % c.textures + 1});
        RenderList list = listOf(items);
        // Has to be worked out before the next line, which reorders the list in place.
        const std::vector<BaseNode*> expected = textbookHeapSortOrder(list);
        sortRenderList(list);
        EXPECT_EQ(nodesOf(list), expected);
    }
}

TEST(RenderListSort, KeepsAListMarkedSorted) {
    RenderList list = listOf({{2.f, 1}, {1.f, 1}});
    sortRenderList(list);
    ASSERT_TRUE(list.isSorted());
    EXPECT_EQ(list[0].node, fakeNode(1));
}

TEST(RenderOrder, ReusesLastFramesOrderOnlyForAnEqualList) {
    // The first and fourth entries agree in depth and texture, so a reused order must also repeat
    // how the sort placed that tie.
    const std::vector<std::pair<f32, std::uintptr_t>> still = {{1.f, 1}, {0.f, 1}, {1.f, 2}, {1.f, 1}, {-1.f, 3}};
    struct SCase {
        const char* what;
        // Changes this frame's list from last frame's.
        void (*change)(RenderList&);
        bool reused;
    };
    const SCase cases[] = {
        {"the same entries", [](RenderList&) {}, true},
        {"one depth moved", [](RenderList& l) { l[3].z = 0.5f; }, false},
        {"another texture", [](RenderList& l) { l[0].texture = fakeTexture(9); }, false},
        {"another node", [](RenderList& l) { l[2].node = fakeNode(42); }, false},
        {"two entries collected the other way round", [](RenderList& l) { std::swap(l[0], l[1]); }, false},
        {"one entry more",
         [](RenderList& l) {
             l.push_back({fakeNode(7), fakeTexture(1), 0.f});
         },
         false},
        {"one entry fewer", [](RenderList& l) { l.set_used(l.size() - 1); }, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so the first sort has no earlier order to reuse.
        RenderOrder order;
        RenderList first = listOf(still);
        order.sort(first);
        EXPECT_FALSE(order.reusedLastOrder());

        RenderList next = listOf(still);
        c.change(next);
        // Copied after the change but before the sort. Sorting the copy plainly gives the right
        // answer for this frame, whether or not the order was reused.
        RenderList fresh = next;
        fresh.sort();
        const std::vector<BaseNode*> drawn = nodesOf(order.sort(next));
        EXPECT_EQ(order.reusedLastOrder(), c.reused);
        EXPECT_EQ(drawn, nodesOf(fresh));
    }
}

TEST(RenderOrder, AClearedOrderSortsAgain) {
    RenderOrder order;
    RenderList list = listOf({{1.f, 1}, {0.f, 1}});
    order.sort(list);
    RenderList again = listOf({{1.f, 1}, {0.f, 1}});
    // The second list equals the first and would otherwise be answered from the stored order.
    order.clear();
    EXPECT_EQ(order.sort(again)[0].node, fakeNode(1));
    EXPECT_FALSE(order.reusedLastOrder());
    RenderList empty;
    EXPECT_TRUE(order.sort(empty).empty());
}

// A node that draws nothing but notes its name when asked to draw.
class NotingNode : public BaseNode {
public:
    // The log is held by reference and written when the node is rendered, so it must still exist
    // at that time. The depth given becomes the z of the position.
    NotingNode(BaseNode* parent, std::string name, f32 z, std::vector<std::string>& log)
        : BaseNode(SContentKey(), parent), Name(std::move(name)), Log(log) {
        setPosition({0.f, 0.f, z});
    }
    // Each node reports the same texture, so only depth can separate them and equal depths are
    // true ties. Children are not collected.
    void collectRenderItems(RenderList& list) override {
        updateDirty();
        list.push_back({this, fakeTexture(1), getAbsoluteTransform()[14]});
    }
    void render(IVideoDriver*) override { Log.push_back(Name); }

    std::string Name;
    std::vector<std::string>& Log;
};

TEST(RenderOrder, TheManagerDrawsEqualEntriesInHeapSortOrderAndFollowsAMovedNode) {
    core::refptr<SceneManager> manager(new SceneManager());
    manager->setDepthSorting(true);
    test::CMemoryVideoDriver driver;
    std::vector<std::string> log;
    NotingNode* a = new NotingNode(manager.get(), "a", 1.f, log);
    NotingNode* b = new NotingNode(manager.get(), "b", 0.f, log);
    NotingNode* c = new NotingNode(manager.get(), "c", 1.f, log);
    // The manager took its own reference when the nodes were constructed. From here it keeps them
    // alive, and the pointer a is used again below.
    for (NotingNode* node : {a, b, c})
        node->releaseRef();

    manager->render(&driver);
    // Depths 1, 0, 1 are collected in the order a, b, c, the same tie as in the three-entry list
    // above.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
    log.clear();
    manager->render(&driver);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"})) << "a still frame";
    log.clear();
    a->setPosition({0.f, 0.f, 0.5f});
    manager->render(&driver);
    // The depths are now 0.5, 0 and 1, with no tie left. An order kept from the last frame would
    // still give b, c, a.
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"})) << "after a moved";
}

} // namespace
