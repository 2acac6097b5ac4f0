/*
 * Pins down the growth, ordering and element lifetime of a dynamic array that remembers whether it
 * is sorted. Small tables of cases run the inserts, erases and searches on freshly built arrays
 * and compare the contents with a std::vector. A counting element type shows that constructions
 * and destructions balance. Several tests pass the array, or one of its own elements, back to it,
 * because growing or shifting would otherwise destroy the value being read.
 */
#include "core/containers/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using qen::s32;
using qen::u32;
using qen::core::array;

namespace {

// Counts live instances so tests can see that every element is destroyed once.
struct Counted {
    // Shared by the whole program, so each test that reads it sets it to 0 first.
    static int live;
    int value;
    // The default value lets set_used() construct elements without an argument.
    Counted(int v = 0) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value) { ++live; }
    // Assignment creates no instance, so the count stays as it is.
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
    bool operator<(const Counted& other) const { return value < other.value; }
    bool operator==(const Counted& other) const { return value == other.value; }
};
int Counted::live = 0;

// Fills by push_back, so the result has its sorted flag cleared even when the values are in order,
// and up to six values fit the first block.
array<int> makeArray(std::initializer_list<int> values) {
    array<int> result;
    for (int v : values)
        result.push_back(v);
    return result;
}

std::vector<int> contents(const array<int>& a) { return std::vector<int>(a.begin(), a.end()); }

TEST(Array, NewArrayIsEmptyAndSorted) {
    array<int> a;
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.isSorted());
    EXPECT_EQ(a.pointer(), nullptr);
}

TEST(Array, PushBackGrowsThroughTheFixedCapacitySequence) {
    // Up to 895 each capacity is twice the last plus one, as in 6, 13, 27. After that the growth
    // is about a quarter: 895 + 1 + 223 = 1119 and 1119 + 1 + 279 = 1399. The 1300 pushes end
    // inside the last block.
    const std::vector<u32> expected = {6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399};
    std::vector<u32> seen;
    array<int> a;
    for (int i = 0; i < 1300; ++i) {
        a.push_back(i);
        // Records a capacity only when it changes, so each block size appears once.
        if (seen.empty() || seen.back() != a.allocatedSize())
            seen.push_back(a.allocatedSize());
    }
    EXPECT_EQ(seen, expected);
    for (u32 i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], static_cast<int>(i));
}

TEST(Array, SevenPushesGiveCapacitySixThenThirteen) {
    array<int> a;
    for (int i = 0; i < 6; ++i)
        a.push_back(i);
    EXPECT_EQ(a.allocatedSize(), 6u);
    a.push_back(6);
    EXPECT_EQ(a.allocatedSize(), 13u);
    EXPECT_EQ(a.size(), 7u);
}

TEST(Array, InsertingOwnElementIntoFullArrayKeepsItsValue) {
    array<std::string> a;
    for (int i = 0; i < 6; ++i)
        a.push_back("item" + std::to_string(i));
    // The array must be full here, or the next push would not move the elements to a new block.
    ASSERT_EQ(a.size(), a.allocatedSize());
    // The argument refers into the block that is about to be replaced, so its value has to be kept
    // until the new element is built.
    a.push_back(a[0]);
    EXPECT_EQ(a[6], "item0");

    array<std::string> b;
    for (int i = 0; i < 6; ++i)
        b.push_back("item" + std::to_string(i));
    // Here the array grows and also shifts by one: "item5" lands at 0 as the new element and at 6
    // as the old one.
    b.insert(b[5], 0);
    EXPECT_EQ(b[0], "item5");
    EXPECT_EQ(b[6], "item5");
    EXPECT_EQ(b[1], "item0");
}

TEST(Array, InsertingOwnLaterElementWithRoomKeepsItsValue) {
    array<std::string> a;
    for (int i = 0; i < 4; ++i)
        a.push_back("item" + std::to_string(i));
    ASSERT_LT(a.size(), a.allocatedSize());
    // There is room, so the elements shift within the same block. After the shift index 2 holds
    // "item1", and an insert that read its argument only then would store the wrong text.
    a.insert(a[2], 0);
    const std::vector<std::string> expected = {"item2", "item0", "item1", "item2", "item3"};
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.end()), expected);
}

