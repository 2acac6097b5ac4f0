/*
 * The contract of BaseNode is pinned down here: class identity, the tree and its reference counts,
 * cloning, watch pointers, the property table, and saving. Most tests build a small tree from
 * makeRoot, whose result the test owns, and addNode, whose result is held only by its parent. A
 * refptr built from a raw pointer takes over a reference without adding one, so tests that keep a
 * child beyond its parent call grab() as well. The saving tests write a node into a CProperties
 * set, compare the entry names in order, and read the set into another node.
 */
#include "NodeTestSupport.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::test;

namespace {

using Names = std::vector<std::string>;

// A node class of its own id, for the class test of watch pointers.
class MarkedNode : public RecordingNode {
    QEN_REFLECT_CLASS(RecordingNode, 2000, L"MarkedNode")
    using RecordingNode::RecordingNode;
    QEN_NODE_CLONE(MarkedNode)
};

TEST(BaseNode, FreshNodeHasTheDocumentedDefaults) {
    auto node = makeRoot();
    // A bare node has no name, while makeRoot names its node "root" unless told otherwise.
    EXPECT_TRUE(BaseNode().getName().isEmpty());
    EXPECT_EQ(node->getTypeId(), 0u);
    EXPECT_TRUE(node->isOfType(0));
    // The node from makeRoot reports id 0 and the name "BaseNode" like the base class itself, so
    // only a class with its own id, such as MarkedNode, can show a cast being refused.
    EXPECT_FALSE(node->isOfType(2000));
    core::refptr<MarkedNode> marked(new MarkedNode());
    EXPECT_TRUE(marked->isOfType(2000) && marked->isOfType(0));
    EXPECT_STREQ(marked->getClassName().c_str(), L"MarkedNode");
    // nodeCast gives back the same pointer if the node is of the wanted class and null if not.
    // Casting to BaseNode works for derived nodes too.
    EXPECT_EQ(nodeCast<MarkedNode>(static_cast<BaseNode*>(marked.get())), marked.get());
    EXPECT_EQ(nodeCast<MarkedNode>(static_cast<BaseNode*>(node.get())), nullptr);
    EXPECT_EQ(nodeCast<BaseNode>(static_cast<BaseNode*>(marked.get())), marked.get());
    EXPECT_STREQ(node->getTypeName().c_str(), L"BaseNode");
    EXPECT_STREQ(node->getClassName().c_str(), L"BaseNode");
    EXPECT_EQ(node->getContentType(), u32(ECT_SCENE_NODE));
    EXPECT_EQ(node->getContentFlags(), 0u);
    EXPECT_EQ(node->getCategoryMask(), 0x10A3u);
    EXPECT_EQ(node->getBounds(), core::vector3df(100.f, 100.f, 0.f));
    EXPECT_EQ(node->getScale(), core::vector3df(1.f, 1.f, 1.f));
    EXPECT_EQ(node->getTintColor().value, 0xFFFFFFFFu);
    EXPECT_EQ(node->getAbsoluteColor().value, 0xFFFFFFFFu);
    EXPECT_TRUE(node->getAbsoluteTransform().isIdentity());
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node->canBeHit());
    // All three caches start out dirty, so nothing derived from them counts as computed until the
    // first update.
    EXPECT_TRUE(node->isTransformDirty() && node->isColorDirty() && node->isSkewDirty());
    EXPECT_EQ(node->getSize(), node->getBounds());
}

TEST(BaseNodeTree, ConstructingWithAParentAppendsAndTheParentHoldsAReference) {
    auto root = makeRoot();
    auto* first = new RecordingNode(SContentKey(), root.get());
    // One reference belongs to the creator and one to the parent. Releasing the creator's leaves
    // the child alive in the tree.
    EXPECT_EQ(first->getReferenceCount(), 2);
    first->releaseRef();
    auto* second = addNode(root.get(), "second");
    EXPECT_EQ(first->getParent(), root.get());
    ASSERT_EQ(root->getChildren().size(), 2u);
    EXPECT_EQ(root->getChildren()[0], first);
    EXPECT_EQ(root->getChildren()[1], second);
    EXPECT_EQ(second->getReferenceCount(), 1);
}

