/*
 * Checks an ordered map kept as a red-black tree, both from outside and by looking at its nodes.
 * Lookups and inserts are tested for what they do with present and absent keys, and three
 * iterators are compared with orders worked out by hand on small trees. A recursive helper then
 * verifies links, colours, black heights and key order on trees of thousands of keys. A std::set
 * that receives the same keys is the reference for size and order.
 */
#include "core/containers/Map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using qen::s32;
using qen::u32;
using qen::core::map;

namespace {

using IntMap = map<u32, int>;

IntMap makeMap(std::initializer_list<u32> keys) {
    IntMap result;
    // Each value is ten times its key, so a test can tell which key a value belongs to.
    for (u32 key : keys)
        result.insert(key, static_cast<int>(key) * 10);
    return result;
}

template <typename It>
std::vector<u32> walk(It it) {
    std::vector<u32> keys;
    for (; !it.atEnd(); ++it)
        keys.push_back(it->getKey());
    return keys;
}

TEST(Map, InsertOfExistingKeyKeepsTheOldValue) {
    IntMap m;
    auto first = m.insert(7, 70);
    EXPECT_TRUE(first.inserted);
    ASSERT_NE(first.node, nullptr);
    // The key is present, so the call returns the existing node and drops the 99. Callers can use
    // the node either way and read the flag to learn whether it is new.
    auto second = m.insert(7, 99);
    EXPECT_FALSE(second.inserted);
    EXPECT_EQ(second.node, first.node);
    EXPECT_EQ(m.find(7)->getValue(), 70);
    EXPECT_EQ(m.size(), 1u);
}

TEST(Map, IndexingAddsDefaultButNeverOverwrites) {
    IntMap m;
    // Reading an absent key through the index adds it with the value 0, hence the size of 1 below.
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m.size(), 1u);
    m[3] = 33;
    m.insert(4, 44);
    EXPECT_EQ(m[4], 44);
    EXPECT_EQ(m[3], 33);
    EXPECT_EQ(m.size(), 2u);
}

TEST(Map, FindAndFindOrEmpty) {
    map<u32, std::vector<int>> lists;
    // Indexing creates the empty vector first, and the push then changes the stored one.
    lists[5].push_back(1);
    EXPECT_EQ(lists.find(6), nullptr);
    ASSERT_NE(lists.find(5), nullptr);
    EXPECT_EQ(lists.find(5)->getKey(), 5u);
    EXPECT_EQ(lists.findOrEmpty(5).size(), 1u);
    EXPECT_TRUE(lists.findOrEmpty(6).empty());
    EXPECT_EQ(lists.size(), 1u); // the absent key was not added
}

TEST(Map, SignedKeysOrderBySignedComparison) {
    map<s32, int> m;
    for (s32 key : {3, -1, 0, -20, 7})
        m.insert(key, key);
    std::vector<s32> keys;
    for (auto it = m.getIterator(); !it.atEnd(); ++it)
        keys.push_back(it->getKey());
    // An unsigned comparison would place -1 and -20 after 7.
    EXPECT_EQ(keys, (std::vector<s32>{-20, -1, 0, 3, 7}));
}

TEST(Map, StringKeys) {
    map<std::string, u32> ids;
    ids.insert("beta", 2);
    ids.insert("alpha", 1);
    ids["gamma"] = 3;
    EXPECT_EQ(ids.findOrEmpty("alpha"), 1u);
    EXPECT_EQ(ids.findOrEmpty("delta"), 0u);
    // "alpha" was inserted second, but the walk starts at the smallest key.
    EXPECT_EQ(ids.getIterator()->getKey(), "alpha");
}