TEST(Array, InsertAtEveryPosition) {
    struct Case {
        u32 index;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {2, {1, 2, 9, 3}},
        {3, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        array<int> a = makeArray({1, 2, 3});
        // Index 3 equals the size and therefore appends.
        a.insert(9, c.index);
        EXPECT_EQ(contents(a), c.expected) << "index " << c.index;
    }
    array<int> front = makeArray({1, 2});
    front.push_front(0);
    EXPECT_EQ(contents(front), (std::vector<int>{0, 1, 2}));
}

TEST(Array, EveryInsertClearsTheSortedFlag) {
    array<int> a = makeArray({1, 2});
    a.sort();
    ASSERT_TRUE(a.isSorted());
    // 3 would fit the order of 1 2, yet the flag is cleared, because an insert does not compare
    // the new element with its neighbours.
    a.push_back(3);
    EXPECT_FALSE(a.isSorted());
}

TEST(Array, EraseUnorderedKeepsFlagOnlyForTheLastElement) {
    array<int> a = makeArray({3, 1, 2});
    a.sort();
    // The last element goes and nothing moves, so the rest is still in order.
    a.eraseUnordered(2);
    EXPECT_TRUE(a.isSorted());
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));

    array<int> b = makeArray({4, 1, 3, 2});
    b.sort();
    // The last element fills the gap: 1 2 3 4 becomes 4 2 3, which is no longer sorted, so the
    // flag has to go.
    b.eraseUnordered(0);
    EXPECT_FALSE(b.isSorted());
    EXPECT_EQ(contents(b), (std::vector<int>{4, 2, 3}));
}

TEST(Array, EraseKeepsOrderAndSortedFlag) {
    array<int> a = makeArray({5, 1, 4, 2, 3});
    a.sort();
    // The later elements move down one place, so 1 2 3 4 5 becomes 1 3 4 5 and stays sorted.
    a.erase(1);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 3, 4, 5}));
    EXPECT_TRUE(a.isSorted());
}

TEST(Array, EraseRange) {
    struct Case {
        u32 index;
        s32 count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 2, {3, 4, 5}},
        {1, 3, {1, 5}},
        {3, 10, {1, 2, 3}}, // runs past the end: stops there
        {2, 0, {1, 2, 3, 4, 5}},
        {0, 5, {}},
    };
    for (const Case& c : cases) {
        array<int> a = makeArray({1, 2, 3, 4, 5});
        a.erase(c.index, c.count);
        EXPECT_EQ(contents(a), c.expected) << "index " << c.index << " count " << c.count;
    }
}

TEST(Array, SortOfOneElementLeavesFlagCleared) {
    array<int> a;
    a.push_back(1);
    ASSERT_FALSE(a.isSorted());
    // With one element sort() leaves the flag as it was, so callers can't rely on isSorted() being
    // true after every sort. A new empty array, in contrast, starts with the flag set.
    a.sort();
    EXPECT_FALSE(a.isSorted());
}

TEST(Array, HeapSortMatchesStandardSortOnRandomData) {
    // A fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (u32 count : {2u, 3u, 10u, 257u, 5000u}) {
        array<int> a;
        std::vector<int> reference;
        for (u32 i = 0; i < count; ++i) {
            const int v = static_cast<int>(random() % 100); // many duplicates
            a.push_back(v);
            reference.push_back(v);
        }
        a.sort();
        std::sort(reference.begin(), reference.end());
        EXPECT_TRUE(a.isSorted());
        // Equal integers can't be told apart, so this says nothing about the order in which equal
        // elements end up.
        EXPECT_EQ(contents(a), reference) << count << " elements";
    }
}

TEST(Array, SortMovesNonTrivialElements) {
    array<std::string> a;
    for (const char* word : {"pear", "apple", "fig", "kiwi", "banana"})
        a.push_back(word);
    a.sort();
    const std::vector<std::string> expected = {"apple", "banana", "fig", "kiwi", "pear"};
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.end()), expected);
}

TEST(Array, BinarySearch) {
    array<int> empty;
    EXPECT_EQ(empty.binarySearch(3), -1);

    array<int> a = makeArray({9, 1, 7, 3, 5, 5});
    // binarySearch sorts first: 1 3 5 5 7 9
    struct Case {
        int value;
        bool present;
    };
    const Case cases[] = {
        {1, true}, {3, true}, {5, true}, {7, true}, {9, true}, {0, false}, {2, false}, {6, false}, {10, false}};
    for (const Case& c : cases) {
        // The value 5 sits at indexes 2 and 3 and either may be returned, so the check compares
        // the element found and not its index.
        const s32 index = a.binarySearch(c.value);
        if (c.present) {
            ASSERT_GE(index, 0) << c.value;
            EXPECT_EQ(a[static_cast<u32>(index)], c.value);
        } else {
            EXPECT_EQ(index, -1) << c.value;
        }
    }
    EXPECT_TRUE(a.isSorted());
}

TEST(Array, BinarySearchStaysInsideTheArray) {
    array<int> a = makeArray({1, 3, 5});
    // Sorted up front so that the ranges below refer to known places: 1 at 0, 3 at 1 and 5 at 2.
    a.sort();
    EXPECT_EQ(a.binarySearch(1, 0, -1), -1); // empty range
    EXPECT_EQ(a.binarySearch(5, 0, 100), 2); // right bound past the end
    EXPECT_EQ(a.binarySearch(1, -4, 2), 0);  // left bound before the start
    EXPECT_EQ(a.binarySearch(1, 1, 2), -1);  // only searches the range
}