TEST(BaseNodeTree, AddAndRemoveKeepTheOrderAndIgnoreBadInput) {
    auto root = makeRoot();
    auto* a = addNode(root.get(), "a");
    auto* b = addNode(root.get(), "b");
    auto* c = addNode(root.get(), "c");
    // Adding null or the node itself is ignored, and the child list stays as it was.
    root->addChild(nullptr);
    root->addChild(root.get());
    EXPECT_EQ(namesOf(root->getChildren()), (Names{"a", "b", "c"}));

    core::refptr<BaseNode> keepB(b);
    // The refptr above took over a reference without adding one, so this supplies it. The count is
    // 2 with the parent's and falls to 1 on removal; without the grab, b would be destroyed by
    // removeChild.
    b->grab();
    EXPECT_TRUE(root->removeChild(b));
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1);
    // The node is no longer a child, so a second removal reports false and releases nothing.
    EXPECT_FALSE(root->removeChild(b));
    EXPECT_FALSE(root->removeChild(nullptr));
    EXPECT_EQ(namesOf(root->getChildren()), (Names{"a", "c"}));

    // Adding a child again moves it to the end.
    root->addChild(a);
    EXPECT_EQ(namesOf(root->getChildren()), (Names{"c", "a"}));
    // The parent still holds exactly one reference: moving a child within its parent must neither
    // leak one nor destroy the node on the way.
    EXPECT_EQ(a->getReferenceCount(), 1);
    (void)c;
}

TEST(BaseNodeTree, AddingMovesAChildFromItsOldParent) {
    auto first = makeRoot("first");
    auto second = makeRoot("second");
    auto* child = addNode(first.get(), "child");
    // The old parent's slot and reference go as the new parent's are taken, so the count ends at
    // 1. setParent below does the same from the child's side.
    second->addChild(child);
    EXPECT_TRUE(first->getChildren().empty());
    EXPECT_EQ(child->getParent(), second.get());
    EXPECT_EQ(child->getReferenceCount(), 1);

    child->setParent(first.get());
    EXPECT_EQ(child->getParent(), first.get());
    EXPECT_TRUE(second->getChildren().empty());
    EXPECT_EQ(child->getReferenceCount(), 1);
}

TEST(BaseNodeTree, AnAncestorIsNeverAddedAsAChild) {
    auto root = makeRoot();
    auto* child = addNode(root.get(), "child");
    auto* grandchild = addNode(child, "grandchild");
    // Four ways to close a loop: adding an ancestor, inserting one, and setting a descendant or
    // the node itself as parent. Each must do nothing, since parents hold references to their
    // children and a loop would keep itself alive.
    grandchild->addChild(root.get());
    child->insertChildAfter(root.get(), nullptr);
    root->setParent(grandchild);
    child->setParent(child);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(child->getParent(), root.get());
    EXPECT_EQ(grandchild->getChildren().size(), 0u);
    EXPECT_EQ(root->getReferenceCount(), 1);
}

TEST(BaseNodeTree, InsertChildAfterPlacesBySibling) {
    struct Case {
        const char* sibling; // null: no sibling; "stranger": not a child
        Names expected;
    };
    // A null sibling means the front, a child means the slot right after it, and a node that isn't
    // a child means the end. Null and "not found" therefore give opposite results.
    const Case cases[] = {
        {nullptr, {"new", "a", "b", "c"}},
        {"a", {"a", "new", "b", "c"}},
        {"c", {"a", "b", "c", "new"}},
        {"stranger", {"a", "b", "c", "new"}},
    };
    for (const Case& c : cases) {
        // A new tree for each case, since every insertion changes the child list.
        auto root = makeRoot();
        for (const char* name : {"a", "b", "c"})
            addNode(root.get(), name);
        auto stranger = makeRoot("stranger");
        core::refptr<RecordingNode> fresh(new RecordingNode());
        fresh->setName(SNameId("new"));
        BaseNode* sibling = nullptr;
        if (c.sibling)
            sibling =
                std::string(c.sibling) == "stranger" ? stranger.get() : root->findChildByName(SNameId(c.sibling), 1);
        root->insertChildAfter(fresh.get(), sibling);
        EXPECT_EQ(namesOf(root->getChildren()), c.expected) << (c.sibling ? c.sibling : "null");
        EXPECT_EQ(fresh->getParent(), root.get());
        // One reference is held by the refptr and one by the parent.
        EXPECT_EQ(fresh->getReferenceCount(), 2);
    }
}