// Inserting 4 2 6 1 3 5 7 needs no rotation: the tree is
//        4
//      2   6
//     1 3 5 7
TEST(Map, IteratorOrdersOnAFullTree) {
    IntMap m = makeMap({4, 2, 6, 1, 3, 5, 7});
    // The expected orders below hold only for this shape, so the test stops if the root is another
    // key.
    ASSERT_EQ(m.getRoot()->getKey(), 4u);
    EXPECT_EQ(walk(m.getIterator()), (std::vector<u32>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(walk(m.getParentFirstIterator()), (std::vector<u32>{4, 2, 1, 3, 6, 5, 7}));
    // Both children come before their parent: 1 3 2 on the left, 5 7 6 on the right, then the
    // root.
    EXPECT_EQ(walk(m.getParentLastIterator()), (std::vector<u32>{1, 3, 2, 5, 7, 6, 4}));
}

// Inserting 5 3 8 4 recolours only:
//      5
//    3   8
//     4
TEST(Map, IteratorOrdersWithAMissingLeftChild) {
    IntMap m = makeMap({5, 3, 8, 4});
    EXPECT_EQ(walk(m.getIterator()), (std::vector<u32>{3, 4, 5, 8}));
    EXPECT_EQ(walk(m.getParentFirstIterator()), (std::vector<u32>{5, 3, 4, 8}));
    // Node 3 has only a right child. A descent that stopped at the missing left child would yield
    // 3 before 4.
    EXPECT_EQ(walk(m.getParentLastIterator()), (std::vector<u32>{4, 3, 8, 5}));
}

TEST(Map, IteratorsOnEmptyMapAreAtEnd) {
    IntMap m;
    EXPECT_TRUE(m.getIterator().atEnd());
    EXPECT_TRUE(m.getParentFirstIterator().atEnd());
    EXPECT_TRUE(m.getParentLastIterator().atEnd());
    EXPECT_TRUE(m.empty());
}

TEST(Map, InOrderIteratorWalksBackwards) {
    IntMap m = makeMap({4, 2, 6, 1, 3});
    auto it = m.getIterator();
    // Puts the iterator on the largest key. Stepping back from the smallest then makes atEnd()
    // true, which ends the loop.
    it.reset(false);
    std::vector<u32> keys;
    for (; !it.atEnd(); --it)
        keys.push_back(it->getKey());
    EXPECT_EQ(keys, (std::vector<u32>{6, 4, 3, 2, 1}));
}

// Records the key of every stored value as it is destroyed.
std::vector<u32> destroyedKeys;
struct Recorder {
    u32 key = 0;
    Recorder() = default;
    explicit Recorder(u32 k) : key(k) {}
    ~Recorder() {
        // Key 0 marks a default-made value, which leaves no record.
        if (key != 0)
            destroyedKeys.push_back(key);
    }
};

TEST(Map, ClearDestroysChildrenBeforeParents) {
    map<u32, Recorder> m;
    for (u32 key : {4, 2, 6, 1, 3, 5, 7})
        m.insert(key, Recorder(key));
    // The temporaries passed to insert() were recorded as they died, so the list is emptied to
    // leave only what clear() destroys.
    destroyedKeys.clear();
    m.clear();
    // A parent freed first would take the links to its children with it, so the leaves have to go
    // before it.
    EXPECT_EQ(destroyedKeys, (std::vector<u32>{1, 3, 2, 5, 7, 6, 4}));
    EXPECT_EQ(m.size(), 0u);
    EXPECT_EQ(m.getRoot(), nullptr);
    // Shows that the root was reset and the map can be filled again.
    m.insert(1, Recorder());
    EXPECT_EQ(m.size(), 1u);
}

TEST(Map, CopiesHoldTheSamePairs) {
    IntMap source = makeMap({10, 5, 15, 3, 7, 12});
    IntMap copy(source);
    EXPECT_EQ(walk(copy.getIterator()), walk(source.getIterator()));
    EXPECT_EQ(copy.size(), source.size());
    // Indexing would quietly add a missing key with 0, so 70 proves that the pair was copied.
    EXPECT_EQ(copy[7], 70);

    IntMap assigned = makeMap({1});
    // The source has no key 1, so the walks can match only if the old content is dropped.
    assigned = source;
    EXPECT_EQ(walk(assigned.getIterator()), walk(source.getIterator()));

    IntMap& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.size(), source.size());
}

// Checks the red-black rules below `node` and returns its black height.
int checkSubtree(const IntMap::Node* node, const IntMap::Node* parent, size_t* count) {
    // An empty child counts as a black leaf with height 1. A black node with no children therefore
    // returns 2, and a red one returns 1.
    if (node == nullptr)
        return 1;
    ++*count;
    // Parent links are checked against the path taken down, and the root is expected to have none.
    EXPECT_EQ(node->getParent(), parent);
    if (node->isRed()) {
        EXPECT_FALSE(node->getLeftChild() && node->getLeftChild()->isRed()) << "red-red at " << node->getKey();
        EXPECT_FALSE(node->getRightChild() && node->getRightChild()->isRed()) << "red-red at " << node->getKey();
    }
    if (node->getLeftChild()) {
        // Compares a node with its direct children only. The ordered walk in checkRedBlack covers
        // the keys further down.
        EXPECT_LT(node->getLeftChild()->getKey(), node->getKey());
    }
    if (node->getRightChild()) {
        EXPECT_GT(node->getRightChild()->getKey(), node->getKey());
    }
    // Every path down from a node must pass the same number of black nodes, so both sides have to
    // return the same height.
    const int left = checkSubtree(node->getLeftChild(), node, count);
    const int right = checkSubtree(node->getRightChild(), node, count);
    EXPECT_EQ(left, right) << "black heights differ below " << node->getKey();
    return left + (node->isRed() ? 0 : 1);
}

// Counts nodes on the longest path down: 0 for an empty tree and 1 for a single node.
int height(const IntMap::Node* node) {
    if (node == nullptr)
        return 0;
    return 1 + std::max(height(node->getLeftChild()), height(node->getRightChild()));
}

void checkRedBlack(const IntMap& m, const std::set<u32>& expected) {
    // A failure here leaves only this helper, and the calling test goes on. The expected set must
    // not be empty.
    ASSERT_NE(m.getRoot(), nullptr);
    EXPECT_TRUE(m.getRoot()->isBlack());
    size_t count = 0;
    checkSubtree(m.getRoot(), nullptr, &count);
    EXPECT_EQ(count, expected.size());
    EXPECT_EQ(m.size(), expected.size());
    // The height limit of a red-black tree with n keys is 2 * log2(n + 1). For 3000 keys that is
    // about 23.1, so at most 23 levels.
    EXPECT_LE(height(m.getRoot()), 2 * std::log2(static_cast<double>(expected.size()) + 1));
    EXPECT_EQ(walk(m.getIterator()), std::vector<u32>(expected.begin(), expected.end()));
}

TEST(Map, RedBlackRulesHoldForRandomKeys) {
    std::mt19937 random(99);
    IntMap m;
    std::set<u32> expected;
    // 4000 draws from 3000 possible keys must repeat some, so both outcomes of insert() occur.
    for (int i = 0; i < 4000; ++i) {
        const u32 key = random() % 3000; // duplicates on purpose
        // The set reports whether the key is new, and the map has to agree on every insert.
        const bool isNew = expected.insert(key).second;
        EXPECT_EQ(m.insert(key, i).inserted, isNew);
    }
    checkRedBlack(m, expected);
    for (u32 key : expected)
        ASSERT_NE(m.find(key), nullptr);
    // The drawn keys stay below 3000, so 5000 can't be present.
    EXPECT_EQ(m.find(5000), nullptr);
}

TEST(Map, RedBlackRulesHoldForAscendingAndDescendingKeys) {
    IntMap up;
    IntMap down;
    std::set<u32> expected;
    for (u32 key = 1; key <= 3000; ++key) {
        up.insert(key, 0);
        // Runs from 3000 down to 1, so both maps end with the same keys and share one expected
        // set. Without rebalancing, either order would give a chain 3000 nodes deep, far over the
        // height limit.
        down.insert(3001 - key, 0);
        expected.insert(key);
    }
    checkRedBlack(up, expected);
    checkRedBlack(down, expected);
}

} // namespace
