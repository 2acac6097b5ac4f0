/*
 * Exercises two animators that act the moment they are applied: one writes stored property values
 * to its bound node, the other puts nodes into named states. The tests read an animator from an
 * XML snippet, bind it to a node that records what is done to it, call apply and then inspect
 * those records. The first argument of apply decides whether anything happens: with false the
 * nodes stay untouched. Writing an animator back to XML checks what it kept from reading, and
 * comparing two such texts checks a clone.
 */
#include "engine/scene/AnimatorTestSupport.h"

#include "scene/SetPropsAnimator.h"
#include "scene/SetStatesAnimator.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using animtest::AnimTestNode;

// The values stand directly under the animator element. "Unknown" matches no property of the node,
// so it must be kept as data but change nothing.
const char* const kSetProps = "<EndAnimator Type=\"SetProps\" Name=\"Hide\">"
                              "<float Name=\"Alpha\" Value=\"0.5\" />"
                              "<int Name=\"Unknown\" Value=\"3\" />"
                              "<vector2d Name=\"Offset\" Value=\"4;-2\" />"
                              "</EndAnimator>";

class SetPropsAnimatorTest : public ::testing::Test {
protected:
    SetPropsAnimatorTest() : node(new AnimTestNode()), animator(new SetPropsAnimator()) {}

    core::refptr<AnimTestNode> node;
    core::refptr<SetPropsAnimator> animator;
};

TEST_F(SetPropsAnimatorTest, ApplyGivesTheNodeEveryValueItHasAPropertyFor) {
    ASSERT_TRUE(animtest::readAnimator(*animator, kSetProps));
    animator->bind(node.get());
    animator->apply(false, 0.f);
    // Counting writes also catches a write that would leave the value as it was.
    EXPECT_EQ(node->AlphaWrites, 0u);
    animator->apply(true, 0.f);
    EXPECT_FLOAT_EQ(node->Alpha, 0.5f);
    EXPECT_EQ(node->AlphaWrites, 1u);
    EXPECT_FLOAT_EQ(node->Offset.x, 4.f);
    EXPECT_FLOAT_EQ(node->Offset.y, -2.f);
    // The int 3 is named "Unknown", so it must not land in an int property of another name.
    EXPECT_EQ(node->Count, 0);
    EXPECT_EQ(animator->getElapsed(), 0.f);
    EXPECT_EQ(animator->getDuration(), 0u);
}

// The usual order is reversed: values read while a node is already bound must be matched to its
// properties too, not only those present at bind.
TEST_F(SetPropsAnimatorTest, ReadingAfterBindingMapsTheNewValues) {
    animator->bind(node.get());
    ASSERT_TRUE(animtest::readAnimator(*animator, kSetProps));
    animator->apply(true, 0.f);
    EXPECT_FLOAT_EQ(node->Alpha, 0.5f);
}

// apply must return without a target in both cases: before the first bind and after bind(nullptr).
TEST_F(SetPropsAnimatorTest, UnboundAnimatorChangesNothing) {
    ASSERT_TRUE(animtest::readAnimator(*animator, kSetProps));
    animator->apply(true, 0.f);
    animator->bind(nullptr);
    animator->apply(true, 0.f);
    EXPECT_EQ(node->AlphaWrites, 0u);
}

TEST_F(SetPropsAnimatorTest, WritesItsValuesWithoutAPropertiesElement) {
    ASSERT_TRUE(animtest::readAnimator(*animator, kSetProps));
    // "Unknown" is written back too, since reading and writing do not depend on a node having the
    // property.
    EXPECT_EQ(animtest::writeAnimator(*animator, L"EndAnimator"),
              std::wstring(L"<EndAnimator Type=\"SetProps\" Name=\"Hide\">\r"
                           L"\t<float Name=\"Alpha\" Value=\"0.5\" />\r"
                           L"\t<int Name=\"Unknown\" Value=\"3\" />\r"
                           L"\t<vector2d Name=\"Offset\" Value=\"4;-2\" />\r"
                           L"</EndAnimator>\r"));
    core::refptr<SetPropsAnimator> empty(new SetPropsAnimator());
    EXPECT_EQ(animtest::writeAnimator(*empty), std::wstring(L"<Animator Type=\"SetProps\">\r</Animator>\r"));
}

TEST_F(SetPropsAnimatorTest, CloneHoldsItsOwnCopyOfTheValues) {
    ASSERT_TRUE(animtest::readAnimator(*animator, kSetProps));
    core::refptr<Animator> copy(animator->clone(node.get(), nullptr));
    auto* twin = core::reflectCast<SetPropsAnimator>(copy.get());
    ASSERT_NE(twin, nullptr);
    // clone is given the node, yet the copy has no target until it is bound.
    EXPECT_EQ(twin->getTarget(), nullptr);
    EXPECT_EQ(twin->getName(), SNameId("Hide"));
    ASSERT_EQ(twin->getProperties()->getCount(), 3u);
    // Both values are 0.5, so the inequality is about identity: the copy must not share the value
    // object.
    EXPECT_NE(twin->getProperties()->getValue(0), animator->getProperties()->getValue(0));
    EXPECT_EQ(animtest::writeAnimator(*twin), animtest::writeAnimator(*animator));
}