TEST(BaseNodeTree, FindChildByNameHonoursTheDepth) {
    auto root = makeRoot();
    auto* a = addNode(root.get(), "a");
    auto* b = addNode(root.get(), "b");
    auto* deep = addNode(a, "deep");
    auto* deeper = addNode(deep, "deeper");
    // A direct child wins over an earlier subtree's node of the same name.
    auto* shadow = addNode(deep, "b");
    struct Case {
        const char* name;
        s32 depth;
        BaseNode* expected;
    };
    // Depth 1 looks at direct children only and each further step adds a level: "deeper" lies
    // under a and deep, so 2 misses it and 3 finds it. Both 0 and -1 search without a limit, but
    // -2 doesn't find "deep".
    const Case cases[] = {
        {"a", 1, a},
        {"deep", 1, nullptr},
        {"deep", 2, deep},
        {"deeper", 2, nullptr},
        {"deeper", 3, deeper},
        {"deeper", 0, deeper},
        {"deeper", -1, deeper},
        {"deep", -2, nullptr},
        {"b", -1, b},
        {"missing", -1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->findChildByName(SNameId(c.name), c.depth), c.expected) << c.name << " " << c.depth;
    // Started one level above it, the search does find the second "b" that the root's own child
    // hides.
    EXPECT_EQ(deep->findChildByName(SNameId("b"), 1), shadow);
}

TEST(BaseNodeTree, PartNodesHaveAParentButNoSlot) {
    auto root = makeRoot();
    addNode(root.get(), "child");
    core::refptr<RecordingNode> part(new RecordingNode());
    part->setName(SNameId("part"));
    // The flag has to be set before addChild, because it decides whether the node gets a slot in
    // the child list.
    part->setPartNode(true);
    root->addChild(part.get());
    EXPECT_EQ(part->getParent(), root.get());
    EXPECT_EQ(namesOf(root->getChildren()), (Names{"child"}));
    // The reference taken for the part belongs to its owner, who drops it.
    EXPECT_EQ(part->getReferenceCount(), 2);
    // This gives back the reference addChild took. The parent has no slot through which it would
    // release it, so the code that made the part must.
    part->releaseRef();
    EXPECT_FALSE(root->removeChild(part.get()));

    // Cloning follows the child list, so a part is neither copied nor found by name in the copy.
    core::refptr<BaseNode> copy(root->cloneNode());
    EXPECT_EQ(namesOf(copy->getChildren()), (Names{"child"}));
    EXPECT_EQ(copy->findChildByName(SNameId("part")), nullptr);

    // Leaving for a real parent gives it a slot there.
    auto other = makeRoot("other");
    // Clearing the flag first makes the next addChild treat it as an ordinary child.
    part->setPartNode(false);
    other->addChild(part.get());
    EXPECT_EQ(namesOf(other->getChildren()), (Names{"part"}));
}

TEST(BaseNodeTree, DestroyingTheParentReleasesTheChildren) {
    auto root = makeRoot();
    auto* child = addNode(root.get(), "child");
    core::refptr<BaseNode> kept(child);
    // Gives the refptr a reference of its own beside the parent's, so the child outlives the root.
    child->grab();
    root = nullptr;
    // The parent pointer must be cleared along with the release, or a surviving child would point
    // at a destroyed node.
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

TEST(BaseNodeClone, CopiesValuesAndChildrenDeeply) {
    // Each value is set away from its default, so a member left out of the copy shows up as a
    // difference below.
    auto root = makeRoot();
    root->setPosition({1.f, 2.f, 3.f});
    root->setRotation({0.f, 0.f, 30.f});
    root->setScale({2.f, 3.f, 1.f});
    root->setBounds({5.f, 6.f, 7.f});
    root->setPivotPoint({1.f, 1.f});
    root->setSkew({10.f, 20.f});
    root->setTintColor(core::color(0x11223344u));
    root->setNodeLayout(4);
    root->setDefaultState(SNameId("Idle"));
    root->setVisible(false);
    root->setCanBeHit(false);
    root->setChildrenClipped(true);
    root->setDebugDataVisible(true);
    root->setBubbleAnimStateEvents(true);
    root->setPartNode(true);
    // Brings the transform up to date and clears the dirty flags. The copy can then be compared by
    // a computed transform, and its dirty colour can't have come from the original.
    root->updateDirty();
    auto* child = addNode(root.get(), "child");
    addNode(child, "grandchild");
    // Made at run time by its parent: not copied.
    addNode(root.get(), "transient")->setTransient(true);

    core::refptr<BaseNode> copy(root->cloneNode());
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getParent(), nullptr);
    // The node reports the base class's id, so nodeCast couldn't tell this class apart;
    // dynamic_cast shows that the copy has the same C++ class.
    EXPECT_NE(dynamic_cast<RecordingNode*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getName(), root->getName());
    EXPECT_EQ(copy->getPosition(), root->getPosition());
    EXPECT_EQ(copy->getRotation(), root->getRotation());
    EXPECT_EQ(copy->getScale(), root->getScale());
    EXPECT_EQ(copy->getBounds(), root->getBounds());
    EXPECT_EQ(copy->getPivotPoint(), root->getPivotPoint());
    EXPECT_EQ(copy->getSkew(), root->getSkew());
    EXPECT_EQ(copy->getTintColor(), root->getTintColor());
    EXPECT_EQ(copy->getNodeLayout(), 4);
    EXPECT_EQ(copy->getDefaultState(), SNameId("Idle"));
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(copy->canBeHit());
    EXPECT_TRUE(copy->areChildrenClipped());
    EXPECT_TRUE(copy->isDebugDataVisible());
    EXPECT_TRUE(copy->getBubbleAnimStateEvents());
    EXPECT_TRUE(copy->getAbsoluteTransform() == root->getAbsoluteTransform());
    // Not copied: the part flag, the absolute colour, the dirty flags.
    EXPECT_FALSE(copy->isPartNode());
    // The original's tint is 0x11223344, yet the copy's absolute colour starts white and is marked
    // dirty, to be worked out in its new place.
    EXPECT_EQ(copy->getAbsoluteColor().value, 0xFFFFFFFFu);
    EXPECT_TRUE(copy->isColorDirty());

    // Two children went in and one comes out, because the transient one is skipped.
    ASSERT_EQ(copy->getChildren().size(), 1u);
    BaseNode* copiedChild = copy->getChildren()[0];
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getParent(), copy.get());
    EXPECT_EQ(copiedChild->getReferenceCount(), 1);
    EXPECT_EQ(namesOf(copiedChild->getChildren()), (Names{"grandchild"}));

    // Renaming the copied child must not reach the original, which shows that the two trees share
    // no nodes.
    copiedChild->setName(SNameId("renamed"));
    EXPECT_EQ(child->getName(), SNameId("child"));
}