TEST(Array, LinearSearch) {
    array<int> a = makeArray({4, 8, 8, 2});
    // 8 is stored at 1 and 2, and the search from the front reports the first.
    EXPECT_EQ(a.linearSearch(8), 1);
    EXPECT_EQ(a.linearSearch(3), -1);
}

TEST(Array, AssignmentCopiesCapacityElementsAndFlag) {
    array<int> source;
    // More room than the two elements need, so a copy sized to its elements would show up as a
    // different capacity.
    source.setCapacity(13);
    source.push_back(2);
    source.push_back(1);
    array<int> copy;
    copy.push_back(7);
    copy = source;
    EXPECT_EQ(copy.allocatedSize(), 13u);
    EXPECT_EQ(contents(copy), (std::vector<int>{2, 1}));
    EXPECT_FALSE(copy.isSorted());

    array<int> constructed(source);
    EXPECT_EQ(constructed.allocatedSize(), 13u);
    EXPECT_EQ(contents(constructed), (std::vector<int>{2, 1}));

    array<int> empty;
    // The source has no block, so the target must give up its own and end with a null pointer.
    copy = empty;
    EXPECT_EQ(copy.allocatedSize(), 0u);
    EXPECT_EQ(copy.pointer(), nullptr);
}

TEST(Array, SelfAssignmentKeepsTheElements) {
    array<int> a = makeArray({1, 2, 3});
    array<int>& alias = a;
    // An assignment that freed the target's block before copying would lose the elements here.
    a = alias;
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3}));
}

TEST(Array, SetCapacityCutsAndKeepsTheFlag) {
    array<int> a = makeArray({3, 1, 2, 4});
    a.sort();
    // Keeps the first two of 1 2 3 4. The front part of a sorted array is itself sorted, so the
    // flag may stay.
    a.setCapacity(2);
    EXPECT_EQ(a.allocatedSize(), 2u);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
    EXPECT_TRUE(a.isSorted());
    a.setCapacity(0);
    EXPECT_TRUE(a.empty());
}

TEST(Array, SetUsedConstructsAndDestroysElements) {
    Counted::live = 0;
    {
        array<Counted> a;
        // Allocates exactly five places, with none of the spare room that push_back adds.
        a.set_used(5);
        EXPECT_EQ(a.size(), 5u);
        EXPECT_EQ(a.allocatedSize(), 5u);
        EXPECT_EQ(Counted::live, 5);
        // Destroys the last three elements but keeps the block, so the capacity stays 5.
        a.set_used(2);
        EXPECT_EQ(Counted::live, 2);
        EXPECT_EQ(a.allocatedSize(), 5u);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Array, EveryElementIsDestroyedExactlyOnce) {
    Counted::live = 0;
    {
        array<Counted> a;
        for (int i = 0; i < 40; ++i)
            a.push_back(Counted(i));
        a.insert(a[3], 0);
        a.erase(5);
        a.erase(0, 3);
        a.eraseUnordered(1);
        a.sort();
        array<Counted> copy = a;
        // The sizes run 40, 41 after the insert, 40, 37 and 36 after the erases. The copy starts
        // with 36 and doubles to 72, so 108 instances are alive, and 72 once the first array is
        // cleared.
        copy.append(copy);
        EXPECT_EQ(Counted::live, static_cast<int>(a.size() + copy.size()));
        a.clear();
        EXPECT_EQ(Counted::live, static_cast<int>(copy.size()));
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(Array, AppendOfItselfDoublesTheElements) {
    array<int> a = makeArray({1, 2, 3, 4, 5, 6});
    // Six elements fill the first block, so the array has to grow while it reads from itself. The
    // number to append must be fixed beforehand, or the loop would chase its own end.
    a.append(a);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
}

TEST(Array, MoveAndSwapHandOverTheBlock) {
    array<int> a = makeArray({1, 2});
    const int* block = a.const_pointer();
    array<int> moved(std::move(a));
    // The same address shows that the block changed hands and no element was copied.
    EXPECT_EQ(moved.const_pointer(), block);
    EXPECT_TRUE(a.empty());

    array<int> other = makeArray({9});
    moved.swap(other);
    EXPECT_EQ(contents(moved), (std::vector<int>{9}));
    EXPECT_EQ(contents(other), (std::vector<int>{1, 2}));
}

TEST(Array, ClearResetsEverything) {
    array<int> a = makeArray({2, 1});
    a.clear();
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), 0u);
    EXPECT_EQ(a.pointer(), nullptr);
    // The pushes had cleared the flag, so clear() must have set it again.
    EXPECT_TRUE(a.isSorted());
}

} // namespace