// A node with children "Title" and "Menu", and "Item" below "Menu".
class SetStatesAnimatorTest : public ::testing::Test {
protected:
    SetStatesAnimatorTest() : root(new AnimTestNode()), animator(new SetStatesAnimator()) {
        title = addChild(root.get(), "Title");
        menu = addChild(root.get(), "Menu");
        item = addChild(menu, "Item");
    }

    static AnimTestNode* addChild(BaseNode* parent, const char* name) {
        AnimTestNode* child = new AnimTestNode();
        child->setName(SNameId(name));
        parent->addChild(child);
        // The parent holds its own reference after addChild, so the creating one is dropped here
        // and the returned pointer lives only as long as the tree.
        child->releaseRef();
        return child;
    }

    core::refptr<AnimTestNode> root;
    // Not owned: these three stay valid through root.
    AnimTestNode* title;
    AnimTestNode* menu;
    AnimTestNode* item;
    core::refptr<SetStatesAnimator> animator;
};

TEST_F(SetStatesAnimatorTest, EntryWithoutChildrenSetsTheStateOnTheNodeWithDepthOne) {
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<StartAnimator Type=\"SetStates\">"
                                       "<State Name=\"Shown\" /></StartAnimator>"));
    animator->bind(root.get());
    animator->apply(true, 0.f);
    ASSERT_EQ(root->StateCalls.size(), 1u);
    EXPECT_EQ(root->StateCalls[0].state, SNameId("Shown"));
    EXPECT_EQ(root->StateCalls[0].depth, 1);
    // An entry without Children shows up in StateCalls, one with Children in the OwnStates of the
    // nodes it names.
    EXPECT_TRUE(root->OwnStates.empty());
}

// The list splits at semicolons into " Item ", a tab and "Nowhere", an empty piece, and "Title"
// with a line end. Trimmed, that leaves Item, found two levels down, and Title; the other two are
// passed over without stopping the rest. Menu lies on the way to Item but stays untouched.
TEST_F(SetStatesAnimatorTest, NamedDescendantsEnterTheStateAtAnyDepthAndMissingNamesAreSkipped) {
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<Animator Type=\"SetStates\">"
                                       "<State Name=\"Open\" Children=\" Item ;\tNowhere;;Title\r\n\" />"
                                       "</Animator>"));
    animator->bind(root.get());
    animator->apply(true, 0.f);
    ASSERT_EQ(item->OwnStates.size(), 1u);
    EXPECT_EQ(item->OwnStates[0], SNameId("Open"));
    ASSERT_EQ(title->OwnStates.size(), 1u);
    EXPECT_TRUE(menu->OwnStates.empty());
    EXPECT_TRUE(root->StateCalls.empty());
}

TEST_F(SetStatesAnimatorTest, EntriesAreAppliedInOrderOnlyWhenAskedTo) {
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<Animator Type=\"SetStates\">"
                                       "<State Name=\"A\" Children=\"Menu\" />"
                                       "<State Name=\"B\" Children=\"Menu\" /></Animator>"));
    animator->bind(root.get());
    animator->apply(false, 0.f);
    EXPECT_TRUE(menu->OwnStates.empty());
    animator->apply(true, 0.f);
    // Both states are recorded, so a later entry for the same node does not replace an earlier
    // one.
    ASSERT_EQ(menu->OwnStates.size(), 2u);
    EXPECT_EQ(menu->OwnStates[0], SNameId("A"));
    EXPECT_EQ(menu->OwnStates[1], SNameId("B"));
}

// Of five State elements two are kept: those with no name, an empty name or a place inside another
// element are dropped. Writing normalizes the list, so "Menu; Title" becomes "Menu;Title" and a
// missing Children comes back as an empty one.
TEST_F(SetStatesAnimatorTest, ReadsOnlyNamedStatesAndWritesThemBack) {
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<Animator Type=\"SetStates\" Name=\"Switch\">"
                                       "<State Children=\"Title\" />"
                                       "<State Name=\"\" Children=\"Title\" />"
                                       "<Other><State Name=\"Inner\" /></Other>"
                                       "<State Name=\"Shown\" />"
                                       "<State Name=\"Open\" Children=\"Menu; Title\" />"
                                       "</Animator>"));
    ASSERT_EQ(animator->getEntries().size(), 2u);
    EXPECT_EQ(animtest::writeAnimator(*animator),
              std::wstring(L"<Animator Type=\"SetStates\" Name=\"Switch\">\r"
                           L"\t<State Name=\"Shown\" Children=\"\" />\r"
                           L"\t<State Name=\"Open\" Children=\"Menu;Title\" />\r"
                           L"</Animator>\r"));
}

TEST_F(SetStatesAnimatorTest, CloneCopiesTheEntries) {
    ASSERT_TRUE(animtest::readAnimator(*animator,
                                       "<Animator Type=\"SetStates\">"
                                       "<State Name=\"Open\" Children=\"Menu\" /></Animator>"));
    core::refptr<Animator> copy(animator->clone(nullptr, nullptr));
    // The copy was made without a node, so its child names are looked up below the root it is
    // bound to here.
    copy->bind(root.get());
    copy->apply(true, 0.f);
    EXPECT_EQ(menu->OwnStates.size(), 1u);
    EXPECT_EQ(animtest::writeAnimator(*copy), animtest::writeAnimator(*animator));
}

} // namespace
} // namespace qen