TEST(BaseNodeClone, WithAParentTheParentHoldsTheOnlyReference) {
    auto root = makeRoot();
    auto target = makeRoot("target");
    // With a parent given, the returned pointer is borrowed and must not be released. Without one,
    // as in the clone() call below, the caller owns the single reference.
    BaseNode* copy = root->cloneNode(target.get());
    EXPECT_EQ(copy->getParent(), target.get());
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(target->getChildren().size(), 1u);

    core::refptr<IContent> content(root->clone());
    EXPECT_EQ(content->getReferenceCount(), 1);
    EXPECT_EQ(content->getContentType(), u32(ECT_SCENE_NODE));
}

// A watch pointer holds no reference: the node dies while two are still watching, and its
// destruction sets both to null.
TEST(NodeWatchPtr, IsClearedWhenTheNodeIsDestroyed) {
    NodeWatchPtr<BaseNode> first;
    NodeWatchPtr<RecordingNode> second;
    {
        auto node = makeRoot();
        first = node.get();
        second = node.get();
        // This copy ends its life before the node does, so it has to sign itself off. A
        // registration left behind would make the node write to a pointer that no longer exists.
        NodeWatchPtr<BaseNode> copy(first);
        EXPECT_EQ(first.get(), node.get());
        EXPECT_EQ(second->getName(), SNameId("root"));
        EXPECT_EQ(copy.get(), node.get());
    } // copy goes first, then the node
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_FALSE(second);
}

