/*
 * Tests a doubly linked list through its iterators, from building at either end to erasing,
 * copying and moving. Erasing gets the most attention, since it has to mend the links on both
 * sides, keep the first and last elements right, and return the position after the erased one.
 * Contents are compared as a std::vector filled by a forward walk, and one test also walks
 * backwards to check the other set of links.
 */
#include "core/containers/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qen::u32;
using qen::core::list;

namespace {

template <typename T>
std::vector<T> contents(const list<T>& l) {
    std::vector<T> result;
    for (const T& element : l)
        result.push_back(element);
    return result;
}

TEST(List, PushFrontReversesAndEraseOfFirstPromotesTheSecond) {
    list<int> l;
    l.push_front(1);
    l.push_front(2);
    EXPECT_EQ(contents(l), (std::vector<int>{2, 1}));
    auto it = l.begin();
    auto next = l.erase(it);
    // The returned iterator is the one to go on with, because the one passed in no longer points
    // at an element.
    EXPECT_EQ(it, l.end()); // the erased iterator is cleared
    ASSERT_NE(next, l.end());
    EXPECT_EQ(*next, 1);
    EXPECT_EQ(l.getFirst(), 1);
    EXPECT_EQ(l.getLast(), 1);
    EXPECT_EQ(l.size(), 1u);
}

TEST(List, PushBackKeepsOrder) {
    list<std::string> l;
    for (const char* word : {"a", "b", "c"})
        l.push_back(word);
    EXPECT_EQ(contents(l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.getFirst(), "a");
    EXPECT_EQ(l.getLast(), "c");
    EXPECT_EQ(l.begin()->size(), 1u);
}

TEST(List, EraseAtEachPosition) {
    struct Case {
        int erased;
        std::vector<int> expected;
        int first, last;
    };
    const Case cases[] = {
        {1, {2, 3}, 2, 3},
        {2, {1, 3}, 1, 3},
        {3, {1, 2}, 1, 2},
    };
    for (const Case& c : cases) {
        list<int> l;
        for (int v : {1, 2, 3})
            l.push_back(v);
        auto it = l.begin();
        // Runs without an end check, so the erased value must be in the list.
        while (*it != c.erased)
            ++it;
        auto next = l.erase(it);
        // Nothing follows the last element, so erasing 3 returns the end. In the other cases the
        // next value is one higher.
        if (c.erased == 3)
            EXPECT_EQ(next, l.end());
        else
            EXPECT_EQ(*next, c.erased + 1);
        EXPECT_EQ(contents(l), c.expected) << "erased " << c.erased;
        EXPECT_EQ(l.getFirst(), c.first);
        EXPECT_EQ(l.getLast(), c.last);
        EXPECT_EQ(l.size(), 2u);
        // Backwards links must agree with the forward ones.
        std::vector<int> backwards;
        // Stepping back from the first element gives an iterator equal to end(), so the same check
        // stops a walk in either direction.
        for (auto back = l.getLastIterator(); back != l.end(); --back)
            backwards.push_back(*back);
        EXPECT_EQ(backwards, (std::vector<int>(c.expected.rbegin(), c.expected.rend())));
    }
}

TEST(List, EraseInALoopEmptiesTheList) {
    list<int> l;
    for (int i = 0; i < 5; ++i)
        l.push_back(i);
    // The header has no increment: erase() clears the iterator, and only its return value leads on
    // to the next element.
    for (auto it = l.begin(); it != l.end();)
        it = l.erase(it);
    EXPECT_TRUE(l.empty());
    l.push_back(9); // first and last were reset
    EXPECT_EQ(contents(l), (std::vector<int>{9}));
}

TEST(List, EraseOfEndDoesNothing) {
    list<int> l;
    l.push_back(1);
    // Kept in a variable because erase() changes the iterator it is given.
    auto end = l.end();
    EXPECT_EQ(l.erase(end), l.end());
    EXPECT_EQ(l.size(), 1u);
}

TEST(List, CopyAndAssignment) {
    list<int> source;
    for (int v : {4, 5, 6})
        source.push_back(v);
    list<int> copy(source);
    EXPECT_EQ(contents(copy), (std::vector<int>{4, 5, 6}));

    list<int> assigned;
    assigned.push_back(1);
    // The single element 1 held before must be gone afterwards.
    assigned = source;
    EXPECT_EQ(contents(assigned), (std::vector<int>{4, 5, 6}));

    list<int>& alias = assigned;
    // Assigning the list to itself must not clear the elements before they are copied.
    assigned = alias;
    EXPECT_EQ(contents(assigned), (std::vector<int>{4, 5, 6}));

    list<int> moved(std::move(copy));
    EXPECT_EQ(contents(moved), (std::vector<int>{4, 5, 6}));
    // The nodes moved to the new list, and the old one is left empty.
    EXPECT_TRUE(copy.empty());
}

TEST(List, ClearFreesEveryNode) {
    list<std::string> l;
    for (int i = 0; i < 10; ++i)
        l.push_front(std::string(40, 'x')); // heap-held text: leaks show under sanitizers
    l.clear();
    EXPECT_TRUE(l.empty());
    // A walk over the cleared list ends at once, because no first node is left.
    EXPECT_EQ(l.begin(), l.end());
}

} // namespace