TEST(NodeWatchPtr, ReassigningLeavesTheOldNodeAndOtherClassesStayNull) {
    auto a = makeRoot("a");
    core::refptr<MarkedNode> marked(new MarkedNode());
    // A node of another class is treated as null, and a pointer that can't hold it doesn't watch
    // it. The assignment further down also lets go of the node watched before.
    NodeWatchPtr<MarkedNode> onlyMarked(a.get());
    EXPECT_EQ(onlyMarked.get(), nullptr);
    onlyMarked = marked.get();
    EXPECT_EQ(onlyMarked.get(), marked.get());
    onlyMarked = a.get();
    EXPECT_EQ(onlyMarked.get(), nullptr);

    NodeWatchPtr<BaseNode> any(a.get());
    // Assigning moves the watch from one node to the other. Destroying the first must then leave
    // the pointer alone.
    any = marked.get();
    a = nullptr; // no longer watched: nothing to clear
    EXPECT_EQ(any.get(), marked.get());
    any = nullptr;
    marked = nullptr;
    EXPECT_EQ(any.get(), nullptr);
}

TEST(NodeWatchPtr, UnwatchOfAStrangerChangesNothing) {
    auto node = makeRoot();
    NodeWatchPtr<BaseNode> watched(node.get());
    NodeWatchPtr<BaseNode> stranger;
    // Neither a pointer that isn't registered here nor null may disturb the one that is.
    node->unwatch(&stranger);
    node->unwatch(nullptr);
    EXPECT_EQ(watched.get(), node.get());
}

// --- Property table ---------------------------------------------------------------

TEST(BaseNodePropertyTable, RowsInOrderSharedByEveryNode) {
    auto first = makeRoot();
    BaseNode second;
    const PropertyTable& table = first->getPropertyTable();
    // Nodes of different C++ classes return the very same table object when the derived one adds
    // no rows, so the table belongs to the class and not to the instance.
    EXPECT_EQ(&table, &second.getPropertyTable());
    const Names expected{"Name",
                         "Visible",
                         "Position",
                         "Rotation",
                         "Scale",
                         "Bounds",
                         "PivotPoint",
                         "Skew",
                         "TintColor",
                         "DefaultState",
                         "ChildrenClipped",
                         "CanBeHit",
                         "DebugDataVisible",
                         "BubbleAnimStateEvents"};
    ASSERT_EQ(table.size(), expected.size());
    for (u32 i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].name.c_str(), expected[i]) << i;
    // NodeLayout has no row and can't be reached by name here, though it is written when a node is
    // saved.
    EXPECT_EQ(first->findProperty("NodeLayout"), -1);
}

TEST(BaseNodePropertyTable, SettersApplyTheValueRulesAndMarkTheCaches) {
    auto node = makeRoot();
    // Clears the dirty flags, so each check below shows which setter raised its flag.
    node->updateDirty();
    const core::refptr<IPropertyData> intOne(new CPropertyDataInt(1));
    const core::refptr<IPropertyData> intFive(new CPropertyDataInt(5));
    EXPECT_TRUE(node->setPropertyByName("Visible", intOne));
    // The setter reports success but doesn't convert: an integer 1 isn't a bool and counts as
    // false. Names differ, taking the text of any value, and null empties them.
    EXPECT_FALSE(node->isVisible());
    EXPECT_TRUE(node->setPropertyByName("Name", intFive));
    EXPECT_EQ(node->getName(), SNameId("5"));
    EXPECT_TRUE(node->setPropertyByName("Name", nullptr));
    EXPECT_TRUE(node->getName().isEmpty());

    EXPECT_TRUE(node->setPropertyByName("Position", new CPropertyDataVector3d({1.f, 2.f, 3.f})));
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_TRUE(node->setPropertyByName("TintColor", new CPropertyDataColor(core::color(0x01020304u))));
    EXPECT_TRUE(node->isColorDirty());
    // Position and tint leave the skew cache alone; only a change of skew marks it.
    EXPECT_FALSE(node->isSkewDirty());
    EXPECT_TRUE(node->setPropertyByName("Skew", new CPropertyDataVector2d({1.f, 0.f})));
    EXPECT_TRUE(node->isSkewDirty());

    // The refptr has to stay in scope while the cast pointer below is used, since that pointer
    // doesn't own the value.
    const core::refptr<IPropertyData> boundsValue = node->getPropertyByName("Bounds");
    const auto* bounds = propertyCast<CPropertyDataVector3d>(boundsValue.get());
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->value, core::vector3df(100.f, 100.f, 0.f));
    node->setDefaultState(SNameId("Idle"));
    EXPECT_EQ(propertyValueToString(node->getPropertyByName("DefaultState").get()), core::stringc("Idle"));
}

// --- Saving -------------------------------------------------------------------

Names entryNames(const CProperties& properties) {
    Names names;
    for (u32 i = 0; i < properties.getCount(); ++i)
        names.push_back(properties.getName(i).c_str());
    return names;
}

TEST(BaseNodeProperties, OnlyValuesThatDifferFromTheDefaultsAreWritten) {
    auto node = makeRoot();
    // The default name is empty, so the name given by makeRoot would otherwise be written.
    node->setName(SNameId());
    core::refptr<CProperties> fresh(new CProperties());
    node->writeProperties(*fresh);
    EXPECT_EQ(fresh->getCount(), 0u);

    node->setVisible(false);
    // Each write gets an empty set of its own, so entries of an earlier one can't be taken for
    // new.
    core::refptr<CProperties> hidden(new CProperties());
    node->writeProperties(*hidden);
    EXPECT_EQ(entryNames(*hidden), (Names{"Visible"}));
    EXPECT_EQ(propertyValueToString(hidden->get("Visible").get()), core::stringc("false"));

    // Within the tolerance counts as unchanged.
    node->setPosition({0.0000005f, 0.f, 0.f});
    node->setScale({1.f, 1.0000005f, 1.f});
    core::refptr<CProperties> nearly(new CProperties());
    node->writeProperties(*nearly);
    EXPECT_EQ(entryNames(*nearly), (Names{"Visible"}));
}

TEST(BaseNodeProperties, EverythingChangedIsWrittenInOrderAndReadBack) {
    auto node = makeRoot("hero");
    node->setVisible(false);
    node->setPosition({1.f, 2.f, 3.f});
    node->setRotation({0.f, 0.f, 45.f});
    node->setScale({2.f, 2.f, 1.f});
    node->setBounds({10.f, 20.f, 0.f});
    node->setPivotPoint({3.f, 0.f});
    node->setSkew({0.f, 5.f});
    node->setTintColor(core::color(0x80FF0000u));
    node->setNodeLayout(2);
    node->setDefaultState(SNameId("Idle"));
    node->setChildrenClipped(true);
    node->setCanBeHit(false);
    node->setDebugDataVisible(true);
    node->setBubbleAnimStateEvents(true);
    core::refptr<CProperties> out(new CProperties());
    node->writeProperties(*out);
    // Fifteen entries against fourteen table rows: NodeLayout is saved between TintColor and
    // DefaultState without having a row.
    EXPECT_EQ(entryNames(*out),
              (Names{"Name",
                     "Visible",
                     "Position",
                     "Rotation",
                     "Scale",
                     "Bounds",
                     "PivotPoint",
                     "Skew",
                     "TintColor",
                     "NodeLayout",
                     "DefaultState",
                     "ChildrenClipped",
                     "CanBeHit",
                     "DebugDataVisible",
                     "BubbleAnimStateEvents"}));

    auto loaded = makeRoot("");
    // Starting from clean caches, the dirty flags checked at the end can only come from reading.
    loaded->updateDirty();
    loaded->readProperties(*out);
    EXPECT_EQ(loaded->getName(), SNameId("hero"));
    EXPECT_FALSE(loaded->isVisible());
    EXPECT_EQ(loaded->getPosition(), node->getPosition());
    EXPECT_EQ(loaded->getRotation(), node->getRotation());
    EXPECT_EQ(loaded->getScale(), node->getScale());
    EXPECT_EQ(loaded->getBounds(), node->getBounds());
    EXPECT_EQ(loaded->getPivotPoint(), node->getPivotPoint());
    EXPECT_EQ(loaded->getSkew(), node->getSkew());
    EXPECT_EQ(loaded->getTintColor(), node->getTintColor());
    EXPECT_EQ(loaded->getNodeLayout(), 2);
    EXPECT_EQ(loaded->getDefaultState(), SNameId("Idle"));
    EXPECT_TRUE(loaded->areChildrenClipped());
    EXPECT_FALSE(loaded->canBeHit());
    EXPECT_TRUE(loaded->getBubbleAnimStateEvents());
    EXPECT_TRUE(loaded->isTransformDirty() && loaded->isSkewDirty() && loaded->isColorDirty());
    // Saved for tools, never loaded.
    EXPECT_FALSE(loaded->isDebugDataVisible());
}

TEST(BaseNodeProperties, WrongValueClassesGiveZeroAndNamesTakeAnyText) {
    // Each entry except Name carries a value of the wrong class. Such an entry isn't skipped: it
    // sets the property to zero, replacing even defaults like the bounds of 100, 100 or the white
    // tint.
    core::refptr<CProperties> in(new CProperties());
    in->setInt("Name", 5);
    in->setInt("Visible", 1);
    in->setString("Position", "1;2;3");
    in->setBool("Bounds", true);
    in->setString("TintColor", "ffffffff");
    in->setBool("NodeLayout", true);
    auto node = makeRoot();
    node->readProperties(*in);
    EXPECT_EQ(node->getName(), SNameId("5"));
    EXPECT_FALSE(node->isVisible());
    // The string "1;2;3" isn't parsed into a vector, although it looks like one.
    EXPECT_EQ(node->getPosition(), core::vector3df());
    EXPECT_EQ(node->getBounds(), core::vector3df());
    EXPECT_EQ(node->getTintColor().value, 0u);
    EXPECT_EQ(node->getNodeLayout(), 0);
    // Absent entries keep their values.
    EXPECT_EQ(node->getScale(), core::vector3df(1.f, 1.f, 1.f));
    EXPECT_TRUE(node->canBeHit());
}

// A node class that leaves out one of the node's rows: the node's keys must
// still reach the right attributes though the rows after it moved up.
class NodeWithoutSkew : public BaseNode {
    // Without Skew, row 7 counted from 0, TintColor moves from 8 to 7 and the rows behind it
    // follow. Reading by the base class's positions would set each one's neighbour instead.
    QEN_REFLECTIVE_CLASS(NodeWithoutSkew, BaseNode, 2090, L"NodeWithoutSkew", QEN_PROPERTY_REMOVED("Skew"))
    QEN_NODE_CLONE(NodeWithoutSkew)

public:
    using BaseNode::BaseNode;
};

TEST(BaseNodeProperties, AClassLeavingOutARowStillReadsTheNodeKeys) {
    core::refptr<CProperties> in(new CProperties());
    in->setColor("TintColor", core::color(0x80102030u));
    in->setBool("ChildrenClipped", true);
    in->setBool("BubbleAnimStateEvents", true);
    in->setVector2d("Skew", core::vector2df(5.f, 0.f));
    core::refptr<NodeWithoutSkew> node(new NodeWithoutSkew());
    node->readProperties(*in);
    EXPECT_EQ(node->getTintColor().value, 0x80102030u);
    EXPECT_TRUE(node->areChildrenClipped());
    EXPECT_TRUE(node->getBubbleAnimStateEvents());
    // CanBeHit lies between the rows that were set and has no entry, so it must keep its default.
    // A shift by one row would be likely to show here.
    EXPECT_TRUE(node->canBeHit());
    EXPECT_EQ(node->getSkew(), core::vector2df(5.f, 0.f)) << "the node keeps the key though the class has no row";
}

// A node class saving through its rows: each property is its row alone.
class GaugeNode : public BaseNode {
    // The rows carry everything needed for saving: the field, the default it is compared with, and
    // whether it is written regardless. A field added without a row would be neither saved, loaded
    // nor copied.
    QEN_REFLECTIVE_CLASS(GaugeNode,
                         BaseNode,
                         2091,
                         L"GaugeNode",
                         QEN_PROPERTY_FIELD("Needle", Needle).byDefault(0.5f),
                         QEN_PROPERTY_FIELD("Label", Label),
                         QEN_PROPERTY_FIELD("Ticks", Ticks).byDefault(10).alwaysWritten())
    QEN_NODE_CLONE(GaugeNode)
    QEN_NODE_EXCHANGE_BY_TABLE()

public:
    using BaseNode::BaseNode;

    // This starting value has to agree with the row's byDefault, and so does that of Ticks. If
    // they drifted apart, a fresh node would write Needle, and a node holding the row's default
    // would leave it out and load back with a different value.
    f32 Needle = 0.5f;
    core::stringw Label;
    s32 Ticks = 10;
};

TEST(BaseNodeProperties, RowsOfATableSavedClassSaveLoadAndCopyThemselves) {
    core::refptr<GaugeNode> fresh(new GaugeNode());
    core::refptr<CProperties> saved(new CProperties());
    fresh->writeProperties(*saved);
    // Ticks is written although it still has its default of 10; Needle and Label match theirs and
    // are left out.
    EXPECT_EQ(entryNames(*saved), (Names{"Ticks"})) << "only the row always written";

    core::refptr<GaugeNode> gauge(new GaugeNode());
    gauge->setName(SNameId("fuel"));
    gauge->Needle = 0.75f;
    gauge->Label = L"Fuel";
    // Empties the set left from the fresh node, so the next list holds only what this gauge
    // writes.
    saved->clear();
    gauge->writeProperties(*saved);
    // The base class's entries come first, followed by the class's own rows in the order they are
    // declared.
    EXPECT_EQ(entryNames(*saved), (Names{"Name", "Needle", "Label", "Ticks"}));

    core::refptr<GaugeNode> loaded(new GaugeNode());
    loaded->readProperties(*saved);
    EXPECT_EQ(loaded->getName(), SNameId("fuel"));
    EXPECT_EQ(loaded->Needle, 0.75f);
    EXPECT_EQ(loaded->Label, core::stringw(L"Fuel"));

    // The class has no copying code of its own, so the fields reach the clone through its rows,
    // and the name comes along from the base.
    core::refptr<BaseNode> copy(gauge->cloneNode());
    const GaugeNode* copied = nodeCast<GaugeNode>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Needle, 0.75f);
    EXPECT_EQ(copied->Label, core::stringw(L"Fuel"));
    EXPECT_EQ(copied->getName(), SNameId("fuel"));
}

} // namespace
